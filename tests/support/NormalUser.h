// A user whom file modes bind, for tests of folders and files that cannot be written: this user when it is
// not root, else "nobody", taken on by a child process.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "support/ScratchHome.h"

class NormalUser {
public:
    NormalUser() {
        if (::geteuid() != 0) {
            uid_ = ::geteuid();
            gid_ = ::getegid();
        } else if (const passwd* pw = ::getpwnam("nobody")) {
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
        }
    }

    ~NormalUser() {
        if (!staging_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(staging_, ignored);
        }
    }
    NormalUser(const NormalUser&) = delete;
    NormalUser& operator=(const NormalUser&) = delete;

    // False where there is no such user (root without a "nobody" account).
    bool Available() const { return uid_ != 0; }
    uid_t Uid() const { return uid_; }

    // Lets that user into the scratch home and gives it the home, the state folder and the config folder
    // with everything in them.
    void Own(const ScratchHome& home) const {
        ::chmod(home.Root().c_str(), 0755);
        std::filesystem::create_directories(home.Root() + "/state");
        for (const std::string& top : {home.Home(), home.Config(), home.Root() + "/state"}) {
            Chown(top);
            std::error_code ignored;
            for (auto& entry : std::filesystem::recursive_directory_iterator(top, ignored))
                Chown(entry.path().string());
        }
    }
    void Chown(const std::string& path) const { (void)!::lchown(path.c_str(), uid_, gid_); }

    // A copy of the program that this user can run: the checkout may lie under a folder that only its owner
    // may enter. The copy lies in a fresh folder under /tmp, open to all (0755), removed with this object.
    // "" when it cannot be made, and then why says why.
    std::string Stage(const std::string& program, std::string& why) {
        if (staging_.empty()) {
            std::string pattern = "/tmp/hisomori-staged-XXXXXX";
            if (!::mkdtemp(pattern.data()) || ::chmod(pattern.c_str(), 0755) != 0) {
                why = "cannot make a folder under /tmp: " + std::string(std::strerror(errno));
                return {};
            }
            staging_ = pattern;
        }
        std::string copy = staging_ + "/" + std::filesystem::path(program).filename().string();
        std::error_code error;
        std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing, error);
        if (error || ::chmod(copy.c_str(), 0755) != 0) {
            why = "cannot copy " + program + " to " + copy + ": " +
                  (error ? error.message() : std::strerror(errno));
            return {};
        }
        return copy;
    }

    // Runs the body as that user, in a child process when that user is not this one. The body returns what
    // went wrong ("" for nothing), and so does the call.
    std::string Run(const std::function<std::string()>& body) const {
        if (uid_ == ::geteuid()) return body();
        int out[2];
        if (::pipe(out) != 0) return "no pipe";
        pid_t child = ::fork();
        if (child < 0) return "no fork";
        if (child == 0) {
            ::close(out[0]);
            std::string failure;
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0)
                failure = "cannot become uid " + std::to_string(uid_);
            else
                failure = body();
            (void)!::write(out[1], failure.data(), failure.size());
            ::_exit(0);
        }
        ::close(out[1]);
        std::string failure;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
            failure.append(buffer, static_cast<size_t>(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failure += " (the child ended with " + std::to_string(status) + ")";
        return failure;
    }

private:
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::string staging_;
};
