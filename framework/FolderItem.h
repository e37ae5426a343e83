// A file or folder named by its path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Ref.h"

namespace fw {

class Picture;
class Sound;

class FolderItem : public std::enable_shared_from_this<FolderItem> {
public:
    explicit FolderItem(std::string path);

    const std::string& NativePath() const { return path_; }
    // The item of that name inside this folder; nil for a name that is not one plain name
    // (empty, ".", "..", or holding a slash), so a name can never lead out of the folder.
    Ref<FolderItem> Child(const std::string& name) const;
    Ref<FolderItem> Parent() const;
    // The items in this folder, in no particular order; none for anything but a folder that can be read.
    std::vector<Ref<FolderItem>> Children() const;
    bool Exists() const;
    bool Directory() const;
    std::string Name() const;
    // The size in bytes of a plain file; 0 for anything else.
    int64_t Length() const;
    // The permission bits (read, write and execute for owner, group and others) of a plain file; -1 for
    // anything else. Setting them on anything but a plain file (a link included) does nothing; false when
    // they could not be set.
    int32_t Permissions() const;
    bool Permissions(int32_t bits);

    // The picture or sound in this file; nil when there is none. A picture is read only from a plain file,
    // without blocking; why, when given, receives the reason it could not be had.
    Ref<Picture> OpenAsPicture(std::string* why = nullptr) const;
    Ref<Sound> OpenAsSound() const;

    // Removes the file, or the folder when it is empty (a link itself, never what it points to). False when
    // it could not; nothing is thrown.
    bool Delete() const;
    // Moves this item to the destination's folder and name in one rename: a file already there is replaced
    // in the same step, so the destination's name never goes missing, and a move that fails leaves both as
    // they were. Both must lie on one file system. Afterwards this item names the new place. False when it
    // could not, and then why, when given, receives the system's reason; nothing is thrown.
    bool MoveFileTo(const Ref<FolderItem>& destination, std::string* why = nullptr);

    // The four-character Mac file type and creator of a plain file; "" for a folder, a link, a missing item
    // or a file that has none. They travel with the file's content: a rename or an exchange carries them.
    // Kept in the extended attributes user.hisomori.type and user.hisomori.creator; where the file system
    // refuses those, in a record per file (device and inode, checked against the file's modification time
    // and size) in the private folder $XDG_STATE_HOME/hisomori/file-codes, so a file that we typed is still
    // known as ours and a file changed behind our back is not. Setting a code on anything but a plain file
    // does nothing; a code that cannot be kept either way (a full file system, a quota, a refusal) throws
    // IOException naming the file and the reason.
    std::string MacType() const;
    void MacType(const std::string& code);
    std::string MacCreator() const;
    void MacCreator(const std::string& code);

    // The temporary-items folder for this item: ".hisomori-temporary-items" beside it, made on demand with
    // mode 0700, owned by the user and on the same file system as this item's folder. Nil when none can be
    // had (a folder that is missing or read-only, something else under that name), and then why, when
    // given, receives the reason.
    Ref<FolderItem> TemporaryFolder(std::string* why = nullptr) const;
    // The volume of the item's folder (from its device number, folded into 16 bits) and the folder's ID (its
    // inode number as a signed 32-bit number); 0 when the folder is missing. Handing them out lets
    // FSpExchangeFiles find the folder again.
    int32_t MacVRefNum() const;
    int32_t MacDirID() const;

    // The application's resources folder; nil when it is missing.
    static Ref<FolderItem> ResourcesFolder();

    // Tests: behave as if every file system refused extended attributes (ENOTSUP).
    static void SetExtendedAttributesRefused(bool refused);

private:
    std::string path_;
};

}  // namespace fw
