// The application object: owns the settings store, restores it on Open, saves it on Close.
#pragma once

#include "components/ApplPreferences.h"
#include "framework/Application.h"
#include "framework/Ref.h"

class Appl : public fw::Application {
public:
    // Nil until the application's Open event.
    fw::Ref<ApplPreferences> ItsPrefs;

    void Event_Close() override;
    void Event_Open() override;
    // The application-wide handlers of the items "AppleAbout" and "HelpApp".
    virtual bool AppleAbout_Action();
    virtual bool HelpApp_Action();
    virtual void Constructor() {}
};

// The registered application object; throws fw::IllegalCastException for an object of another class.
fw::Ref<Appl> App();
