// A sound server of one test's own (tests/support/sound-server.sh: PulseAudio, or PipeWire with WirePlumber
// and its PulseAudio service) with one sink whose output the test records: the recording holds what this
// process played and nothing else. This process gets a fresh runtime folder and a client configuration that
// names the server; every start of the server runs in a fresh folder of its own inside it, removed when it
// stops, so a server never meets what an earlier one left. Start it from the test's main thread: the server
// ends when the thread that started it does, so a test that dies leaves none.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

class TestSoundServer {
public:
    // The sink's format, which the recording keeps: mono, so a sample is what the mix put out.
    static constexpr int kRate = 22050;

    enum class Kind { PulseAudio, PipeWire };
    static const char* Name(Kind kind) { return kind == Kind::PulseAudio ? "pulseaudio" : "pipewire"; }
    // The kind that the run's own server is (scripts/test says so in HISOMORI_SOUND_SERVER), else PulseAudio.
    static Kind RunKind() {
        const char* run = std::getenv("HISOMORI_SOUND_SERVER");
        return run && std::string(run) == Name(Kind::PipeWire) ? Kind::PipeWire : Kind::PulseAudio;
    }
    // Whether the tests are to run on this kind: those that HISOMORI_SOUND_SERVERS lists (scripts/test leaves
    // out a server it did not install beside a desktop's own), every kind when it is not set.
    static bool Wanted(Kind kind) {
        const char* list = std::getenv("HISOMORI_SOUND_SERVERS");
        if (!list) return true;
        std::istringstream in(list);
        for (std::string word; in >> word;)
            if (word == Name(kind)) return true;
        return false;
    }

    explicit TestSoundServer(Kind kind = RunKind()) : kind_(kind) {
        std::string pattern = (std::filesystem::temp_directory_path() / "hisomori-sound-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        for (const char* name : {"XDG_RUNTIME_DIR", "PULSE_CLIENTCONFIG", "PULSE_SERVER", "PULSE_SINK"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        WriteClientConf("");
        ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
        ::setenv("PULSE_CLIENTCONFIG", (root_ + "/client.conf").c_str(), 1);
        ::unsetenv("PULSE_SERVER");
        ::unsetenv("PULSE_SINK");
    }
    ~TestSoundServer() {
        StopRecording();
        Stop();
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TestSoundServer(const TestSoundServer&) = delete;
    TestSoundServer& operator=(const TestSoundServer&) = delete;

    Kind ServerKind() const { return kind_; }
    // The socket that clients reach the running server at.
    std::string Socket() const { return run_ + "/pulse/native"; }

    // Starts the server (again, after Stop or Kill) in a fresh folder and waits until its sink takes clients;
    // on failure ServerLog says which step failed.
    bool Start() {
        Stop();
        failure_.clear();
        run_ = root_ + "/server-" + std::to_string(++starts_);
        if (::mkdir(run_.c_str(), 0700) != 0) return Failed("could not make " + run_);
        WriteClientConf(run_);
        std::string script = std::filesystem::path(__FILE__).parent_path() / "sound-server.sh";
        server_ = Spawn({"setpriv", "--pdeathsig", "TERM", "bash", script, Name(kind_), run_}, -1,
                        run_ + "/sound-server.log");
        if (server_ <= 0) return Failed("could not run sound-server.sh");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(run_ + "/server.ready") &&
                std::system("timeout 2 pactl info >/dev/null 2>&1") == 0)
                return true;
            int status = 0;
            if (::waitpid(server_, &status, WNOHANG) == server_) {
                server_ = -1;
                return Failed("sound-server.sh ended before the server was ready, status " +
                              std::to_string(status));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Failed("the server was not ready (its sink the default one, answering pactl) within 20 s");
    }
    // Ends the server and removes its folder. The script takes its servers down with it; one that does not
    // end within 10 s is killed.
    void Stop() {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (::waitpid(server_, nullptr, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    for (auto& [pid, name] : Processes()) ::kill(pid, SIGKILL);
                    ::kill(server_, SIGKILL);
                    ::waitpid(server_, nullptr, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            server_ = -1;
        }
        if (!run_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(run_, ignored);
            run_.clear();
        }
    }
    // Ends every process of the server at once, as a crash would; Start brings a new one.
    void Kill() {
        for (auto& [pid, name] : Processes()) ::kill(pid, SIGKILL);
        Stop();
    }
    // Stops the server in its tracks, as a hung one: it keeps its socket but answers nothing. With a name,
    // only that process of it (PipeWire's "pipewire" is its graph, which moves the sound on).
    void Freeze(bool frozen, const std::string& only = "") {
        for (auto& [pid, name] : Processes())
            if (name != "dbus" && (only.empty() || name == only)) ::kill(pid, frozen ? SIGSTOP : SIGCONT);
    }
    // The server's processes that serve sound (PipeWire's three, or PulseAudio), for measuring them.
    std::vector<pid_t> SoundPids() {
        std::vector<pid_t> pids;
        for (auto& [pid, name] : Processes())
            if (name != "dbus") pids.push_back(pid);
        return pids;
    }
    std::string ServerLog() const {
        std::string all = failure_.empty() ? "" : "start: " + failure_ + "\n";
        for (const char* name :
             {"sound-server", "pulseaudio", "dbus", "pipewire", "wireplumber", "pipewire-pulse"}) {
            std::ifstream in(run_ + "/" + name + ".log");
            if (in) all += std::string(name) + ": " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }

    // Records the sink's output from now on (after a restart, on to what was recorded before); returns once
    // the first samples have come (else ServerLog says why). PulseAudio's pipe sink writes it to a FIFO,
    // whole (its monitor would drop the first milliseconds of each new stream); what the FIFO held from
    // before is dropped first. PipeWire's monitor keeps them; its latency is kept short: with a long one a
    // monitor misses sample-cache plays. Its recorder runs at the server's nice level, so a loaded machine
    // does not make it drop what it records.
    bool StartRecording() {
        int fd = -1;
        if (kind_ == Kind::PulseAudio) {
            fd = ::open((run_ + "/hisomori.pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) return Failed("could not open the sink's FIFO");
            char buf[4096];
            while (::read(fd, buf, sizeof buf) > 0) {
            }
        } else {
            int fds[2];
            if (::pipe2(fds, O_CLOEXEC) != 0) return Failed("could not make a pipe for parec");
            recorder_ = Spawn({"nice", "-n", "-11", "parec", "--device=hisomori.monitor", "--raw", "--format=s16le",
                               "--rate=22050", "--channels=1", "--latency-msec=20"},
                              fds[1], root_ + "/parec.log");
            ::close(fds[1]);
            if (recorder_ <= 0) {
                ::close(fds[0]);
                return Failed("could not run parec");
            }
            fd = fds[0];
        }
        size_t before = Samples().size();
        stopReading_ = false;
        reader_ = std::thread([this, fd] {
            char buf[4096];
            pollfd in{fd, POLLIN, 0};
            while (!stopReading_) {
                if (::poll(&in, 1, 50) <= 0) continue;
                ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0 && !(n < 0 && errno == EAGAIN)) break;
                if (n <= 0) continue;
                std::lock_guard<std::mutex> g(lock_);
                bytes_.append(buf, static_cast<size_t>(n));
            }
            ::close(fd);
        });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> g(lock_);
                if (bytes_.size() / 2 >= before + kRate / 50) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Failed("the recording did not begin within 10 s");
    }
    // Samples recorded so far, from the start of the recording.
    std::vector<int16_t> Samples() {
        std::lock_guard<std::mutex> g(lock_);
        std::vector<int16_t> s(bytes_.size() / 2);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] =
                static_cast<int16_t>(static_cast<uint8_t>(bytes_[2 * i]) |
                                     (static_cast<uint16_t>(static_cast<uint8_t>(bytes_[2 * i + 1])) << 8));
        return s;
    }
    // Waits until the recording holds at least this many seconds more than now, then returns it all.
    std::vector<int16_t> RecordFor(double seconds) {
        size_t want = Samples().size() + static_cast<size_t>(seconds * kRate);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds + 10);
        while (Samples().size() < want && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Samples();
    }
    void StopRecording() {
        stopReading_ = true;
        if (recorder_ > 0) {
            ::kill(recorder_, SIGTERM);
            ::waitpid(recorder_, nullptr, 0);
            recorder_ = -1;
        }
        if (reader_.joinable()) reader_.join();
    }

    // Runs a program with this process's environment, but no X display or session bus to reach.
    static pid_t Spawn(std::vector<std::string> args, int out, const std::string& log) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0) posix_spawn_file_actions_adddup2(&actions, 2, 1);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) env.push_back(v);
        }
        env.emplace_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

private:
    bool Failed(const std::string& why) {
        failure_ = why;
        return false;
    }
    // The clients' configuration: no autospawn, and the server of this start, if any. libpulse reads it at
    // each new connection, so a client that outlives one server finds the next; written whole at once.
    void WriteClientConf(const std::string& run) {
        std::string conf = root_ + "/client.conf";
        {
            std::ofstream out(conf + ".new");
            out << "autospawn = no\n";
            if (!run.empty()) out << "default-server = unix:" << run << "/pulse/native\n";
        }
        std::filesystem::rename(conf + ".new", conf);
    }
    std::vector<std::pair<pid_t, std::string>> Processes() const {
        std::vector<std::pair<pid_t, std::string>> list;
        std::ifstream in(run_ + "/server.pids");
        pid_t pid;
        std::string name;
        while (in >> pid >> name) list.emplace_back(pid, name);
        return list;
    }


    Kind kind_;
    std::string root_;
    std::string run_;  // the folder of the server's current start
    int starts_ = 0;
    std::string failure_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    pid_t server_ = -1;
    pid_t recorder_ = -1;
    std::thread reader_;
    std::atomic<bool> stopReading_{false};
    std::mutex lock_;
    std::string bytes_;
};
