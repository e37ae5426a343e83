// The settings store: a byte string of fixed-position parts kept in a preferences file.
#pragma once

#include <cstdint>
#include <string>

#include "framework/Color.h"
#include "framework/FolderItem.h"
#include "framework/Ref.h"

class ApplPreferences {
public:
    // Touches no file.
    ApplPreferences(std::string fileName, std::string creator);
    virtual ~ApplPreferences() = default;

    // A file-system failure throws IOException naming the file or folder, the step and the system's reason;
    // the preferences file then keeps its old content, and no shadow file of this save stays behind. Where
    // nothing is written, the unheld shadows that earlier saves left behind are still removed.
    virtual void Save();
    // Leaves the settings string empty when the file cannot be read: a file-system failure, or a file larger
    // than settings ever are, throws IOException as Save does.
    virtual void Restore();
    virtual void SetData(const std::string& data);
    virtual std::string GetData() const;
    virtual std::string VersionInfo() const;
    virtual std::string GetPartData(int32_t position, int32_t length) const;
    virtual void SetPartData(const std::string& value, int32_t position);
    virtual bool DefaultData(const std::string& defaultData);
    virtual void SetPartInteger(int32_t value, int32_t position, int32_t length);
    virtual int32_t GetPartInteger(int32_t position, int32_t length) const;
    virtual void SetPartBoolean(bool value, int32_t position);
    virtual bool GetPartBoolean(int32_t position) const;
    virtual std::string GetTailData(int32_t position) const;
    virtual void SetTailData(const std::string& value, int32_t position);
    virtual fw::Color GetPartColor(int32_t position) const;
    virtual void SetPartColor(fw::Color value, int32_t position);
    virtual void SetSaveMode(int32_t mode);

protected:
    virtual void MacRestore();
    virtual void MacSave();
    virtual fw::Ref<fw::FolderItem> MacFileMake(bool create);
    virtual fw::Ref<fw::FolderItem> WinFileMake(bool create);
    virtual void WinSave();
    virtual void WinRestore();

    std::string FileName;
    std::string FileCreator;
    std::string ItsData;
    std::string SavedData;
    int32_t SaveMode = 0;
};
