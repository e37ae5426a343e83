// The application object: its events, quitting, and the run of the event loop.
#include "framework/Application.h"

#include <string>
#include <vector>

#include "framework/FontCoverage.h"
#include "framework/MenuView.h"
#include "framework/OutsideQuit.h"
#include "framework/Platform.h"
#include "framework/Window.h"
#include "framework/WindowList.h"

namespace fw {
namespace {
Ref<Application>& instance() {
    static Ref<Application> app;
    return app;
}

void AddTexts(const MenuItem& item, std::vector<std::string>& texts) {
    for (int32_t i = 0; i < item.Count(); ++i) {
        Ref<MenuItem> child = item.Item(i);
        if (!child->IsSeparator()) texts.push_back(child->Text());
        AddTexts(*child, texts);
    }
}

// The menus and the windows' titles: what shows first, and what an installed font must cover.
std::vector<std::string> FirstTexts(const Ref<MenuBar>& bar) {
    std::vector<std::string> texts;
    if (bar) AddTexts(*bar, texts);
    for (int32_t i = 0; i < WindowList::Count(); ++i) texts.push_back(WindowList::At(i)->Title());
    return texts;
}
}  // namespace

Application::Application() = default;
Application::~Application() = default;

void Application::AutoBusyCursor(bool b) {
    autoBusyCursor_ = b;
}

void Application::AddMenuHandler(const std::string& name, std::function<bool()> handler) {
    handlers_.Add(name, std::move(handler));
}

void Application::AddMenuHandler(const std::string& name, std::function<bool(int32_t)> handler) {
    handlers_.Add(name, std::move(handler));
}

Ref<Application> Application::Instance() {
    return instance();
}

void Application::Register(const Ref<Application>& app) {
    instance() = app;
    // Windows built before the application has opened wait for their open events.
    Window::HoldOpens(true);
    MenuView::InstallShortcutFilter();
    Application* raw = app.Raw();
    WindowList::OnRemoved([raw] {
        if (instance().Raw() == raw) raw->WindowRemoved();
    });
}

void Application::Unregister() {
    WindowList::OnRemoved(nullptr);
    instance() = nullptr;
}

void Application::WindowRemoved() {
    if (!quitting_ && autoQuit_ && WindowList::Count() == 0) Quit();
}

void Application::Quit() {
    if (quitting_) return;
    quitting_ = true;
    // A signal while quitting ends the process at once: a quit that hangs can still be ended from outside.
    OutsideQuit::SignalsEndProcess();
    auto self = shared_from_this();
    for (int32_t i = 0; i < WindowList::Count(); ++i) {
        Ref<Window> w = WindowList::At(i);
        bool keep = false;
        Platform::Guard([&] { keep = w->Event_CancelClose(true); });
        if (keep) {
            quitting_ = false;
            OutsideQuit::SignalsToLoop();
            return;
        }
    }
    while (WindowList::Count() > 0) WindowList::At(0)->CloseNow(true);
    if (!closed_) {
        closed_ = true;
        Platform::Guard([this] { Event_Close(); });
    }
    Platform::Quit(exitStatus_);
}

int Application::Run() {
    auto self = shared_from_this();
    // Signals and the toolkit's own quit take the same road as the Quit item, so Close comes once.
    OutsideQuit::Install([this] {
        Quit();
        return quitting_;
    });
    struct UninstallOnReturn {
        ~UninstallOnReturn() { OutsideQuit::Uninstall(); }
    } uninstallOnReturn;
    FontCoverage::ReportMissing(FirstTexts(menuBar_));
    Platform::Guard([this] { Event_Open(); });
    Window::HoldOpens(false);
    if (quitting_) return exitStatus_;
    return Platform::RunEventLoop();
}

}  // namespace fw
