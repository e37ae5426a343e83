// Watches, while there is no sound server, the places where one would appear: the sockets the client
// library tries and the client configuration that names them. Connecting costs the library a configuration
// read, a shared-memory file and a socket per address, so without a server the output tries only on its
// slow schedule, and sooner only when something changes here.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace fw {

class SoundServerWatch {
public:
    SoundServerWatch();
    ~SoundServerWatch();
    SoundServerWatch(const SoundServerWatch&) = delete;
    SoundServerWatch& operator=(const SoundServerWatch&) = delete;

    // To poll for reading; -1 when the system gives no watch (the slow schedule alone then).
    int Fd() const { return fd_; }
    // Watches the places as they are now, in place of what was watched: each socket's or configuration
    // file's folder, or, where that folder is not there yet, the nearest one that is, for the next step of
    // its path.
    void Arm();
    void Disarm();
    // Takes the pending events: true when one concerns a watched name, or a watched folder went away.
    bool Changed();

    // The unix sockets the client library tries, in its order: PULSE_SERVER, else the `default-server` of
    // the client configuration, else the user's runtime folder and then the system's.
    static std::vector<std::string> Sockets();
    // The client configuration files the library reads (whether or not they are there).
    static std::vector<std::string> ConfigFiles();

private:
    void Watch(const std::string& path);

    int fd_ = -1;
    std::map<int, std::set<std::string>> names_;  // by watch: the names whose arrival counts
};

}  // namespace fw
