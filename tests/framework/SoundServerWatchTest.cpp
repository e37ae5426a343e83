// Where the sound output looks for a server that is not there yet, and what it takes as a sign of one.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/SoundServerWatch.h"
#include "tests/support/InFreshProcess.h"
#include "tests/support/ScratchHome.h"

namespace {

using Paths = std::vector<std::string>;

// An empty value unsets the variable rather than setting it to "", so a blank field in a case
// means the variable is absent and the lookup has to fall back.
void Set(const char* name, const std::string& value) {
    if (value.empty())
        ::unsetenv(name);
    else
        ::setenv(name, value.c_str(), 1);
}

}  // namespace

TEST(SoundServerWatch, FindsTheSocketsWhereTheClientLibraryLooks) {
    InFreshProcess([&] {
        ScratchHome home;
        const std::string conf = home.Root() + "/client.conf";
        // The drop-in folder decides the third case: 20-later.conf is read after 10-earlier.conf
        // and gives /conf/b and /conf/c, while the main file's /conf/a, with its trailing #
        // comment, loses out.
        ScratchHome::Write(conf, "; a comment\nautospawn = no\ndefault-server = unix:/conf/a  # the one\n");
        std::filesystem::create_directories(conf + ".d");
        ScratchHome::Write(conf + ".d/20-later.conf", "default-server = /conf/b {machine}unix:/conf/c\n");
        ScratchHome::Write(conf + ".d/10-earlier.conf", "default-server = /conf/ignored\n");
        const std::string bare = home.Root() + "/bare.conf";
        ScratchHome::Write(bare, "autospawn = no\n");
        struct Case {
            std::string server, clientConfig, runtimePath, xdgRuntime;
            Paths sockets;
        };
        // The expected lists show that tcp entries and bare host names are dropped and a {…}
        // prefix is stripped. A PULSE_SERVER that names no socket yields an empty list with no
        // fallback. Without a server, the configuration's default-server is used. Without that,
        // PULSE_RUNTIME_PATH/native is tried, else XDG_RUNTIME_DIR/pulse/native, each followed by
        // /var/run/pulse/native, which alone remains when neither directory is set.
        const std::vector<Case> cases = {
            {"unix:/s/one tcp:host:4713 {abc}unix:/s/two /s/three host", conf, "", "/x", {"/s/one", "/s/two", "/s/three"}},
            {"tcp:elsewhere", conf, "", "/x", {}},
            {"", conf, "", "/x", {"/conf/b", "/conf/c"}},
            {"", bare, "/rt", "/x", {"/rt/native", "/var/run/pulse/native"}},
            {"", bare, "", "/x", {"/x/pulse/native", "/var/run/pulse/native"}},
            {"", home.Root() + "/missing.conf", "", "", {"/var/run/pulse/native"}},
        };
        // All four variables are set or cleared in every round, so nothing carries over from the
        // previous case.
        for (const auto& c : cases) {
            Set("PULSE_SERVER", c.server);
            Set("PULSE_CLIENTCONFIG", c.clientConfig);
            Set("PULSE_RUNTIME_PATH", c.runtimePath);
            Set("XDG_RUNTIME_DIR", c.xdgRuntime);
            EXPECT_EQ(fw::SoundServerWatch::Sockets(), c.sockets)
                << "PULSE_SERVER=" << c.server << " config " << c.clientConfig;
        }
    });
}

// A server comes up step by step in a folder that is not there yet; each step towards its socket, and a new
// configuration, count as a change; what happens beside them does not.
TEST(SoundServerWatch, SeesEachStepTowardsTheSocketAndNothingElse) {
    InFreshProcess([&] {
        ScratchHome home;
        const std::string root = home.Root();
        const std::string conf = root + "/client.conf";
        ::setenv("PULSE_CLIENTCONFIG", conf.c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + root + "/run/pulse/native").c_str(), 1);
        fw::SoundServerWatch watch;
        // A negative descriptor would mean nothing can be watched, so the rest of the test would
        // be meaningless.
        ASSERT_GE(watch.Fd(), 0);
        // Changed is only asked after Arm, and the loop re-arms after every step so that each step
        // is judged on its own.
        watch.Arm();
        EXPECT_FALSE(watch.Changed()) << "nothing happened yet";

        // bind alone creates the socket file at the path, which is what the watch has to notice;
        // the descriptor is kept open until after the steps.
        auto listen = [](const std::string& path) {
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
            EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
            return fd;
        };
        struct Step {
            const char* what;
            std::function<void()> act;
            bool changed;
        };
        int socket = -1;
        // Only entries on the way to root/run/pulse/native count. "runner" shares the prefix "run"
        // but is not on that way, and the pid file sits in the server's folder without being the
        // socket. Replacing the configuration by rename counts too.
        const std::vector<Step> steps = {
            {"a file beside the folder to come", [&] { ScratchHome::Write(root + "/other", "x"); }, false},
            {"a folder beside it", [&] { ::mkdir((root + "/runner").c_str(), 0700); }, false},
            {"the runtime folder", [&] { ::mkdir((root + "/run").c_str(), 0700); }, true},
            {"the server's folder", [&] { ::mkdir((root + "/run/pulse").c_str(), 0700); }, true},
            {"its pid file", [&] { ScratchHome::Write(root + "/run/pulse/pid", "1"); }, false},
            {"its socket", [&] { socket = listen(root + "/run/pulse/native"); }, true},
            {"a configuration written beside and renamed into place",
             [&] {
                 ScratchHome::Write(conf + ".new", "default-server = /elsewhere\n");
                 std::filesystem::rename(conf + ".new", conf);
             },
             true},
        };
        for (const auto& step : steps) {
            step.act();
            EXPECT_EQ(watch.Changed(), step.changed) << step.what;
            watch.Arm();
        }
        if (socket >= 0) ::close(socket);

        // The folder watched goes away: the next try finds out what is left.
        ::unsetenv("PULSE_SERVER");
        ::setenv("PULSE_CLIENTCONFIG", (root + "/none.conf").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
        // With PULSE_SERVER gone and the configuration missing, the socket is sought under
        // XDG_RUNTIME_DIR, which again points inside root/run, so the watch armed here must report
        // that folder's removal.
        watch.Arm();
        std::filesystem::remove_all(root + "/run");
        EXPECT_TRUE(watch.Changed()) << "the watched folder was removed";
        // After Disarm, recreating the folder must not register; nothing is watched until the next
        // Arm.
        watch.Disarm();
        ::mkdir((root + "/run").c_str(), 0700);
        EXPECT_FALSE(watch.Changed()) << "nothing is watched once disarmed";
    });
}
