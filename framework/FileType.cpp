// File-type registrations.
#include "framework/FileType.h"

#include <algorithm>

namespace fw {
namespace {
// Holds raw pointers; each FileType removes its own pointer on destruction through Withdraw, so
// none is left dangling.
std::vector<const FileType*>& registry() {
    static std::vector<const FileType*> r;
    return r;
}
}  // namespace

FileType::~FileType() {
    Withdraw();
}

// Each setter calls this, so a changed record leaves the list and comes back with its new values
// only at the next ToString.
void FileType::Withdraw() {
    if (!registered_) return;
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    registered_ = false;
}

void FileType::Name(const std::string& v) {
    Withdraw();
    name_ = v;
}
void FileType::Extensions(const std::string& v) {
    Withdraw();
    extensions_ = v;
}
void FileType::MacType(const std::string& v) {
    Withdraw();
    macType_ = v;
}
void FileType::MacCreator(const std::string& v) {
    Withdraw();
    macCreator_ = v;
}

// registered_ keeps a second call from adding the same pointer twice.
std::string FileType::ToString() {
    if (!registered_) {
        registry().push_back(this);
        registered_ = true;
    }
    return name_;
}

// Names are read at call time through the stored pointers, in registration order.
std::vector<std::string> FileType::Registered() {
    std::vector<std::string> names;
    for (const FileType* t : registry()) names.push_back(t->Name());
    return names;
}

}  // namespace fw
