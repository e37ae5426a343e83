// Test input through QTest's window-system events, so grabs, enter and leave happen as for real.
#include "framework/TestInput.h"

#include <QTest>
#include <QWindow>

#include "framework/Platform.h"
#include "framework/ToolkitWidgets.h"
#include "framework/Window.h"

namespace fw {
namespace {

QWindow* HandleOf(Window& w) {
    WindowWidget* widget = w.Widget();
    if (!widget->isVisible()) widget->show();
    return widget->windowHandle();
}

QPoint ToWindow(Window& w, int32_t x, int32_t y) {
    return w.Widget()->Content()->mapTo(w.Widget(), QPoint(x, y));
}

void Settle() { Platform::ProcessEvents(); }

}  // namespace

void TestInput::MousePress(Window& w, int32_t x, int32_t y) {
    QWindow* h = HandleOf(w);
    QTest::mouseMove(h, ToWindow(w, x, y));
    QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, ToWindow(w, x, y));
    Settle();
}

void TestInput::MouseMove(Window& w, int32_t x, int32_t y) {
    QTest::mouseMove(HandleOf(w), ToWindow(w, x, y));
    Settle();
}

void TestInput::MouseRelease(Window& w, int32_t x, int32_t y) {
    QTest::mouseRelease(HandleOf(w), Qt::LeftButton, Qt::NoModifier, ToWindow(w, x, y));
    Settle();
}

void TestInput::Click(Window& w, int32_t x, int32_t y) {
    MousePress(w, x, y);
    MouseRelease(w, x, y);
}

void TestInput::KeyPress(Window& w, const std::string& key, bool control) {
    QWindow* h = HandleOf(w);
    QString text = QString::fromStdString(key);
    Qt::Key code = Qt::Key_unknown;
    if (text.size() == 1) {
        QChar c = text.at(0).toUpper();
        if (c.isLetterOrNumber() && c.unicode() < 128) code = static_cast<Qt::Key>(c.unicode());
        else if (c == ' ') code = Qt::Key_Space;
    }
    Qt::KeyboardModifiers mods = control ? Qt::ControlModifier : Qt::NoModifier;
    QTest::sendKeyEvent(QTest::Press, h, code, control ? QString() : text, mods);
    QTest::sendKeyEvent(QTest::Release, h, code, control ? QString() : text, mods);
    Settle();
}

}  // namespace fw
