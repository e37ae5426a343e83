// A registration record of a file type; converting it to text registers it, destroying it withdraws it.
#pragma once

#include <string>
#include <vector>

namespace fw {

class FileType {
public:
    FileType() = default;
    ~FileType();
    FileType(const FileType&) = delete;
    FileType& operator=(const FileType&) = delete;

    const std::string& Name() const { return name_; }
    void Name(const std::string& v);
    const std::string& Extensions() const { return extensions_; }
    void Extensions(const std::string& v);
    const std::string& MacType() const { return macType_; }
    void MacType(const std::string& v);
    const std::string& MacCreator() const { return macCreator_; }
    void MacCreator(const std::string& v);

    // Registers the type when it is not registered yet and returns its name.
    std::string ToString();
    bool IsRegistered() const { return registered_; }
    // The names of the registered types (tests and diagnostics).
    static std::vector<std::string> Registered();

private:
    void Withdraw();
    std::string name_, extensions_, macType_, macCreator_;
    bool registered_ = false;
};

}  // namespace fw
