// Replacement of one file's content through a shadow file in the temporary-items folder of its volume, or
// beside the file where that folder cannot be used.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/FileClaim.h"
#include "framework/FolderItem.h"
#include "framework/MemoryBlock.h"
#include "framework/Ref.h"

class ShadowFiler {
public:
    enum Status : int32_t {
        kShadowReady = 1,
        kShadowWithoutSpecs = -1,
        kShadowBesideBase = 4,
        kBaseIsFolder = 0,
        kNoTemporaryFolder = -2,
        kNoFreeShadowName = -3,
        kCleanedUp = 2,
        kAborted = 3,
    };

    // First removes the shadows of this base that saves ended with their process left behind (a shadow
    // whose save is still going on is held, and stays). Then picks the shadow file and claims it as a new,
    // empty file of mode 0600, held until CleanUp or Abort, so that no other saver is handed the same one
    // and no other saver's clearing removes it: in the temporary-items folder, or, where that cannot be
    // used, beside the base under the same name after a dot. Where neither can be had the caller is handed
    // the base, and RefFallbackReason says why. A nil base throws NilObjectException.
    explicit ShadowFiler(const fw::Ref<fw::FolderItem>& baseFile);
    virtual ~ShadowFiler() = default;

    // Removes the shadows of this base, in either place, that no save holds, as a save does; for a run that
    // ends without saving. Nothing else is touched.
    static void RemoveLeftoversOf(const fw::Ref<fw::FolderItem>& baseFile);

    virtual std::string VersionInfo() const;
    virtual fw::Ref<fw::FolderItem> RefShadowFile() const;
    virtual bool RefShadowAvail() const;
    // Gives the written shadow the base file's permissions and puts it in the base file's place; a shadow
    // left empty counts as not written and is only deleted. A shadow that cannot be put in place is deleted,
    // and then IOException names the base, the step and the system's reason.
    virtual void CleanUp();
    virtual void Abort();
    virtual int32_t RefStatus() const;
    // Why the shadow is not in the temporary-items folder (and, handing out the base, why none could be made
    // beside it either); "" when it is.
    virtual std::string RefFallbackReason() const;

protected:
    virtual bool TbExchangeFiles(const fw::Ref<fw::FolderItem>& firstFile,
                                 const fw::Ref<fw::FolderItem>& secondFile);

    fw::Ref<fw::FolderItem> ItsBaseFile;
    fw::Ref<fw::FolderItem> ItsShadowFile;
    bool IsShadowAvail = false;
    int32_t ItsStatus = 0;
    fw::Ref<fw::MemoryBlock> TheFSSP1;
    fw::Ref<fw::MemoryBlock> TheFSSP2;
    bool IsFsspAvail = false;

private:
    static void FillSpec(fw::MemoryBlock& spec, const fw::FolderItem& file);
    using ShadowPlaces = std::vector<std::pair<fw::Ref<fw::FolderItem>, std::string>>;
    // Where the base's shadows may lie: beside it after a dot, and in the temporary-items folder when there
    // is one (else why says why not). The stem is the base's name cut to whole characters.
    static ShadowPlaces PlacesOf(const fw::Ref<fw::FolderItem>& baseFile, fw::Ref<fw::FolderItem>& temporary,
                                 std::string& stem, std::string& why);
    // Removes every shadow of this base, in either place, that no save holds.
    static void RemoveLeftovers(const ShadowPlaces& places);
    enum class ShadowClaim { kMade, kNamesTaken, kFailed };
    // Claims the first free name of the prefix and six digits in the folder; else why says what failed.
    ShadowClaim ClaimShadow(const fw::Ref<fw::FolderItem>& folder, const std::string& prefix,
                            std::string& why);
    void Spend(int32_t status);

    fw::Ref<fw::FileClaim> claim_;
    // Where this base's shadows may lie: the folder and the prefix before the six digits.
    ShadowPlaces shadowPlaces_;
    std::string fallbackReason_;
};
