// The shadow file's choice, and its exchange with or move over the base file.
#include "components/ShadowFiler.h"

#include "framework/Encodings.h"
#include "framework/FSpExchangeFiles.h"
#include "framework/Text.h"

namespace {

constexpr int32_t kStemBytes = 25;
constexpr int32_t kLastCandidate = 900001;
constexpr int32_t kSpecBytes = 70;
constexpr int32_t kSpecNameBytes = 63;
// Private while it is written; it takes the base file's permissions when it goes into place.
constexpr int32_t kShadowPermissions = 0600;

}  // namespace

ShadowFiler::ShadowFiler(const fw::Ref<fw::FolderItem>& baseFile) {
    if (baseFile->Directory()) {
        ItsBaseFile = nullptr;
        ItsShadowFile = nullptr;
        IsShadowAvail = false;
        ItsStatus = kBaseIsFolder;
    } else {
        ItsBaseFile = baseFile;
        auto temporaryFolder = ItsBaseFile->TemporaryFolder();
        if (!temporaryFolder) {
            ItsShadowFile = nullptr;
            IsShadowAvail = false;
            ItsStatus = kNoTemporaryFolder;
        } else {
            std::string stem = ItsBaseFile->Name();
            while (fw::LenB(stem) > kStemBytes) stem = fw::Left(stem, fw::Len(stem) - 1);
            // The shadow is claimed by creating it, only while its name is free: another process saving
            // the same file at the same moment then goes on to the next name instead of sharing this one.
            bool claimed = false;
            for (int32_t n = 1; n <= kLastCandidate && !claimed; ++n) {
                ItsShadowFile = temporaryFolder->Child(stem + fw::Format(n, "000000"));
                claimed = !ItsShadowFile->Exists() && ItsShadowFile->CreateNewFile(kShadowPermissions);
            }
            if (!claimed) {
                ItsShadowFile = nullptr;
                IsShadowAvail = false;
                ItsStatus = kNoFreeShadowName;
            } else {
                IsShadowAvail = true;
                ItsStatus = kShadowReady;
            }
        }
    }
    if (IsShadowAvail) {
        TheFSSP1 = fw::New<fw::MemoryBlock>(kSpecBytes);
        TheFSSP2 = fw::New<fw::MemoryBlock>(kSpecBytes);
        if (TheFSSP1.IsNil() || TheFSSP2.IsNil()) {
            IsFsspAvail = false;
            ItsStatus = kShadowWithoutSpecs;
        } else {
            IsFsspAvail = true;
        }
    } else {
        IsFsspAvail = false;
    }
}

std::string ShadowFiler::VersionInfo() const {
    return "2011-11-25,1";
}

fw::Ref<fw::FolderItem> ShadowFiler::RefShadowFile() const {
    return IsShadowAvail ? ItsShadowFile : ItsBaseFile;
}

bool ShadowFiler::RefShadowAvail() const {
    return IsShadowAvail;
}

void ShadowFiler::CleanUp() {
    // A shadow still as empty as it was claimed was never written, and must not empty the base.
    if (IsShadowAvail && ItsShadowFile->Exists() && ItsShadowFile->Length() == 0) {
        ItsShadowFile->Delete();
    } else if (IsShadowAvail && ItsShadowFile->Exists()) {
        int32_t basePermissions = ItsBaseFile->Permissions();
        if (basePermissions >= 0) ItsShadowFile->Permissions(basePermissions);
        // Where the exchange cannot be had the shadow is renamed over the base in one step, so there is never
        // a moment without a base file, and a move that fails leaves the old base in place.
        if (ItsBaseFile->Exists() && IsFsspAvail && TbExchangeFiles(ItsBaseFile, ItsShadowFile)) {
            ItsShadowFile->Delete();
        } else {
            ItsShadowFile->MoveFileTo(ItsBaseFile);
        }
    }
    ItsBaseFile = nullptr;
    ItsShadowFile = nullptr;
    IsShadowAvail = false;
    ItsStatus = kCleanedUp;
}

void ShadowFiler::FillSpec(fw::MemoryBlock& spec, const fw::FolderItem& file) {
    spec.Int16Value(0, static_cast<int16_t>(file.MacVRefNum()));
    spec.Int32Value(2, file.MacDirID());
    std::string name =
        fw::LeftB(fw::ConvertEncoding(file.Name(), fw::Encodings::MacJapanese()), kSpecNameBytes);
    spec.Byte(6, static_cast<uint8_t>(fw::LenB(name)));
    spec.StringValue(7, fw::LenB(name), name);
}

bool ShadowFiler::TbExchangeFiles(const fw::Ref<fw::FolderItem>& firstFile,
                                  const fw::Ref<fw::FolderItem>& secondFile) {
    FillSpec(*TheFSSP1, *firstFile);
    FillSpec(*TheFSSP2, *secondFile);
    return fw::FSpExchangeFiles(TheFSSP1, TheFSSP2) == 0;
}

void ShadowFiler::Abort() {
    if (IsShadowAvail && ItsShadowFile->Exists()) ItsShadowFile->Delete();
    ItsBaseFile = nullptr;
    ItsShadowFile = nullptr;
    IsShadowAvail = false;
    ItsStatus = kAborted;
}

int32_t ShadowFiler::RefStatus() const {
    return ItsStatus;
}
