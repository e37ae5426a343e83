// Replacement of one file's content through a shadow file in the temporary-items folder of its volume.
#pragma once

#include <cstdint>
#include <string>

#include "framework/FolderItem.h"
#include "framework/MemoryBlock.h"
#include "framework/Ref.h"

class ShadowFiler {
public:
    enum Status : int32_t {
        kShadowReady = 1,
        kShadowWithoutSpecs = -1,
        kBaseIsFolder = 0,
        kNoTemporaryFolder = -2,
        kNoFreeShadowName = -3,
        kCleanedUp = 2,
        kAborted = 3,
    };

    // Picks the shadow file and claims it as a new, empty file of mode 0600, so that no other saver can be
    // handed the same one; sets the status. A nil base throws NilObjectException; a shadow that cannot be
    // made for any reason but its name being taken throws IOException.
    explicit ShadowFiler(const fw::Ref<fw::FolderItem>& baseFile);
    virtual ~ShadowFiler() = default;

    virtual std::string VersionInfo() const;
    virtual fw::Ref<fw::FolderItem> RefShadowFile() const;
    virtual bool RefShadowAvail() const;
    // Gives the written shadow the base file's permissions and puts it in the base file's place; a shadow
    // left empty counts as not written and is only deleted.
    virtual void CleanUp();
    virtual void Abort();
    virtual int32_t RefStatus() const;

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
};
