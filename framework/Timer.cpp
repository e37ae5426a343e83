// The timer on a precise QTimer; changes made from another thread are handed to the timer's own thread.
#include "framework/Timer.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include "framework/Platform.h"

namespace fw {

struct Timer::Impl {
    QTimer* timer = nullptr;
};

Timer::Timer() : impl_(std::make_unique<Impl>()) {
    impl_->timer = new QTimer();
    // A coarse timer may fire up to 5 % early, which would make a 20 ms poll miss a 100 ms tick.
    impl_->timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(impl_->timer, &QTimer::timeout, impl_->timer, [this] { Fire(); });
}

Timer::~Timer() {
    QTimer* t = impl_->timer;
    QObject::disconnect(t, nullptr, nullptr, nullptr);
    if (t->thread() == QThread::currentThread()) {
        delete t;
    } else {
        // A QObject must die on its own thread; its timeout no longer reaches this object.
        t->deleteLater();
    }
}

void Timer::Mode(int32_t m) {
    mode_ = m;
    Apply();
}

void Timer::Period(int32_t ms) {
    period_ = ms;
    Apply();
}

void Timer::Apply() {
    QTimer* t = impl_->timer;
    // The values travel by copy: a queued change must not reach back into a timer that is gone.
    auto apply = [t, m = mode_.load(), p = period_.load()] {
        if (m == ModeSingle || m == ModeMultiple) {
            t->setSingleShot(m == ModeSingle);
            t->start(p < 1 ? 1 : p);
        } else {
            t->stop();
        }
    };
    if (t->thread() == QThread::currentThread()) {
        apply();
    } else {
        QMetaObject::invokeMethod(t, apply, Qt::QueuedConnection);
    }
}

void Timer::Fire() {
    // The holder may drop its last reference from inside the action; the timer lives until the action ends.
    std::shared_ptr<Control> keep = weak_from_this().lock();
    if (mode_.load() == ModeSingle) mode_ = ModeOff;
    Platform::Guard([this] { Event_Action(); });
}

}  // namespace fw
