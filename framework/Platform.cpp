// The Qt application, the event loop and the report of exceptions that escape a handler.
#include "framework/Platform.h"

#include <cxxabi.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "framework/DisplayProbe.h"
#include "framework/RuntimeException.h"
#include "framework/WindowSystemChoice.h"

namespace fw {
namespace {

std::unique_ptr<QApplication>& app() {
    static std::unique_ptr<QApplication> a;
    return a;
}

std::string& resourcesOverride() {
    static std::string s;
    return s;
}

int g_argc = 1;
char g_arg0[] = "hisomori";
char* g_argv[] = {g_arg0, nullptr};

}  // namespace

std::string Platform::Init(int& argc, char** argv) {
    if (QCoreApplication::instance()) return "";
    // A line on standard error that nobody reads any more (a launcher that closed its end) must fail as a
    // write, not end the game with its settings unsaved.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    // The toolkit reads its choice of window system only while it starts.
    WindowSystemChoice::Apply();
    // The toolkit aborts the process when it cannot open a display: ask first, and say so plainly.
    std::string unreachable = DisplayProbe::Check(argc, argv);
    if (!unreachable.empty()) return unreachable;
    // Pixel art stays crisp only at whole scale factors: 1.5 becomes 2, not a blur.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    if (argc <= 0 || !argv) {
        app() = std::make_unique<QApplication>(g_argc, g_argv);
    } else {
        app() = std::make_unique<QApplication>(argc, argv);
    }
    // Quitting is the application's decision (AutoQuit), not Qt's.
    QApplication::setQuitOnLastWindowClosed(false);
    DisplayProbe::Release();
    // Qt's own globals (its input devices among them) are torn down before our static holder at exit,
    // and the application's destructor would reach into them: leave it to the process's end instead.
    std::atexit([] { (void)app().release(); });
    return "";
}

void Platform::Shutdown() {
    if (!app()) return;
    // Deferred work (the release of closed windows) runs while the toolkit is still whole.
    QCoreApplication::sendPostedEvents();
    app().reset();
}

bool Platform::IsInitialised() {
    return QCoreApplication::instance() != nullptr;
}

int Platform::RunEventLoop() {
    return QApplication::exec();
}

void Platform::Quit(int status) {
    QCoreApplication::exit(status);
}

void Platform::ProcessEvents(int milliseconds) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (milliseconds <= 0) return;
    // A loop of its own sleeps between events instead of spinning.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void Platform::Later(int milliseconds, std::function<void()> f) {
    QTimer::singleShot(milliseconds, qApp, [f = std::move(f)] { Guard(f); });
}

void Platform::ReportUnhandledException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeException& e) {
        std::fprintf(stderr, "Unhandled %s: %s\n", e.ClassName(), e.what());
    } catch (const std::exception& e) {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        std::fprintf(stderr, "Unhandled %s: %s\n", status == 0 && name ? name : typeid(e).name(), e.what());
        std::free(name);
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception of unknown type\n");
    }
    std::fflush(stderr);
}

void Platform::Guard(const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
        ReportUnhandledException(std::current_exception());
    }
}

std::string Platform::ResourcesPath() {
    std::vector<std::string> candidates = ResourcesCandidates();
    for (const std::string& folder : candidates)
        if (QFileInfo(QString::fromStdString(folder)).isDir()) return folder;
    return candidates.back();
}

std::vector<std::string> Platform::ResourcesCandidates() {
    if (!resourcesOverride().empty()) return {resourcesOverride()};
    QString exeDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return {(exeDir + "/resources").toStdString(),
            QDir::cleanPath(exeDir + "/../share/hisomori/resources").toStdString()};
}

void Platform::SetResourcesPath(const std::string& path) {
    resourcesOverride() = path;
}

}  // namespace fw
