// Reading a recording of the sound server's output: loudness over time, onsets, tones, and test sounds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace sound_analysis {

// The largest magnitude in each window of the given length, on a scale where 1 is full scale.
inline std::vector<double> Envelope(const std::vector<int16_t>& s, size_t window) {
    std::vector<double> env;
    for (size_t i = 0; i + window <= s.size(); i += window) {
        int peak = 0;
        for (size_t j = i; j < i + window; ++j) peak = std::max(peak, std::abs(static_cast<int>(s[j])));
        env.push_back(peak / 32768.0);
    }
    return env;
}

// How many times the envelope rises above the threshold after having stayed below it for `quiet` windows.
inline int CountOnsets(const std::vector<double>& env, double threshold, size_t quiet) {
    int onsets = 0;
    size_t below = quiet;
    for (double v : env) {
        if (v >= threshold) {
            if (below >= quiet) ++onsets;
            below = 0;
        } else {
            ++below;
        }
    }
    return onsets;
}

inline double Peak(const std::vector<int16_t>& s, size_t begin = 0, size_t end = SIZE_MAX) {
    int peak = 0;
    for (size_t i = begin; i < std::min(end, s.size()); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak / 32768.0;
}

// The amplitude of one frequency over a stretch of the recording (Goertzel), on the same scale as Peak.
inline double ToneAmplitude(const std::vector<int16_t>& s, size_t begin, size_t count, double freq,
                            int rate) {
    double w = 2.0 * std::numbers::pi * freq / rate;
    double coeff = 2.0 * std::cos(w), s1 = 0.0, s2 = 0.0;
    for (size_t i = begin; i < begin + count && i < s.size(); ++i) {
        double s0 = s[i] / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

// A stretch of near silence that cuts a sound off: where it starts (in samples), how long it is, and the
// loudest sample next to it on either side.
struct Cut {
    size_t at = 0, length = 0;
    int before = 0, after = 0;
};

// The stretches of at least `minRun` samples no louder than `floor` that have a sample of at least `loud`
// within `edge` samples before or after them. The sounds these recordings hold fade in from zero and out to
// zero, so silence between sounds has quiet edges; a stream that ran dry stops a sound and resumes it with a
// step. Stretches at either end of the recording are left out: the recording began or ended there.
inline std::vector<Cut> SilentCuts(const std::vector<int16_t>& s, size_t minRun, int floor, size_t edge,
                                   int loud) {
    std::vector<Cut> cuts;
    auto quiet = [&](size_t i) { return std::abs(static_cast<int>(s[i])) <= floor; };
    for (size_t i = 0; i < s.size();) {
        if (!quiet(i)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < s.size() && quiet(end)) ++end;
        if (i > 0 && end < s.size() && end - i >= minRun) {
            Cut cut{i, end - i, 0, 0};
            for (size_t j = i > edge ? i - edge : 0; j < i; ++j)
                cut.before = std::max(cut.before, std::abs(static_cast<int>(s[j])));
            for (size_t j = end; j < std::min(s.size(), end + edge); ++j)
                cut.after = std::max(cut.after, std::abs(static_cast<int>(s[j])));
            if (cut.before >= loud || cut.after >= loud) cuts.push_back(cut);
        }
        i = end;
    }
    return cuts;
}

// A mono 16-bit PCM WAV file holding a sine tone that starts and ends without a click.
inline void WriteTone(const std::string& path, double freq, int ms, double amplitude, int rate) {
    auto n = static_cast<uint32_t>(rate * ms / 1000);
    std::vector<int16_t> samples(n);
    uint32_t ramp = std::min<uint32_t>(n / 4, static_cast<uint32_t>(rate / 200));
    for (uint32_t i = 0; i < n; ++i) {
        double gain = std::min({1.0, (i + 1.0) / ramp, (n - i + 0.0) / ramp});
        samples[i] = static_cast<int16_t>(
            std::lround(amplitude * gain * 32767.0 * std::sin(2.0 * std::numbers::pi * freq * i / rate)));
    }
    auto le = [](std::ofstream& out, uint32_t v, int bytes) {
        for (int b = 0; b < bytes; ++b) out.put(static_cast<char>((v >> (8 * b)) & 0xff));
    };
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    le(out, 36 + 2 * n, 4);
    out.write("WAVEfmt ", 8);
    le(out, 16, 4);
    le(out, 1, 2);  // PCM
    le(out, 1, 2);  // mono
    le(out, static_cast<uint32_t>(rate), 4);
    le(out, static_cast<uint32_t>(rate * 2), 4);
    le(out, 2, 2);
    le(out, 16, 2);
    out.write("data", 4);
    le(out, 2 * n, 4);
    for (int16_t v : samples) le(out, static_cast<uint16_t>(v), 2);
}

}  // namespace sound_analysis
