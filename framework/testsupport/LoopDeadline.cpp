// The bound is a toolkit timer owned by the object, so a test that ended in time leaves nothing behind that
// could fire in the next test of the same process.
#include "framework/testsupport/LoopDeadline.h"

#include <QTimer>

#include "framework/Platform.h"

namespace fw {

struct LoopDeadline::Timer {
    QTimer timer;
};

LoopDeadline::LoopDeadline(int milliseconds, std::function<void()> action)
    : timer_(std::make_unique<Timer>()) {
    timer_->timer.setSingleShot(true);
    QObject::connect(&timer_->timer, &QTimer::timeout, [passed = passed_, action = std::move(action)] {
        *passed = true;
        Platform::Guard(action);
    });
    timer_->timer.start(milliseconds);
}

LoopDeadline::~LoopDeadline() = default;

}  // namespace fw
