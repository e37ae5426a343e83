// The file type of the preferences file, registered at start-up and kept until shutdown.
#pragma once

#include "framework/FileType.h"
#include "framework/Ref.h"

namespace FileTypes {

// Nil before the start-up and after the shutdown.
extern fw::Ref<fw::FileType> pPrefsData;

void Initialize();
// Releases pPrefsData, which withdraws its registration.
void Release();

}  // namespace FileTypes
