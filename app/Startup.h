// Start-up and shutdown: the system's routine run before the event loop, and the releases after it.
#pragma once

// Installs the exception path, runs the start-up, then the event loop; returns the loop's exit status.
int Main();
// The start-up routine: file type, application object with its menu bar, menu handlers, main window.
void Startup();
void InitFileTypes();
void NewAppInstance();
void ApplicationAddMenuHandlers();
void MakeDefaultView();
// Releases the module-level resources in order: sounds and cursor, the platform's lists, the menu bar,
// the preferences file type.
void Shutdown();
