// Time from Sound::Play to the sound at the sound server's monitor, on a server of its own (of the kind in
// HISOMORI_SOUND_SERVER, else PulseAudio). The figure is an upper bound: it includes the recording client's
// own latency (20 ms asked for).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "framework/Sound.h"
#include "tests/support/SoundAnalysis.h"
#include "tests/support/TestSoundServer.h"

int main() {
    using namespace std::chrono;
    TestSoundServer server;
    std::string wav = (std::filesystem::temp_directory_path() / "hisomori-latency.wav").string();
    sound_analysis::WriteTone(wav, 1000, 50, 0.5, TestSoundServer::kRate);
    auto beep = fw::Sound::Open(wav);
    if (!beep) return 1;

    // Without a server: the first play tries to connect, later plays within the retry time do nothing, and
    // the first play after it tries again.
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    auto cost = [&] {
        double before = cpuMs();
        beep->Play();
        return cpuMs() - before;
    };
    double first = cost();
    double quiet = cost();
    std::this_thread::sleep_for(milliseconds(2100));
    double retry = cost();
    std::printf(
        "Without a server, CPU of a play: first %.2f ms, within the retry time %.4f ms, retry %.2f ms\n",
        first, quiet, retry);

    if (!server.Start() || !server.StartRecording()) {
        std::fprintf(stderr, "no test sound server: %s\n", server.ServerLog().c_str());
        return 1;
    }
    // Plays as the game's tick does until the sound is heard: the connection and anything a first play
    // prepares are then done, however the back end goes about them.
    auto connecting = steady_clock::now();
    for (;;) {
        beep->Play();
        std::this_thread::sleep_for(milliseconds(100));
        if (sound_analysis::Peak(server.Samples()) > 0.05) break;
        if (steady_clock::now() - connecting > seconds(30)) {
            std::fprintf(stderr, "no play was heard within 30 s\n");
            return 1;
        }
    }
    std::this_thread::sleep_for(milliseconds(300));

    // Each play's delay to the first sound above a twentieth of full scale, over 30 plays 200-250 ms apart:
    // once after a quiet spell, where the stream opens or starts again, and once into a stream that runs,
    // with a hum below that level under the plays, as in a game.
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> jitter(0, 49999);
    auto measure = [&](const char* what, std::vector<double>& ms) {
        for (int i = 0; i < 30; ++i) {
            size_t from = server.Samples().size();
            auto t0 = steady_clock::now();
            beep->Play();
            for (;;) {
                auto s = server.Samples();
                if (sound_analysis::Peak(s, from) > 0.05) break;
                if (steady_clock::now() - t0 > seconds(2)) {
                    std::fprintf(stderr, "%s: play %d was not heard (recording %zu samples, peak %.3f)\n",
                                 what, i, s.size(), sound_analysis::Peak(s));
                    return false;
                }
                std::this_thread::sleep_for(microseconds(200));
            }
            ms.push_back(duration<double, std::milli>(steady_clock::now() - t0).count());
            // Not a whole number of the server's periods after the sound was heard, which comes at one of
            // them: each play meets the server at another point of its period.
            std::this_thread::sleep_for(milliseconds(200) + microseconds(jitter(rng)));
        }
        std::sort(ms.begin(), ms.end());
        return true;
    };
    std::vector<double> opening, running;
    if (!measure("after a quiet spell", opening)) return 1;
    std::string humWav = (std::filesystem::temp_directory_path() / "hisomori-latency-hum.wav").string();
    sound_analysis::WriteTone(humWav, 300, 15000, 0.02, TestSoundServer::kRate);
    auto hum = fw::Sound::Open(humWav);
    std::filesystem::remove(humWav);  // the samples are loaded
    if (!hum) return 1;
    hum->Play();
    std::this_thread::sleep_for(milliseconds(300));
    if (!measure("into a running stream", running)) return 1;
    server.StopRecording();
    // What a play costs this process (all its threads), plays 100 ms apart as the game's tick makes them.
    double c0 = cpuMs();
    constexpr int kPlays = 50;
    for (int i = 0; i < kPlays; ++i) {
        beep->Play();
        std::this_thread::sleep_for(milliseconds(100));
    }
    double cpu = cpuMs() - c0;
    std::filesystem::remove(wav);
    for (auto [what, ms] :
         {std::pair{"after a quiet spell", &opening}, std::pair{"into a running stream", &running}})
        std::printf(
            "Play to sound at the monitor, %s, over %zu plays: median %.1f ms, 90th percentile %.1f ms, "
            "max %.1f ms\n",
            what, ms->size(), (*ms)[ms->size() / 2], (*ms)[ms->size() * 9 / 10], ms->back());
    std::printf("CPU per play, this process: %.3f ms\n", cpu / kPlays);
    return 0;
}
