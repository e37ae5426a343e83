// A socket that passes its clients' connections on to a sound server's own, counting the blocks of sound
// they send (the frames of the native protocol that carry a stream's data, not a command) and noting, in
// order, those blocks, the server's requests for more and the clients' streams corked or closed. A client
// reaches it through PULSE_SERVER. Only plain bytes pass, no credentials or descriptors: enough for a server
// that lets anonymous clients in and a client that sends its sound over the socket.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SoundServerRelay {
public:
    SoundServerRelay(std::string path, std::string server) : path_(std::move(path)), server_(std::move(server)) {
        if (path_.size() >= sizeof(sockaddr_un::sun_path) || ::pipe2(stop_, O_CLOEXEC) != 0) return;
        listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un at = Address(path_);
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(listen_, 4) != 0)
            return;
        thread_ = std::thread([this] { Run(); });
    }
    ~SoundServerRelay() {
        if (thread_.joinable()) {
            [[maybe_unused]] ssize_t n = ::write(stop_[1], "x", 1);
            thread_.join();
        }
        for (int fd : {listen_, stop_[0], stop_[1]})
            if (fd >= 0) ::close(fd);
        ::unlink(path_.c_str());
    }
    SoundServerRelay(const SoundServerRelay&) = delete;
    SoundServerRelay& operator=(const SoundServerRelay&) = delete;

    bool Listening() const { return thread_.joinable(); }
    // What a client sets PULSE_SERVER to.
    std::string Address() const { return "unix:" + path_; }
    // The blocks of sound sent so far, by every client.
    long Blocks() const { return blocks_; }

    enum class Event { Block, Request, Rest };
    // What passed so far, in order.
    std::vector<Event> Events() const {
        std::lock_guard<std::mutex> g(lock_);
        return events_;
    }

private:
    static sockaddr_un Address(const std::string& path) {
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        std::memcpy(at.sun_path, path.c_str(), path.size() + 1);
        return at;
    }

    // Where one direction's stream of frames stands: a frame is a 20-byte descriptor (the length of what
    // follows, then the channel, which is all ones for a command) and its payload. A command's payload begins
    // with tagged 32-bit numbers ('L', big-endian): the command, its tag, then its own.
    struct Frames {
        uint8_t descriptor[20];
        size_t have = 0;       // bytes of the descriptor read
        uint64_t skip = 0;     // bytes of the payload still to pass
        bool command = false;  // the payload is a command's
        uint8_t head[16];      // its first bytes
        size_t headHave = 0;
    };
    // One client's connection, each way.
    struct Pair {
        int client;
        int server;
        Frames up{}, down{};
    };

    static constexpr uint32_t kDeletePlaybackStream = 4, kCorkPlaybackStream = 41, kRequest = 61;

    void Note(Event e) {
        std::lock_guard<std::mutex> g(lock_);
        events_.push_back(e);
    }

    // A whole command's head, or as much of it as there was.
    void Command(const Frames& f, bool fromClient) {
        if (f.headHave < 5 || f.head[0] != 'L') return;
        uint32_t command;
        std::memcpy(&command, f.head + 1, 4);
        command = ntohl(command);
        if (!fromClient && command == kRequest) Note(Event::Request);
        if (fromClient && command == kDeletePlaybackStream) Note(Event::Rest);
        // Command, tag, the stream's index, then true ('1') to cork it.
        if (fromClient && command == kCorkPlaybackStream && f.headHave == sizeof f.head && f.head[15] == '1')
            Note(Event::Rest);
    }

    void Count(Frames& f, const uint8_t* data, size_t size, bool fromClient) {
        while (size > 0) {
            if (f.skip > 0) {
                size_t n = static_cast<size_t>(std::min<uint64_t>(f.skip, size));
                if (f.command && f.headHave < sizeof f.head) {
                    size_t h = std::min(n, sizeof f.head - f.headHave);
                    std::memcpy(f.head + f.headHave, data, h);
                    f.headHave += h;
                }
                f.skip -= n;
                data += n;
                size -= n;
                if (f.skip == 0 && f.command) Command(f, fromClient);
                continue;
            }
            size_t n = std::min(sizeof f.descriptor - f.have, size);
            std::memcpy(f.descriptor + f.have, data, n);
            f.have += n;
            data += n;
            size -= n;
            if (f.have < sizeof f.descriptor) continue;
            uint32_t length, channel;
            std::memcpy(&length, f.descriptor, 4);
            std::memcpy(&channel, f.descriptor + 4, 4);
            f.command = ntohl(channel) == 0xffffffffu;
            if (fromClient && !f.command && ntohl(length) > 0) {
                ++blocks_;
                Note(Event::Block);
            }
            f.skip = ntohl(length);
            f.headHave = 0;
            f.have = 0;
        }
    }

    // Passes what one side has on to the other; false when either is gone.
    bool Pass(Pair& p, int from, int to) {
        uint8_t buffer[16384];
        ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        if (from == p.client)
            Count(p.up, buffer, static_cast<size_t>(n), true);
        else
            Count(p.down, buffer, static_cast<size_t>(n), false);
        for (ssize_t sent = 0; sent < n;) {
            ssize_t m = ::send(to, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
            if (m <= 0) return false;
            sent += m;
        }
        return true;
    }

    void Run() {
        std::vector<Pair> pairs;
        for (;;) {
            std::vector<pollfd> fds{{stop_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
            for (auto& p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[0].revents) break;
            if (fds[1].revents & POLLIN) {
                int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un at = Address(server_);
                if (client >= 0 && server >= 0 &&
                    ::connect(server, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
                    pairs.push_back(Pair{client, server});
                } else {
                    if (client >= 0) ::close(client);
                    if (server >= 0) ::close(server);
                }
            }
            std::vector<Pair> open;
            for (size_t i = 0; i < pairs.size(); ++i) {
                Pair& p = pairs[i];
                bool ok = true;
                if (fds[2 + 2 * i].revents) ok = Pass(p, p.client, p.server);
                if (ok && fds[3 + 2 * i].revents) ok = Pass(p, p.server, p.client);
                if (ok) {
                    open.push_back(p);
                } else {
                    ::close(p.client);
                    ::close(p.server);
                }
            }
            pairs.swap(open);
        }
        for (auto& p : pairs) {
            ::close(p.client);
            ::close(p.server);
        }
    }

    std::string path_, server_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    std::atomic<long> blocks_{0};
    mutable std::mutex lock_;
    std::vector<Event> events_;  // under lock_
    std::thread thread_;
};
