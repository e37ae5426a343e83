// The application object's events and its two menu handlers.
#include "app/Appl.h"

#include "app/AboutWindow.h"
#include "app/HelpWindow.h"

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
    ItsPrefs->Restore();
}

void Appl::Event_Close() {
    ItsPrefs->Save();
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
