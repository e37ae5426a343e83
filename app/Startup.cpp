// The run from start-up through the event loop to the releases at shutdown.
#include "app/Startup.h"

#include "app/Appl.h"
#include "app/FileTypes.h"
#include "app/MainWindow.h"
#include "app/Menu.h"
#include "framework/Platform.h"
#include "framework/WindowList.h"
#include "game/GameResources.h"

int Main() {
    int status = 0;
    // Every call from the toolkit into the system already ends in the unhandled-exception report; an
    // exception from the start-up or the loop itself ends there too, and the shutdown still runs.
    try {
        Startup();
        status = App()->Run();
    } catch (...) {
        fw::Platform::ReportUnhandledException(std::current_exception());
    }
    return status;
}

void Startup() {
    // The platform has no external classes or plug-ins to initialise here.
    InitFileTypes();
    NewAppInstance();
    ApplicationAddMenuHandlers();
    MakeDefaultView();
}

void InitFileTypes() {
    FileTypes::Initialize();
}

void NewAppInstance() {
    fw::Ref<Appl> app = fw::New<Appl>();
    app->Constructor();
    app->MenuBar(::Menu());
    fw::Application::Register(app);
}

void ApplicationAddMenuHandlers() {
    Appl* app = App().Raw();
    app->AddMenuHandler("AppleAbout", std::function<bool()>([app] { return app->AppleAbout_Action(); }));
    app->AddMenuHandler("HelpApp", std::function<bool()>([app] { return app->HelpApp_Action(); }));
}

void MakeDefaultView() {
    (void)::MainWindow();
}

void Shutdown() {
    ReleaseGameResources();
    fw::WindowList::Clear();
    fw::Application::Unregister();
    ReleaseMenu();
    FileTypes::Release();
}
