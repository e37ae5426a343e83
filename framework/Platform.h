// The run time under the system: the Qt application, the event loop and the unhandled-exception report.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace fw {

class Platform {
public:
    // Brings the toolkit up once; later calls do nothing. When no display that the toolkit would take can
    // be opened, brings nothing up and returns what could not be opened and why; else returns "".
    static std::string Init(int& argc, char** argv);
    static bool IsInitialised();
    // Takes the toolkit down before the program's static objects go: call it at the end of main.
    static void Shutdown();

    // Runs the event loop until Quit; returns the exit status given to Quit.
    static int RunEventLoop();
    static void Quit(int status = 0);
    // Delivers pending events, and keeps doing so for the given time (tests and modal loops).
    static void ProcessEvents(int milliseconds = 0);

    // Runs f on the event loop after the given time (guarded like any handler).
    static void Later(int milliseconds, std::function<void()> f);

    // Prints the exception's class and message to standard error; the event loop goes on.
    static void ReportUnhandledException(std::exception_ptr error);
    // Runs f; an exception that escapes it ends in the report instead of unwinding into the toolkit.
    static void Guard(const std::function<void()>& f);

    // Where the pictures, sounds and the cursor are looked for: the first of the candidate folders that is
    // a folder, else the last of them. The candidates are "resources" beside the executable, then
    // "../share/hisomori/resources" from it; tests may put one folder of their own in their place.
    static std::string ResourcesPath();
    static std::vector<std::string> ResourcesCandidates();
    static void SetResourcesPath(const std::string& path);  // "" restores the default
};

}  // namespace fw
