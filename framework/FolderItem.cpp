// Files and folders by path, with the Mac file codes and volume numbers that the system expects.
#include "framework/FolderItem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "framework/FileSpecRegistry.h"
#include "framework/IOException.h"
#include "framework/Picture.h"
#include "framework/Platform.h"
#include "framework/Sound.h"
#include "framework/UserFolders.h"

namespace fw {
namespace {

// Selects which of the two codes ReadCode and WriteCode handle.
enum class Code { Type, Creator };

const char* AttributeName(Code code) {
    return code == Code::Type ? "user.hisomori.type" : "user.hisomori.creator";
}
constexpr const char* kTemporaryFolderName = ".hisomori-temporary-items";

// Set by SetExtendedAttributesRefused; while true, ReadCode and WriteCode skip the attribute calls
// and take the ENOTSUP path to the records.
std::atomic<bool> attributesRefused{false};

// lstat, so a symbolic link is never taken for the file it points to; st keeps the device, inode,
// modification time and size that the records are keyed and stamped by.
bool IsPlainFile(const std::string& path, struct stat* st) {
    return ::lstat(path.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

// The fallback for file systems without extended attributes: one small record per file.
class CodeRecord {
public:
    std::string type, creator;

    static std::string Folder() {
        const char* state = std::getenv("XDG_STATE_HOME");
        // XDG_STATE_HOME counts only when it is an absolute path; otherwise the home folder is
        // used, and with no home the folder is "" and Write refuses.
        if (state && state[0] == '/') return std::string(state) + "/hisomori/file-codes";
        std::string home = HomeFolder();
        return home.empty() ? std::string() : home + "/.local/state/hisomori/file-codes";
    }
    static std::string PathFor(const struct stat& st) {
        // One record per file, named by device and inode, e.g. device 2049 and inode 131074 give
        // ".../2049-131074".
        return Folder() + "/" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
    }
    static std::string Stamp(const struct stat& st) {
        // A change of content, size or modification time, or a new file reusing the inode, gives a
        // different stamp, so Read treats the old record as absent.
        return std::to_string(st.st_mtim.tv_sec) + " " + std::to_string(st.st_mtim.tv_nsec) + " " +
               std::to_string(st.st_size);
    }

    // The record of this file, empty when there is none or it belongs to an earlier file or content.
    static CodeRecord Read(const struct stat& st) {
        CodeRecord r;
        std::ifstream in(PathFor(st));
        std::string stampLine, typeLine, creatorLine;
        // A missing record file and a stale stamp both give an empty record, with both codes "".
        if (!std::getline(in, stampLine) || stampLine != Stamp(st)) return r;
        std::getline(in, typeLine);
        std::getline(in, creatorLine);
        r.type = Unhex(typeLine);
        r.creator = Unhex(creatorLine);
        return r;
    }

    // "" when written, else why not.
    std::string Write(const struct stat& st) const {
        if (Folder().empty()) return "no home folder to keep the file codes in";
        std::string why;
        if (!MakeFolders(Folder(), &why)) return why;
        std::string path = PathFor(st);
        // The record is written under a ".new" name and renamed over the old one, so a reader sees
        // either the old record or the whole new one.
        std::string temporary = path + ".new";
        {
            std::ofstream out(temporary, std::ios::trunc);
            out << Stamp(st) << "\n" << ToHex(type) << "\n" << ToHex(creator) << "\n";
            // Flushing before the check makes a failed write show in the stream state while the
            // temporary file can still be removed.
            out.flush();
            if (!out) {
                int e = errno;
                ::unlink(temporary.c_str());
                return "cannot write " + temporary + ": " + std::strerror(e);
            }
        }
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            int e = errno;
            ::unlink(temporary.c_str());
            return "cannot write " + path + ": " + std::strerror(e);
        }
        return {};
    }

    // Failure is ignored: most files never had a record.
    static void Remove(const struct stat& st) { ::unlink(PathFor(st).c_str()); }

private:
    // Two lowercase hex digits per byte, e.g. 'A' (0x41) becomes "41", so any byte, a newline
    // included, stays on its one line.
    static std::string ToHex(const std::string& s) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : s) {
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
        return out;
    }
    static std::string Unhex(const std::string& s) {
        std::string out;
        // Reads whole pairs only, so an odd trailing digit is dropped; a pair that does not parse
        // as hex makes the whole code "".
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            char* end = nullptr;
            std::string pair = s.substr(i, 2);
            long v = std::strtol(pair.c_str(), &end, 16);
            if (end != pair.c_str() + 2) return {};
            out.push_back(static_cast<char>(v));
        }
        return out;
    }
};

std::string ReadCode(const std::string& path, Code code) {
    struct stat st {};
    if (!IsPlainFile(path, &st)) return {};
    char buffer[64];
    ssize_t n = -1;
    // Preset so that, when attributes are refused and no call is made, the ENOTSUP test below
    // sends the read to the records.
    errno = ENOTSUP;
    // The buffer takes 64 bytes; a longer attribute fails with ERANGE, which is not ENOTSUP, so it
    // reads as "".
    if (!attributesRefused) n = ::lgetxattr(path.c_str(), AttributeName(code), buffer, sizeof buffer);
    if (n >= 0) return std::string(buffer, static_cast<size_t>(n));
    // Any failure other than ENOTSUP, a file that simply has no such attribute included, gives ""
    // without consulting the records.
    if (errno != ENOTSUP) return {};
    CodeRecord r = CodeRecord::Read(st);
    return code == Code::Type ? r.type : r.creator;
}

void WriteCode(const std::string& path, Code code, const std::string& text) {
    struct stat st {};
    if (!IsPlainFile(path, &st)) return;
    // At most four bytes are kept: "ABCDE" is stored as "ABCD"; a shorter code is stored as given.
    std::string value = text.substr(0, 4);
    const char* what = code == Code::Type ? "type" : "creator";
    errno = ENOTSUP;
    if (!attributesRefused &&
        ::lsetxattr(path.c_str(), AttributeName(code), value.data(), value.size(), 0) == 0)
        return;
    // Only a file system without extended attributes goes to the records; a full one, a quota or a refusal
    // must not pass for a file that has its codes.
    if (errno != ENOTSUP)
        throw IOException("cannot set the file " + std::string(what) + " of " + path + ": " +
                          std::strerror(errno));
    // Both codes share one record, so it is read first and only the code being set is replaced;
    // setting the type keeps a recorded creator.
    CodeRecord r = CodeRecord::Read(st);
    (code == Code::Type ? r.type : r.creator) = value;
    std::string why = r.Write(st);
    if (!why.empty())
        throw IOException("cannot set the file " + std::string(what) + " of " + path + ": " + why);
}

}  // namespace

// Trailing slashes are dropped, "/a/b//" becoming "/a/b", but the size test keeps the root "/"
// (and turns "//" into "/").
FolderItem::FolderItem(std::string path) : path_(std::move(path)) {
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
}

Ref<FolderItem> FolderItem::Child(const std::string& name) const {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return nullptr;
    // The root is joined without a doubled slash: "/" and "etc" give "/etc".
    return New<FolderItem>(path_ == "/" ? "/" + name : path_ + "/" + name);
}

Ref<FolderItem> FolderItem::Parent() const {
    // "/a/b" gives "/a", "/a" gives "/" (slash at 0), and "/" or a path with no slash gives nil.
    auto slash = path_.rfind('/');
    if (slash == std::string::npos || path_ == "/") return nullptr;
    return New<FolderItem>(slash == 0 ? "/" : path_.substr(0, slash));
}

std::vector<Ref<FolderItem>> FolderItem::Children() const {
    std::vector<Ref<FolderItem>> items;
    DIR* dir = ::opendir(path_.c_str());
    if (!dir) return items;
    while (const dirent* entry = ::readdir(dir)) {
        // readdir also returns "." and "..", which Child rejects, so they never appear among the
        // children.
        if (auto child = Child(entry->d_name)) items.push_back(child);
    }
    ::closedir(dir);
    return items;
}

bool FolderItem::Exists() const {
    struct stat st {};
    // lstat, so a dangling symbolic link counts as existing, while Directory's stat follows links
    // and counts a link to a folder as a folder.
    return ::lstat(path_.c_str(), &st) == 0;
}

bool FolderItem::Directory() const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderItem::Name() const {
    auto slash = path_.rfind('/');
    // The text after the last slash; for "/" that is "".
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

int64_t FolderItem::Length() const {
    struct stat st {};
    return IsPlainFile(path_, &st) ? static_cast<int64_t>(st.st_size) : 0;
}

int32_t FolderItem::Permissions() const {
    struct stat st {};
    return IsPlainFile(path_, &st) ? static_cast<int32_t>(st.st_mode & 0777) : -1;
}

bool FolderItem::Permissions(int32_t bits) {
    struct stat st {};
    // IsPlainFile's lstat keeps chmod away from links and folders; the mask keeps all bits outside
    // 0777 out of the new mode.
    return IsPlainFile(path_, &st) && ::chmod(path_.c_str(), static_cast<mode_t>(bits & 0777)) == 0;
}

Ref<Picture> FolderItem::OpenAsPicture(std::string* why) const {
    return Picture::Open(path_, why);
}

Ref<Sound> FolderItem::OpenAsSound() const {
    return Sound::Open(path_);
}

bool FolderItem::Delete() const {
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0) return false;
    bool done = S_ISDIR(st.st_mode) ? ::rmdir(path_.c_str()) == 0 : ::unlink(path_.c_str()) == 0;
    // A plain file's record is dropped only once the unlink succeeded, using the device and inode
    // taken before it, so a later file reusing the inode cannot inherit the codes.
    if (done && S_ISREG(st.st_mode)) CodeRecord::Remove(st);
    return done;
}

bool FolderItem::MoveFileTo(const Ref<FolderItem>& destination, std::string* why) {
    auto failed = [why] {
        if (why) *why = std::strerror(errno);
        return false;
    };
    const std::string target = destination->NativePath();
    struct stat replaced {};
    // Whether a plain file already sits at the target is noted before the rename replaces it, so
    // its record can be dropped afterwards.
    bool replacesFile = IsPlainFile(target, &replaced);
    struct stat moved {};
    if (::lstat(path_.c_str(), &moved) != 0) return failed();
    if (::rename(path_.c_str(), target.c_str()) != 0) return failed();
    // When both names are the same inode, the record belongs to the moved file too and is kept.
    if (replacesFile && (replaced.st_ino != moved.st_ino || replaced.st_dev != moved.st_dev))
        CodeRecord::Remove(replaced);
    // The path changes only after a successful rename, so a failed move leaves this item naming
    // its old place.
    path_ = target;
    if (auto folder = Parent()) SyncFolder(folder->NativePath());
    return true;
}

std::string FolderItem::MacType() const {
    return ReadCode(path_, Code::Type);
}

void FolderItem::MacType(const std::string& code) {
    WriteCode(path_, Code::Type, code);
}

std::string FolderItem::MacCreator() const {
    return ReadCode(path_, Code::Creator);
}

void FolderItem::MacCreator(const std::string& code) {
    WriteCode(path_, Code::Creator, code);
}

Ref<FolderItem> FolderItem::TemporaryFolder(std::string* why) const {
    auto unusable = [why](const std::string& reason) -> Ref<FolderItem> {
        if (why) *why = reason;
        return nullptr;
    };
    auto parent = Parent();
    if (!parent) return unusable(path_ + " lies in no folder");
    struct stat folder {};
    // The parent's device is kept to compare with the temporary folder's below.
    if (::stat(parent->NativePath().c_str(), &folder) != 0)
        return unusable(parent->NativePath() + ": " + std::strerror(errno));
    if (!S_ISDIR(folder.st_mode)) return unusable(parent->NativePath() + " is not a folder");
    auto temporary = parent->Child(kTemporaryFolderName);
    const std::string& path = temporary->NativePath();
    // EEXIST is accepted: the name may already be taken, and what holds it is checked next.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return unusable("cannot make " + path + ": " + std::strerror(errno));
    // Whatever already holds the name must be our own private folder on this file system, not a link.
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) return unusable(path + ": " + std::strerror(errno));
    if (S_ISLNK(named.st_mode)) return unusable(path + " is a symbolic link, not a folder");
    if (!S_ISDIR(named.st_mode)) return unusable(path + " is not a folder");
    // O_NOFOLLOW and O_DIRECTORY make the open fail when the name was swapped for a link or a
    // non-folder after the lstat, and the checks below use fstat on this descriptor, so they judge
    // the folder that was opened.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return unusable("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    std::string reason;
    // Ownership is checked before any chmod, so a folder of another user is never changed; any
    // group or other bit set makes the folder 0700.
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))
        reason = path + " is not a folder";
    else if (st.st_uid != ::geteuid())
        reason = path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    else if (st.st_dev != folder.st_dev)
        reason = path + " lies on another file system";
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        reason = "cannot make " + path + " private: " + std::strerror(errno);
    ::close(fd);
    return reason.empty() ? temporary : unusable(reason);
}

int32_t FolderItem::MacVRefNum() const {
    // Both numbers come from the item's parent folder, not from the item itself, and handing one
    // out registers the pair so FileSpecRegistry::Lookup can find the folder again.
    auto parent = Parent();
    struct stat st {};
    // Returns 0 for a root or a missing folder; a registered volume number is always negative, so
    // 0 never collides with one.
    if (!parent || ::stat(parent->NativePath().c_str(), &st) != 0) return 0;
    int16_t vRefNum = FileSpecRegistry::VRefNumOf(st.st_dev);
    FileSpecRegistry::Register(vRefNum, FileSpecRegistry::DirIDOf(st.st_ino), parent->NativePath());
    return vRefNum;
}

int32_t FolderItem::MacDirID() const {
    auto parent = Parent();
    struct stat st {};
    if (!parent || ::stat(parent->NativePath().c_str(), &st) != 0) return 0;
    int32_t dirID = FileSpecRegistry::DirIDOf(st.st_ino);
    FileSpecRegistry::Register(FileSpecRegistry::VRefNumOf(st.st_dev), dirID, parent->NativePath());
    return dirID;
}

Ref<FolderItem> FolderItem::ResourcesFolder() {
    auto folder = New<FolderItem>(Platform::ResourcesPath());
    // Directory follows links, so a link to a folder is accepted; anything else gives nil.
    return folder->Directory() ? folder : nullptr;
}

void FolderItem::SetExtendedAttributesRefused(bool refused) {
    attributesRefused = refused;
}

}  // namespace fw
