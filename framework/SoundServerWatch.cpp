#include "framework/SoundServerWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fw {

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The `default-server` a configuration file sets, if it sets one; the last one counts.
std::string DefaultServerIn(const fs::path& file) {
    std::ifstream in(file);
    std::string server;
    for (std::string line; std::getline(in, line);) {
        line = Trim(line.substr(0, line.find_first_of("#;")));
        const auto eq = line.find('=');
        if (eq != std::string::npos && Trim(line.substr(0, eq)) == "default-server")
            server = Trim(line.substr(eq + 1));
    }
    return server;
}

// The unix socket paths of a server string: space-separated addresses, each perhaps behind a {machine}
// prefix; "unix:PATH" or a bare absolute path is a socket, anything else (tcp:, a host name) is not.
std::vector<std::string> SocketsIn(const std::string& servers) {
    std::vector<std::string> paths;
    std::istringstream in(servers);
    for (std::string address; in >> address;) {
        if (address.front() == '{') {
            const auto end = address.find('}');
            if (end == std::string::npos) continue;
            address.erase(0, end + 1);
        }
        if (address.rfind("unix:", 0) == 0) address.erase(0, 5);
        if (!address.empty() && address.front() == '/') paths.push_back(address);
    }
    return paths;
}

constexpr uint32_t kMask =
    IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

SoundServerWatch::SoundServerWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

SoundServerWatch::~SoundServerWatch() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<std::string> SoundServerWatch::ConfigFiles() {
    const std::string chosen = Env("PULSE_CLIENTCONFIG");
    if (!chosen.empty()) return {chosen};
    std::vector<std::string> files;
    if (const std::string path = Env("PULSE_CONFIG_PATH"); !path.empty()) {
        files.push_back(path + "/client.conf");
    } else if (const std::string home = Env("HOME"); !home.empty()) {
        files.push_back(home + "/.pulse/client.conf");
        const std::string config = Env("XDG_CONFIG_HOME");
        files.push_back((config.empty() ? home + "/.config" : config) + "/pulse/client.conf");
    }
    files.push_back("/etc/pulse/client.conf");
    return files;
}

std::vector<std::string> SoundServerWatch::Sockets() {
    if (const std::string servers = Env("PULSE_SERVER"); !servers.empty()) return SocketsIn(servers);
    // The first file there is read, then the .conf files of its ".d" folder in name order.
    for (const auto& file : ConfigFiles()) {
        std::error_code error;
        if (!fs::is_regular_file(file, error)) continue;
        std::string server = DefaultServerIn(file);
        std::vector<fs::path> more;
        for (const auto& entry : fs::directory_iterator(file + ".d", error))
            if (entry.path().extension() == ".conf") more.push_back(entry.path());
        std::sort(more.begin(), more.end());
        for (const auto& extra : more)
            if (std::string s = DefaultServerIn(extra); !s.empty()) server = s;
        if (!server.empty()) return SocketsIn(server);
        break;
    }
    std::vector<std::string> paths;
    if (const std::string runtime = Env("PULSE_RUNTIME_PATH"); !runtime.empty())
        paths.push_back(runtime + "/native");
    else if (const std::string xdg = Env("XDG_RUNTIME_DIR"); !xdg.empty())
        paths.push_back(xdg + "/pulse/native");
    paths.push_back("/var/run/pulse/native");
    return paths;
}

void SoundServerWatch::Arm() {
    Disarm();
    if (fd_ < 0) return;
    for (const auto& socket : Sockets()) Watch(socket);
    for (const auto& file : ConfigFiles()) {
        Watch(file);
        Watch(file + ".d/");
    }
}

void SoundServerWatch::Disarm() {
    for (const auto& [wd, names] : names_) ::inotify_rm_watch(fd_, wd);
    names_.clear();
    // What came before the change of watches belongs to the old ones.
    char buffer[4096];
    while (fd_ >= 0 && ::read(fd_, buffer, sizeof buffer) > 0) {
    }
}

// Watches the folder of `path` for its name, or, where the folder is not there yet, the nearest folder that
// is for the next step towards it. A path ending in '/' stands for every entry of that folder.
void SoundServerWatch::Watch(const std::string& path) {
    const fs::path p(path);
    fs::path folder = p.parent_path();
    std::string name = p.has_filename() ? p.filename().string() : "*";
    while (!folder.empty()) {
        std::error_code error;
        if (fs::is_directory(folder, error)) {
            const int wd = ::inotify_add_watch(fd_, folder.c_str(), kMask);
            if (wd >= 0) names_[wd].insert(name);
            return;
        }
        if (folder == folder.root_path()) return;
        name = folder.filename().string();
        folder = folder.parent_path();
    }
}

bool SoundServerWatch::Changed() {
    if (fd_ < 0) return false;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                changed = true;
                continue;
            }
            const auto watched = names_.find(event->wd);
            if (watched == names_.end()) continue;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                changed = true;
                continue;
            }
            const std::string name = event->len ? event->name : "";
            if (watched->second.count("*") || watched->second.count(name)) changed = true;
        }
    }
    return changed;
}

}  // namespace fw
