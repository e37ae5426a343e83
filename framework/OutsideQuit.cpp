// Quit signals through a self-pipe into a socket notifier, and the toolkit's Quit event, both on the event
// loop.
#include "framework/OutsideQuit.h"

#include <fcntl.h>
#include <unistd.h>
#include <csignal>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <array>
#include <cerrno>

#include "framework/Platform.h"

namespace fw {
namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// Made once and never closed: a handler that already runs on another thread may still write to it.
int g_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: one byte into the pipe.
void WriteSignalByte(int sig) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void DrainPipe() {
    unsigned char buffer[64];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

class QuitEventFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

struct State {
    std::function<bool()> quit;
    // Owned by the toolkit's application object, so they go with it.
    QPointer<QSocketNotifier> notifier;
    QPointer<QuitEventFilter> filter;
    bool checkedIgnored = false;
    std::array<bool, kSignals.size()> ignoredAtStart{};
};

State& state() {
    static State s;
    return s;
}

bool QuitEventFilter::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::Quit || watched != QCoreApplication::instance() || !state().quit)
        return QObject::eventFilter(watched, e);
    // The application closes its windows and raises Close itself; the toolkit's own closing is not run.
    bool quitting = false;
    auto quit = state().quit;
    Platform::Guard([&] { quitting = quit(); });
    e->setAccepted(quitting);
    return true;
}

void SetSignals(void (*handler)(int)) {
    auto& s = state();
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (s.ignoredAtStart[i]) continue;
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = handler == SIG_DFL ? 0 : SA_RESTART;
        ::sigaction(kSignals[i], &action, nullptr);
    }
}

void OnSignalByte() {
    DrainPipe();
    if (auto quit = state().quit) Platform::Guard([&] { (void)quit(); });
}

}  // namespace

void OutsideQuit::Install(std::function<bool()> quit) {
    auto& s = state();
    if (!QCoreApplication::instance()) return;
    s.quit = std::move(quit);
    if (!s.checkedIgnored) {
        s.checkedIgnored = true;
        for (size_t i = 0; i < kSignals.size(); ++i) {
            struct sigaction current {};
            ::sigaction(kSignals[i], nullptr, &current);
            s.ignoredAtStart[i] = current.sa_handler == SIG_IGN;
        }
    }
    if (!s.filter) {
        s.filter = new QuitEventFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(s.filter);
    }
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;  // the signals keep their default action
    }
    DrainPipe();  // bytes of an earlier run
    if (!s.notifier) {
        s.notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(s.notifier, &QSocketNotifier::activated, s.notifier, [] { OnSignalByte(); });
    }
    s.notifier->setEnabled(true);
    SignalsToLoop();
}

void OutsideQuit::SignalsEndProcess() {
    if (state().quit) SetSignals(SIG_DFL);
}

void OutsideQuit::SignalsToLoop() {
    if (state().quit && g_pipe[1] >= 0) SetSignals(WriteSignalByte);
}

void OutsideQuit::Uninstall() {
    auto& s = state();
    if (!s.quit) return;
    SetSignals(SIG_DFL);
    s.quit = nullptr;
    if (s.notifier) s.notifier->setEnabled(false);
}

}  // namespace fw
