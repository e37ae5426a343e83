// The one application object: Open and Close events, AutoQuit, the menu bar and application-wide handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/MenuBar.h"
#include "framework/MenuHandlers.h"
#include "framework/Ref.h"
#include "framework/ResourceFork.h"

namespace fw {

class Window;

class Application : public std::enable_shared_from_this<Application> {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual void Event_Open() {}
    virtual void Event_Close() {}

    bool AutoQuit() const { return autoQuit_; }
    void AutoQuit(bool b) { autoQuit_ = b; }
    Ref<fw::MenuBar> MenuBar() const { return menuBar_; }
    void MenuBar(const Ref<fw::MenuBar>& bar) { menuBar_ = bar; }
    fw::ResourceFork ResourceFork() const { return {}; }
    // The busy cursor that the toolkit shows while the application does not answer events.
    bool AutoBusyCursor() const { return autoBusyCursor_; }
    void AutoBusyCursor(bool b);

    void AddMenuHandler(const std::string& name, std::function<bool()> handler);
    void AddMenuHandler(const std::string& name, std::function<bool(int32_t)> handler);
    const MenuHandlers& Handlers() const { return handlers_; }

    // Quits: asks every window (CancelClose with appQuitting true), closes them, raises Close once and
    // ends the event loop.
    void Quit();
    bool Quitting() const { return quitting_; }
    // The status that Run ends with, 0 unless set (by Close, say, when the settings could not be saved).
    int32_t ExitStatus() const { return exitStatus_; }
    void ExitStatus(int32_t status) { exitStatus_ = status; }

    // The registered application object; nil before Register.
    static Ref<Application> Instance();
    static void Register(const Ref<Application>& app);
    static void Unregister();

    // Runs the event loop: delivers Open first, then opens the windows built so far, then runs until Quit.
    // Meanwhile SIGTERM, SIGINT, SIGHUP and the toolkit's own quit request (the session's end) run Quit.
    int Run();

private:
    void WindowRemoved();

    bool autoQuit_ = false, autoBusyCursor_ = true, quitting_ = false, closed_ = false;
    int32_t exitStatus_ = 0;
    Ref<fw::MenuBar> menuBar_;
    MenuHandlers handlers_;
};

}  // namespace fw
