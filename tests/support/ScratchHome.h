// A private home for one test: HOME, XDG_CONFIG_HOME and XDG_STATE_HOME point into a fresh temporary folder.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Copies are deleted because the destructor restores the environment and removes the folder; two
// copies would do both twice.
class ScratchHome {
public:
    ScratchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hisomori-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
            const char* old = std::getenv(name);
            // An unset variable is saved as nullopt, so the destructor unsets it rather than
            // leaving it set to an empty string.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        std::filesystem::create_directories(Home());
        // Only the home and config folders are made here; XDG_STATE_HOME points at root/state,
        // which this class does not create.
        std::filesystem::create_directories(Config());
        ::setenv("HOME", Home().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root_ + "/state").c_str(), 1);
    }
    ~ScratchHome() {
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::error_code ignored;
        // Each entry loses the immutable flag and gets mode 0700 before removal, so a folder a
        // test locked or closed does not stop remove_all; errors are ignored.
        for (auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
            // Symlinks are skipped so that a link's target, which may lie outside the root, is
            // never changed.
            if (entry.is_symlink()) continue;
            SetImmutable(entry.path().string(), false);
            ::chmod(entry.path().c_str(), 0700);
        }
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    const std::string& Root() const { return root_; }
    std::string Home() const { return root_ + "/home"; }
    std::string Config() const { return root_ + "/config"; }
    std::string TemporaryItems() const { return Config() + "/.hisomori-temporary-items"; }

    static void Write(const std::string& path, const std::string& bytes) {
        // Truncates any existing file and writes the bytes as they are.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // A file that cannot be opened gives nullopt, so a missing file stays distinct from an empty
    // one.
    static std::optional<std::string> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static ino_t Inode(const std::string& path) {
        struct stat st {};
        // lstat gives the inode of a link itself; 0 when the path does not exist.
        return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    // The names in a folder, sorted; empty when the folder is missing.
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ignored;
        for (auto& entry : std::filesystem::directory_iterator(folder, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool RunningAsRoot() { return ::geteuid() == 0; }
    // Keeps even root from adding to a folder; false where the file system or the user cannot.
    static bool SetImmutable(const std::string& path, bool on) {
        // O_NOFOLLOW makes the open of a symlink fail, so the call returns false for it instead of
        // changing its target.
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // The flags are set only when they differ, so a path already in the wanted state returns
        // true without a second ioctl.
        if (done && ((flags & FS_IMMUTABLE_FL) != 0) != on) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

private:
    std::string root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
