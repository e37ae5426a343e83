// Requests to quit that come from outside the application's menus and windows, taken on the event loop.
#pragma once

#include <functional>

namespace fw {

class OutsideQuit {
public:
    // From now on SIGTERM, SIGINT and SIGHUP, and the toolkit's own request to quit (the desktop session's
    // end, or any code that asks the toolkit to quit), run quit on the event loop; quit returns whether the
    // application is quitting.
    // A signal that was ignored when the process started (nohup, a background job) stays ignored.
    static void Install(std::function<bool()> quit);
    // The signals get their default action back: while the application quits, one ends the process at once.
    static void SignalsEndProcess();
    // The signals are taken on the event loop again (a window kept the application running).
    static void SignalsToLoop();
    // Undoes Install; the signals get their default action.
    static void Uninstall();
};

}  // namespace fw
