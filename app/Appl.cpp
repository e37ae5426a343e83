// The application object's events and its two menu handlers.
#include "app/Appl.h"

#include <cstdio>

#include "app/AboutWindow.h"
#include "app/HelpWindow.h"
#include "framework/IOException.h"

namespace {

// Turns the automatic busy cursor back on however the handler is left.
class BusyCursorOffScope {
public:
    explicit BusyCursorOffScope(fw::Application& app) : app_(app) { app_.AutoBusyCursor(false); }
    ~BusyCursorOffScope() { app_.AutoBusyCursor(true); }
    BusyCursorOffScope(const BusyCursorOffScope&) = delete;
    BusyCursorOffScope& operator=(const BusyCursorOffScope&) = delete;

private:
    fw::Application& app_;
};

// Sets AutoQuit however the handler is left: settings that could not be read must not leave a process
// without windows once the player closes the last one.
class AutoQuitScope {
public:
    explicit AutoQuitScope(fw::Application& app) : app_(app) {}
    ~AutoQuitScope() { app_.AutoQuit(true); }
    AutoQuitScope(const AutoQuitScope&) = delete;
    AutoQuitScope& operator=(const AutoQuitScope&) = delete;

private:
    fw::Application& app_;
};

}  // namespace

void Appl::Event_Open() {
    BusyCursorOffScope busyOff(*this);
    AutoQuitScope autoQuit(*this);
    ItsPrefs = fw::New<ApplPreferences>("ひそもりの設定", "HsoK");
    try {
        ItsPrefs->Restore();
    } catch (const fw::IOException& e) {
        // The game plays on with the defaults; the next save writes them.
        std::fprintf(stderr, "hisomori: the settings could not be read, so the defaults are used: %s\n",
                     e.what());
        std::fflush(stderr);
    }
}

void Appl::Event_Close() {
    try {
        ItsPrefs->Save();
    } catch (const fw::IOException& e) {
        std::fprintf(stderr, "hisomori: the settings were not saved: %s\n", e.what());
        std::fflush(stderr);
        ExitStatus(1);
    }
}

bool Appl::AppleAbout_Action() {
    AboutWindow()->ShowModal();
    return true;
}

bool Appl::HelpApp_Action() {
    HelpWindow()->Show();
    return true;
}

fw::Ref<Appl> App() {
    return fw::Cast<Appl>(fw::Application::Instance());
}
