// The preferences file's type: "PrefsData", type "PREF", creator "HsoK", no extensions.
#include "app/FileTypes.h"

namespace FileTypes {

fw::Ref<fw::FileType> pPrefsData;

void Initialize() {
    pPrefsData = fw::New<fw::FileType>();
    pPrefsData->Name("PrefsData");
    pPrefsData->Extensions("");
    pPrefsData->MacType("PREF");
    pPrefsData->MacCreator("HsoK");
    // Setting a property withdraws a registration, so registering comes last.
    (void)pPrefsData->ToString();
}

void Release() {
    pPrefsData = nullptr;
}

}  // namespace FileTypes
