// The quit tests' program (tests/framework/helpers/PlayThenQuit.cpp) run as a process of its own: it plays
// the warm-up sound every 100 ms until Quit, then plays the last sound and ends as the game does.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class PlayThenQuitProcess {
public:
    PlayThenQuitProcess(std::string warm, std::string last) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::string program =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "play_then_quit";
        std::vector<char*> argv{program.data(), warm.data(), last.data(), nullptr};
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        input_ = fds[1];
    }
    ~PlayThenQuitProcess() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PlayThenQuitProcess(const PlayThenQuitProcess&) = delete;
    PlayThenQuitProcess& operator=(const PlayThenQuitProcess&) = delete;

    bool Started() const { return pid_ > 0 && input_ >= 0; }
    // Asks it to play the last sound and end.
    bool Quit() {
        bool sent = input_ >= 0 && ::write(input_, "\n", 1) == 1;
        if (input_ >= 0) ::close(input_);
        input_ = -1;
        return sent;
    }
    // Its wait status once it ended within the bound; nullopt (and it is killed) when it did not.
    std::optional<int> WaitEnded(std::chrono::steady_clock::duration bound) {
        auto deadline = std::chrono::steady_clock::now() + bound;
        int status = -1;
        while (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
};
