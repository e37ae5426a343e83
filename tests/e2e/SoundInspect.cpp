// Reads a recording of the test sound server's output (raw mono 16-bit at the sink's rate) for the end-to-end
// sound test.
//   sound_inspect loudness REC SECONDS          the peak of each stretch of that length, one a line
//   sound_inspect find REC WAV...               for each sound: where it matches the recording best (s) and
//                                               how well (normalized correlation, 1 = the same samples)
//   sound_inspect cuts REC                      each silence that cuts a sound off (see SilentCuts), one a
//                                               line: where (s), how long (ms), the loudest sample before
//                                               and after it
//   sound_inspect misses PROFILE RECORDER       from pw-profiler's folder PROFILE: each stretch of the
//                                               server's graph cycles in which one of its nodes had not
//                                               finished when the next began, one a line: where it
//                                               starts and ends in the recording made by the node named
//                                               RECORDER (s), how many cycles, the nodes' names
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/SoundAnalysis.h"

namespace {

std::vector<int16_t> Samples(const std::string& bytes, size_t skip) {
    std::vector<int16_t> s;
    for (size_t i = skip; i + 1 < bytes.size(); i += 2)
        s.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                         (static_cast<uint16_t>(static_cast<uint8_t>(bytes[i + 1])) << 8)));
    return s;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The samples of a mono 16-bit PCM WAV file such as the game's own.
std::vector<int16_t> WavSamples(const std::string& path) {
    std::string b = ReadFile(path);
    for (size_t pos = 12; pos + 8 <= b.size();) {
        uint32_t size = static_cast<uint8_t>(b[pos + 4]) | static_cast<uint8_t>(b[pos + 5]) << 8 |
                        static_cast<uint8_t>(b[pos + 6]) << 16 |
                        static_cast<uint32_t>(static_cast<uint8_t>(b[pos + 7])) << 24;
        if (b.compare(pos, 4, "data") == 0) return Samples(b.substr(pos + 8, size), 0);
        pos += 8 + size + (size & 1);
    }
    return {};
}

void Fft(std::vector<std::complex<double>>& a, bool inverse) {
    size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double angle = 2 * std::numbers::pi / static_cast<double>(len) * (inverse ? 1 : -1);
        std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    if (inverse)
        for (auto& x : a) x /= static_cast<double>(n);
}

// The best normalized correlation of the sound with any stretch of the recording, and where it starts.
std::pair<size_t, double> BestMatch(const std::vector<int16_t>& rec, const std::vector<int16_t>& snd) {
    if (snd.empty() || rec.size() < snd.size()) return {0, 0.0};
    size_t n = 1;
    while (n < rec.size() + snd.size()) n <<= 1;
    std::vector<std::complex<double>> a(n), b(n);
    for (size_t i = 0; i < rec.size(); ++i) a[i] = rec[i];
    for (size_t i = 0; i < snd.size(); ++i) b[i] = snd[snd.size() - 1 - i];
    Fft(a, false);
    Fft(b, false);
    for (size_t i = 0; i < n; ++i) a[i] *= b[i];
    Fft(a, true);
    double snd2 = 0;
    for (int16_t v : snd) snd2 += double(v) * v;
    std::vector<double> prefix(rec.size() + 1, 0.0);
    for (size_t i = 0; i < rec.size(); ++i) prefix[i + 1] = prefix[i] + double(rec[i]) * rec[i];
    std::pair<size_t, double> best{0, 0.0};
    for (size_t k = 0; k + snd.size() <= rec.size(); ++k) {
        double rec2 = prefix[k + snd.size()] - prefix[k];
        if (rec2 <= 0) continue;
        double c = a[k + snd.size() - 1].real() / std::sqrt(rec2 * snd2);
        if (c > best.second) best = {k, c};
    }
    return best;
}

// A cycle of the server's graph that a node missed: it had been woken but not finished when pw-profiler's
// row for the cycle was taken.
struct Miss {
    double from = 0, to = 0;  // s into the recording
    int cycles = 0;
    std::string nodes;
};

// pw-profiler writes a row for each cycle: the driver's period, end, delay and quantum (µs), then eight
// columns for each node that took part (id, four times, two durations, status), blank for one that did not;
// status 3 is finished, 1 and 2 woken but not yet finished. Its plot files name the nodes as "name/id".
// The recorder's finished cycles are what the recording holds, so they count its time.
bool ServerMisses(const std::string& folder, const std::string& recorderName, std::vector<Miss>& misses) {
    std::map<long, std::string> names;
    std::string plot = ReadFile(folder + "/Timing3.plot");
    std::regex title("title \"([^\"]*)/([0-9]+)\"");
    for (std::sregex_iterator it(plot.begin(), plot.end(), title), end; it != end; ++it)
        names[std::stol((*it)[2])] = (*it)[1];
    long recorder = -1;
    for (const auto& [id, name] : names)
        if (name == recorderName) recorder = id;
    if (recorder < 0) return false;
    std::istringstream rows(ReadFile(folder + "/profiler.log"));
    std::string row;
    double recorded = 0;  // µs
    bool started = false;
    bool inMiss = false;
    while (std::getline(rows, row)) {
        std::vector<std::string> f;
        std::istringstream cols(row);
        for (std::string c; std::getline(cols, c, '\t');) f.push_back(c);
        if (f.size() < 4) continue;
        double quantum = std::atof(f[3].c_str());
        std::map<long, int> status;
        for (size_t g = 4; g + 7 < f.size(); g += 8)
            if (f[g].find_first_not_of(' ') != std::string::npos)
                status[std::atol(f[g].c_str())] = std::atoi(f[g + 6].c_str());
        started = started || status.count(recorder);
        if (!started) continue;
        std::string late;
        for (const auto& [id, s] : status) {
            if (s != 1 && s != 2) continue;
            if (!late.empty()) late += ',';
            late += names.count(id) ? names[id] : std::to_string(id);
        }
        if (!late.empty() && !inMiss) misses.push_back({recorded / 1e6, 0, 0, late});
        if (status.count(recorder) && status[recorder] == 3) recorded += quantum;
        if (!late.empty()) {
            ++misses.back().cycles;
            misses.back().to = recorded / 1e6;
        }
        inMiss = !late.empty();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int kRate = 22050;
    std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "loudness" && argc == 4) {
        auto rec = Samples(ReadFile(argv[2]), 0);
        auto window = static_cast<size_t>(std::stod(argv[3]) * kRate);
        for (double peak : sound_analysis::Envelope(rec, window)) std::printf("%.4f\n", peak);
        return 0;
    }
    if (mode == "find" && argc >= 4) {
        auto rec = Samples(ReadFile(argv[2]), 0);
        for (int i = 3; i < argc; ++i) {
            auto [at, c] = BestMatch(rec, WavSamples(argv[i]));
            std::printf("%s %.3f %.3f\n", argv[i], static_cast<double>(at) / kRate, c);
        }
        return 0;
    }
    if (mode == "cuts" && argc == 3) {
        // 3 ms of near silence (PipeWire's resampling leaves a few units of ringing) with a sample of over a
        // tenth of full scale within half a millisecond of it: the game's sounds fade over 4 ms, so at their
        // ends the half millisecond next to silence stays below a twentieth.
        auto rec = Samples(ReadFile(argv[2]), 0);
        for (const auto& cut : sound_analysis::SilentCuts(rec, kRate * 3 / 1000, 8, kRate / 2000, 3300))
            std::printf("%.3f %.1f %d %d\n", static_cast<double>(cut.at) / kRate,
                        static_cast<double>(cut.length) * 1000.0 / kRate, cut.before, cut.after);
        return 0;
    }
    if (mode == "misses" && argc == 4) {
        std::vector<Miss> misses;
        if (!ServerMisses(argv[2], argv[3], misses)) {
            std::fprintf(stderr, "sound_inspect: %s names no node %s\n", argv[2], argv[3]);
            return 1;
        }
        for (const auto& m : misses)
            std::printf("%.3f %.3f %d %s\n", m.from, m.to, m.cycles, m.nodes.c_str());
        return 0;
    }
    std::fprintf(stderr,
                 "usage: sound_inspect loudness REC SECONDS | find REC WAV... | cuts REC | misses PROFILE "
                 "RECORDER\n");
    return 2;
}
