// The shadow file's choice, and its exchange with or move over the base file.
#include "components/ShadowFiler.h"

#include <algorithm>
#include <cctype>

#include "framework/Encodings.h"
#include "framework/FSpExchangeFiles.h"
#include "framework/IOException.h"
#include "framework/Text.h"

namespace {

constexpr int32_t kStemBytes = 25;
constexpr int32_t kLastCandidate = 900001;
constexpr size_t kNumberDigits = 6;
constexpr int32_t kSpecBytes = 70;
constexpr int32_t kSpecNameBytes = 63;
// Private while it is written; it takes the base file's permissions when it goes into place.
constexpr int32_t kShadowPermissions = 0600;
// Beside the base, a dot keeps the shadow out of the way of the base file's own name search.
constexpr const char* kBesidePrefix = ".";

}  // namespace

ShadowFiler::ShadowFiler(const fw::Ref<fw::FolderItem>& baseFile) {
    if (baseFile->Directory()) {
        ItsBaseFile = nullptr;
        ItsShadowFile = nullptr;
        IsShadowAvail = false;
        ItsStatus = kBaseIsFolder;
    } else {
        ItsBaseFile = baseFile;
        std::string stem, whyNotTemporary, whyNotBeside;
        bool namesTaken = false;  // in the temporary-items folder
        fw::Ref<fw::FolderItem> temporaryFolder;
        shadowPlaces_ = PlacesOf(ItsBaseFile, temporaryFolder, stem, whyNotTemporary);
        auto folder = ItsBaseFile->Parent();
        RemoveLeftovers(shadowPlaces_);
        if (temporaryFolder) {
            ShadowClaim claim = ClaimShadow(temporaryFolder, stem, whyNotTemporary);
            namesTaken = claim == ShadowClaim::kNamesTaken;
            if (claim == ShadowClaim::kMade) {
                ItsStatus = kShadowReady;
            } else {
                whyNotTemporary = "no shadow file can be made there: " + whyNotTemporary;
            }
        }
        if (!claim_) {
            fallbackReason_ = "the temporary-items folder cannot be used: " + whyNotTemporary;
            if (!folder) whyNotBeside = ItsBaseFile->NativePath() + " lies in no folder";
            if (folder && ClaimShadow(folder, kBesidePrefix + stem, whyNotBeside) == ShadowClaim::kMade) {
                ItsStatus = kShadowBesideBase;
            } else {
                fallbackReason_ += "; nor can a shadow file beside it: " + whyNotBeside;
                ItsShadowFile = nullptr;
                ItsStatus = namesTaken ? kNoFreeShadowName : kNoTemporaryFolder;
            }
        }
        IsShadowAvail = claim_ != nullptr;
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

ShadowFiler::ShadowPlaces ShadowFiler::PlacesOf(const fw::Ref<fw::FolderItem>& baseFile,
                                                fw::Ref<fw::FolderItem>& temporary, std::string& stem,
                                                std::string& why) {
    stem = baseFile->Name();
    while (fw::LenB(stem) > kStemBytes) stem = fw::Left(stem, fw::Len(stem) - 1);
    temporary = baseFile->TemporaryFolder(&why);
    ShadowPlaces places;
    if (auto folder = baseFile->Parent()) places.emplace_back(folder, kBesidePrefix + stem);
    if (temporary) places.emplace_back(temporary, stem);
    return places;
}

void ShadowFiler::RemoveLeftoversOf(const fw::Ref<fw::FolderItem>& baseFile) {
    if (!baseFile || baseFile->Directory()) return;
    fw::Ref<fw::FolderItem> temporary;
    std::string stem, why;
    RemoveLeftovers(PlacesOf(baseFile, temporary, stem, why));
}

void ShadowFiler::RemoveLeftovers(const ShadowPlaces& places) {
    for (const auto& [folder, prefix] : places) {
        for (const auto& item : folder->Children()) {
            std::string name = item->Name();
            if (name.size() != prefix.size() + kNumberDigits || name.compare(0, prefix.size(), prefix) != 0)
                continue;
            if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                             [](unsigned char c) { return std::isdigit(c); }))
                continue;
            fw::FileClaim::RemoveAbandoned(item);
        }
    }
}

ShadowFiler::ShadowClaim ShadowFiler::ClaimShadow(const fw::Ref<fw::FolderItem>& folder,
                                                  const std::string& prefix, std::string& why) {
    // The shadow is claimed by creating it, only while its name is free: another process saving the same
    // file at the same moment then goes on to the next name instead of sharing this one.
    try {
        for (int32_t n = 1; n <= kLastCandidate; ++n) {
            ItsShadowFile = folder->Child(prefix + fw::Format(n, "000000"));
            if (ItsShadowFile->Exists()) continue;
            claim_ = fw::FileClaim::Create(ItsShadowFile, kShadowPermissions);
            if (claim_) return ShadowClaim::kMade;
        }
        why = "every shadow name in " + folder->NativePath() + " is taken";
        ItsShadowFile = nullptr;
        return ShadowClaim::kNamesTaken;
    } catch (const fw::IOException& e) {
        why = e.what();
        ItsShadowFile = nullptr;
        return ShadowClaim::kFailed;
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

std::string ShadowFiler::RefFallbackReason() const {
    return fallbackReason_;
}

void ShadowFiler::CleanUp() {
    std::string failure;
    // A shadow still as empty as it was claimed was never written, and must not empty the base.
    if (IsShadowAvail && ItsShadowFile->Exists() && ItsShadowFile->Length() == 0) {
        ItsShadowFile->Delete();
    } else if (IsShadowAvail && ItsShadowFile->Exists()) {
        int32_t basePermissions = ItsBaseFile->Permissions();
        if (basePermissions >= 0) ItsShadowFile->Permissions(basePermissions);
        // Where the exchange cannot be had the shadow is renamed over the base in one step, so there is never
        // a moment without a base file, and a move that fails leaves the old base in place.
        std::string why;
        if (ItsBaseFile->Exists() && IsFsspAvail && TbExchangeFiles(ItsBaseFile, ItsShadowFile)) {
            // The shadow's name now holds the old content. A saver that put it in place an instant before may
            // still hold it; then the clearing after that saver's own save removes it.
            fw::FileClaim::RemoveAbandoned(ItsShadowFile);
        } else if (!ItsShadowFile->MoveFileTo(ItsBaseFile, &why)) {
            failure = "cannot put the new content in the place of " + ItsBaseFile->NativePath() + " (from " +
                      ItsShadowFile->NativePath() + "): " + why;
            ItsShadowFile->Delete();
        }
    }
    Spend(kCleanedUp);
    if (!failure.empty()) throw fw::IOException(failure);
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
    Spend(kAborted);
}

void ShadowFiler::Spend(int32_t status) {
    ItsBaseFile = nullptr;
    ItsShadowFile = nullptr;
    IsShadowAvail = false;
    ItsStatus = status;
    // Only now, with the shadow's name gone or in the base's place, may others take the file as left behind.
    if (claim_) {
        claim_ = nullptr;
        // Another save's exchange may have handed this save's content, still held a moment ago, to that
        // save's shadow name, where it now lies abandoned.
        RemoveLeftovers(shadowPlaces_);
    }
    shadowPlaces_.clear();
}

int32_t ShadowFiler::RefStatus() const {
    return ItsStatus;
}
