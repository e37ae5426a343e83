// The settings string, its parts, and its preferences file ("00" and the string) found by name, type and
// creator.
#include "components/ApplPreferences.h"

#include <cstdio>
#include <string>

#include "components/ShadowFiler.h"
#include "framework/IOException.h"
#include "framework/SpecialFolder.h"
#include "framework/Text.h"
#include "framework/TextInputStream.h"
#include "framework/TextOutputStream.h"

namespace {

// The file's first two bytes. A file that does not start with them reads as empty settings.
constexpr const char* kFormatTag = "00";
constexpr const char* kFileType = "PREF";
// A preferences file larger than this is taken as damaged and not read.
constexpr int32_t kLargestFile = 64 * 1024;

// The two-digit hexadecimal number of the pair; digits stop at the first byte that is not one.
int HexPair(const std::string& pair) {
    // The digits may be upper or lower case. For example, "1F" gives 1 * 16 + 15 = 31, "G0" gives
    // 0, and "A" alone gives 10.
    int value = 0;
    for (char c : pair) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

ApplPreferences::ApplPreferences(std::string fileName, std::string creator)
    : FileName(std::move(fileName)), FileCreator(std::move(creator)), ItsData(""), SavedData("") {}

void ApplPreferences::Save() {
    // A write happens when the string differs from SavedData (StrComp mode 0) or when SaveMode is
    // above zero.
    if (fw::StrComp(ItsData, SavedData, 0) != 0 || SaveMode > 0) {
        MacSave();
        return;
    }
    // Nothing to write, but the shadows that killed saves left must not outlive every run that changes
    // nothing. Only housekeeping: where the folder cannot be had, the start has said so already.
    try {
        // MacFileMake(true) names the file a save would use, whether or not it exists yet.
        ShadowFiler::RemoveLeftoversOf(MacFileMake(true));
    } catch (const fw::IOException&) {
    }
}

void ApplPreferences::Restore() {
    ItsData = "";
    MacRestore();
    // SavedData takes what was read, so a later Save writes only once the string has changed or
    // SaveMode asks for it.
    SavedData = ItsData;
}

void ApplPreferences::MacRestore() {
    auto file = MacFileMake(false);
    if (!file) {
        ItsData = "";
        return;
    }
    auto stream = fw::TextInputStream::Open(file);
    if (!stream) {
        ItsData = "";
        return;
    }
    // Settings take a few bytes; whatever lies past the cap is never read.
    ItsData = stream->Read(kLargestFile + 1);
    stream->Close();
    if (fw::LenB(ItsData) > kLargestFile) {
        ItsData = "";
        throw fw::IOException("cannot read " + file->NativePath() + ": it holds more than " +
                              std::to_string(kLargestFile) + " bytes, far more than settings ever take");
    }
    // The tag plus at least one byte is needed. For example, "00AB" leaves "AB" (MidB counts from
    // 1), while "01AB" and "00" both leave the string empty.
    if (fw::LenB(ItsData) < 3) {
        ItsData = "";
    } else if (fw::LeftB(ItsData, 2) == kFormatTag) {
        ItsData = fw::MidB(ItsData, 3);
    } else {
        ItsData = "";
    }
}

void ApplPreferences::MacSave() {
    auto file = MacFileMake(true);
    if (!file) return;
    auto filer = fw::New<ShadowFiler>(file);
    // The content goes to the shadow when the filer offers one, and otherwise to the preferences
    // file itself.
    auto target = filer->RefShadowFile();
    bool throughShadow = filer->RefShadowAvail();
    try {
        // Without a shadow the file is written over where it is, never emptied first.
        auto stream =
            throughShadow ? fw::TextOutputStream::Create(target) : fw::TextOutputStream::Overwrite(target);
        if (!stream) return;
        stream->Write(kFormatTag);
        stream->Write(ItsData);
        stream->Close();
        // Creator and type are set on the written file so that MacFileMake picks this same file on
        // the next run.
        target->MacCreator(FileCreator);
        target->MacType(kFileType);
        filer->CleanUp();
    } catch (...) {
        // No half-written shadow stays behind a save that failed.
        filer->Abort();
        throw;
    }
    // A non-empty fallback reason costs one line on stderr naming the path and how the save went.
    // The save itself has succeeded.
    std::string why = filer->RefFallbackReason();
    if (!why.empty()) {
        std::fprintf(stderr, "hisomori: the settings were saved %s %s, as %s\n",
                     throughShadow ? "through a shadow file beside" : "by writing over",
                     file->NativePath().c_str(), why.c_str());
        std::fflush(stderr);
    }
}

void ApplPreferences::SetData(const std::string& data) {
    ItsData = data;
}

std::string ApplPreferences::GetData() const {
    return ItsData;
}

// It tries FileName, then FileName_1, FileName_2 and so on. An existing file with another creator
// or type is skipped, never reused. For example, if "Prefs" belongs to another creator and
// "Prefs_1" does not exist, create gives Prefs_1 and no create gives nullptr.
fw::Ref<fw::FolderItem> ApplPreferences::MacFileMake(bool create) {
    std::string why;
    auto folder = fw::SpecialFolder::Preferences(&why);
    if (!folder) throw fw::IOException(why);
    for (int64_t n = 0;; ++n) {
        std::string name = n == 0 ? FileName : FileName + "_" + fw::Str(n);
        auto item = folder->Child(name);
        if (item->Exists()) {
            if (item->MacCreator() == FileCreator && item->MacType() == kFileType) return item;
            continue;
        }
        return create ? item : nullptr;
    }
}

std::string ApplPreferences::VersionInfo() const {
    return "2011-12-04,1";
}

fw::Ref<fw::FolderItem> ApplPreferences::WinFileMake(bool) {
    return nullptr;
}

void ApplPreferences::WinSave() {}

void ApplPreferences::WinRestore() {}

std::string ApplPreferences::GetPartData(int32_t position, int32_t length) const {
    return fw::MidB(ItsData, position, length);
}

void ApplPreferences::SetPartData(const std::string& value, int32_t position) {
    // Positions count from 1, and a part is written only inside the current string, never past its
    // end. With "ABCDE", "xy" at 4 gives 3 + 2 = 5, which is within 5, so the result is "ABCxy".
    // The same value at 5 needs 6 bytes and changes nothing.
    if ((position - 1) + fw::LenB(value) <= fw::LenB(ItsData)) {
        ItsData = fw::LeftB(ItsData, position - 1) + value + fw::MidB(ItsData, position + fw::LenB(value));
    }
}

bool ApplPreferences::DefaultData(const std::string& defaultData) {
    if (fw::LenB(ItsData) < fw::LenB(defaultData)) {
        // The default's bytes beyond the current length are appended. For example, "12" with
        // default "1000" becomes "1200" and returns true. A string as long as the default stays as
        // it is.
        ItsData = ItsData + fw::MidB(defaultData, fw::LenB(ItsData) + 1);
        return true;
    }
    return false;
}

void ApplPreferences::SetPartInteger(int32_t value, int32_t position, int32_t length) {
    // The value is padded to ten digits, then the rightmost length bytes are kept. For example, 42
    // with length 3 gives "042", and 1234 with length 2 gives "34".
    SetPartData(fw::RightB(fw::Format(value, "0000000000"), length), position);
}

int32_t ApplPreferences::GetPartInteger(int32_t position, int32_t length) const {
    return static_cast<int32_t>(fw::Val(GetPartData(position, length)));
}

void ApplPreferences::SetPartBoolean(bool value, int32_t position) {
    SetPartData(value ? "1" : "0", position);
}

bool ApplPreferences::GetPartBoolean(int32_t position) const {
    // Any byte other than "0" reads as true.
    return GetPartData(position, 1) != "0";
}

std::string ApplPreferences::GetTailData(int32_t position) const {
    return fw::MidB(ItsData, position);
}

void ApplPreferences::SetTailData(const std::string& value, int32_t position) {
    // Everything from position onward is replaced. Position may be at most one past the end, which
    // appends.
    if (position - 1 <= fw::LenB(ItsData)) ItsData = fw::LeftB(ItsData, position - 1) + value;
}

fw::Color ApplPreferences::GetPartColor(int32_t position) const {
    std::string part = GetPartData(position, 6);
    // A part cut short by the end of the string reads as black.
    if (fw::LenB(part) < 6) return fw::RGB(0, 0, 0);
    return fw::RGB(HexPair(fw::MidB(part, 1, 2)), HexPair(fw::MidB(part, 3, 2)),
                   HexPair(fw::MidB(part, 5, 2)));
}

void ApplPreferences::SetPartColor(fw::Color value, int32_t position) {
    uint32_t v = value.Value();
    // Hex gives no leading zero, so "00" is prefixed and the last two bytes kept. For example, 5
    // gives "005", which becomes "05".
    std::string red = fw::RightB("00" + fw::Hex((v >> 16) & 0xFF), 2);
    std::string green = fw::RightB("00" + fw::Hex((v >> 8) & 0xFF), 2);
    std::string blue = fw::RightB("00" + fw::Hex(v & 0xFF), 2);
    SetPartData(red + green + blue, position);
}

void ApplPreferences::SetSaveMode(int32_t mode) {
    SaveMode = mode;
}
