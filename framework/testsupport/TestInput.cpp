// Test input through QTest's window-system events, so grabs, enter and leave happen as for real.
#include "framework/testsupport/TestInput.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "framework/MenuItem.h"
#include "framework/MenuView.h"
#include "framework/Platform.h"
#include "framework/ToolkitWidgets.h"
#include "framework/Window.h"
#include "framework/WindowList.h"

namespace fw {
namespace {

QWindow* HandleOf(Window& w) {
    WindowWidget* widget = w.Widget();
    if (!widget->isVisible()) widget->show();
    // Input reaches only an exposed window; under load the expose may still be on its way.
    QWindow* handle = widget->windowHandle();
    if (handle && !handle->isExposed()) (void)QTest::qWaitForWindowExposed(handle, 2000);
    return handle;
}

QPointF ToWindow(Window& w, double x, double y) {
    return w.Widget()->Content()->mapTo(w.Widget(), QPointF(x, y));
}

void Settle() {
    Platform::ProcessEvents();
}

Qt::MouseButton QtButton(TestInput::Button b) {
    switch (b) {
        case TestInput::Button::Right:
            return Qt::RightButton;
        case TestInput::Button::Middle:
            return Qt::MiddleButton;
        case TestInput::Button::Left:
            break;
    }
    return Qt::LeftButton;
}

// What QTest's own mouse functions do, but at a point that may fall inside a pixel: the event enters the
// window system interface in device pixels, as the platform's does, and comes out in logical ones.
void SendMouse(QWindow* h, QEvent::Type type, Qt::MouseButton button, const QPointF& at) {
    QTest::lastMouseTimestamp += 1;
    Qt::MouseButtons& held = QTestPrivate::qtestMouseButtons;
    if (type == QEvent::MouseButtonPress) held.setFlag(button, true);
    if (type == QEvent::MouseButtonRelease) held.setFlag(button, false);
    qt_handleMouseEvent(h, at, h->mapToGlobal(at), held, type == QEvent::MouseMove ? Qt::NoButton : button,
                        type, Qt::NoModifier, QTest::lastMouseTimestamp);
    // Two presses in a row are never taken for a double click.
    if (type == QEvent::MouseButtonRelease) QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    Settle();
}

void ClickAt(QWindow* h, const QPointF& at) {
    SendMouse(h, QEvent::MouseMove, Qt::NoButton, at);
    SendMouse(h, QEvent::MouseButtonPress, Qt::LeftButton, at);
    SendMouse(h, QEvent::MouseButtonRelease, Qt::LeftButton, at);
}

}  // namespace

void TestInput::MousePress(Window& w, double x, double y, Button button) {
    QWindow* h = HandleOf(w);
    SendMouse(h, QEvent::MouseMove, Qt::NoButton, ToWindow(w, x, y));
    SendMouse(h, QEvent::MouseButtonPress, QtButton(button), ToWindow(w, x, y));
}

void TestInput::MouseMove(Window& w, double x, double y) {
    SendMouse(HandleOf(w), QEvent::MouseMove, Qt::NoButton, ToWindow(w, x, y));
}

void TestInput::MouseRelease(Window& w, double x, double y, Button button) {
    SendMouse(HandleOf(w), QEvent::MouseButtonRelease, QtButton(button), ToWindow(w, x, y));
}

void TestInput::Click(Window& w, double x, double y, Button button) {
    MousePress(w, x, y, button);
    MouseRelease(w, x, y, button);
}

void TestInput::KeyPress(Window& w, const std::string& key, bool control) {
    Modifiers modifiers;
    modifiers.control = control;
    KeyPress(w, key, modifiers);
}

void TestInput::KeyPress(Window& w, const std::string& key, Modifiers modifiers) {
    QWindow* h = HandleOf(w);
    QString text = QString::fromStdString(key);
    Qt::Key code = Qt::Key_unknown;
    if (text.size() == 1) {
        QChar c = text.at(0).toUpper();
        if (c.isLetterOrNumber() && c.unicode() < 128)
            code = static_cast<Qt::Key>(c.unicode());
        else if (c == ' ')
            code = Qt::Key_Space;
    }
    Qt::KeyboardModifiers mods;
    if (modifiers.control) mods |= Qt::ControlModifier;
    if (modifiers.shift) mods |= Qt::ShiftModifier;
    if (modifiers.alt) mods |= Qt::AltModifier;
    if (modifiers.meta) mods |= Qt::MetaModifier;
    // With Ctrl the key types no text; with Shift a letter types its capital.
    if (modifiers.control)
        text.clear();
    else if (modifiers.shift)
        text = text.toUpper();
    QTest::sendKeyEvent(QTest::Press, h, code, text, mods);
    QTest::sendKeyEvent(QTest::Release, h, code, text, mods);
    Settle();
}

double TestInput::DevicePixelRatio(Window& w) {
    return HandleOf(w)->devicePixelRatio();
}

void TestInput::WindowManagerClose(Window& w) {
    HandleOf(w)->close();
    Settle();
}

void TestInput::WindowManagerMaximize(Window& w) {
    QWindow* h = HandleOf(w);
    h->setWindowStates(h->windowStates() | Qt::WindowMaximized);
    Settle();
}

void TestInput::WindowManagerMinimize(Window& w) {
    QWindow* h = HandleOf(w);
    h->setWindowStates(h->windowStates() | Qt::WindowMinimized);
    Settle();
}

bool TestInput::IsMaximized(Window& w) {
    return (HandleOf(w)->windowStates() & Qt::WindowMaximized) != 0;
}

bool TestInput::IsMinimized(Window& w) {
    return (HandleOf(w)->windowStates() & Qt::WindowMinimized) != 0;
}

int32_t TestInput::ToolkitWidth(Window& w) {
    return HandleOf(w)->width();
}

int32_t TestInput::ToolkitHeight(Window& w) {
    return HandleOf(w)->height();
}

}  // namespace fw

namespace fw {
namespace {

// The wishes that no pop-up menu or modal window has met yet.
QPointer<QObject> pendingPopUp;
QPointer<QObject> pendingModal;

}  // namespace

void TestInput::ChooseMenuItem(const MenuItem& item) {
    if (Ref<Window> front = WindowList::Front()) ChooseMenuItem(*front, item);
}

void TestInput::ChooseMenuItem(Window& w, const MenuItem& item) {
    // The titles that lead from the bar to the item: the menu's, any submenu's, then the item itself.
    std::vector<MenuItem*> path;
    for (auto* m = const_cast<MenuItem*>(&item); m->Parent(); m = m->Parent()) path.insert(path.begin(), m);
    QWindow* h = HandleOf(w);
    auto* bar = qobject_cast<QMenuBar*>(w.Widget()->menuWidget());
    if (path.size() < 2 || !bar || !bar->isVisible()) return;
    QRect title = bar->actionGeometry(MenuView::ActionFor(*path[0]));
    if (title.isEmpty()) return;
    ClickAt(h, bar->mapTo(w.Widget(), QPointF(title.center())));
    QMenu* menu = MenuView::MenuFor(*path[0]);
    for (size_t i = 1; i < path.size() && menu->isVisible(); ++i) {
        QAction* action = MenuView::ActionFor(*path[i]);
        ClickAt(menu->windowHandle(), QPointF(menu->actionGeometry(action).center()));
        if (i + 1 == path.size() || !action->isEnabled()) break;
        menu = MenuView::MenuFor(*path[i]);
        (void)QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000);
    }
    // A click on a disabled item leaves the menus open; a click elsewhere closes them.
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    Settle();
}

void TestInput::ChooseFromNextPopUp(const std::string& text) {
    // Waits for the menu to show rather than for the next turn of the loop: a real press that pops the menu
    // up turns the loop once itself (on its move) before the menu exists.
    class NextPopUp : public QObject {
    public:
        explicit NextPopUp(QString wanted) : wanted_(std::move(wanted)) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* e) override {
            auto* shown = e->type() == QEvent::Show ? qobject_cast<QMenu*>(watched) : nullptr;
            if (!shown) return false;
            qApp->removeEventFilter(this);
            QPointer<QMenu> menu(shown);
            QString wanted = wanted_;
            // Clicked from the menu's own loop, once it is up.
            QTimer::singleShot(0, shown, [menu, wanted] {
                if (!menu) return;
                for (QAction* a : menu->actions()) {
                    if (!wanted.isEmpty() && a->text().section('\t', 0, 0) == wanted && a->isEnabled()) {
                        QPoint centre = menu->actionGeometry(a).center();
                        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
                        return;
                    }
                }
                menu->close();
            });
            deleteLater();
            return false;
        }

    private:
        QString wanted_;
    };
    // A new wish replaces one that no menu has met yet.
    delete pendingPopUp.data();
    pendingPopUp = new NextPopUp(QString::fromStdString(text));
    qApp->installEventFilter(pendingPopUp);
}

void TestInput::WhenNextModalRuns(std::function<void(Window&)> action) {
    class NextModal : public QObject {
    public:
        explicit NextModal(std::function<void(Window&)> action) : action_(std::move(action)) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* e) override {
            auto* shown = e->type() == QEvent::Show ? dynamic_cast<WindowWidget*>(watched) : nullptr;
            if (!shown || shown->windowModality() != Qt::ApplicationModal || !shown->Owner()) return false;
            qApp->removeEventFilter(this);
            QPointer<WindowWidget> widget(shown);
            // The window shows just before its run starts; a posted call is taken by that run.
            QTimer::singleShot(0, shown, [widget, action = action_] {
                if (widget && widget->Owner()) Platform::Guard([&] { action(*widget->Owner()); });
            });
            deleteLater();
            return false;
        }

    private:
        std::function<void(Window&)> action_;
    };
    delete pendingModal.data();
    pendingModal = new NextModal(std::move(action));
    qApp->installEventFilter(pendingModal);
}

void TestInput::Reset() {
    delete pendingPopUp.data();
    delete pendingModal.data();
    // The toolkit drops a move to where the pointer already is, so the next test's first move to where this
    // one left the pointer would be no move at all; and a button that a test left held (its window closed
    // under the press) would make every later move a drag. So the pointer moves onto a window of its own,
    // far from where any test puts its windows, lets go of every button there, and that window goes.
    QWindow park;
    park.setGeometry(-5000, -5000, 4, 4);
    park.show();
    SendMouse(&park, QEvent::MouseMove, Qt::NoButton, QPointF(1, 1));
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (QTestPrivate::qtestMouseButtons.testFlag(b))
            SendMouse(&park, QEvent::MouseButtonRelease, b, QPointF(1, 1));
    park.hide();
    Settle();
}

void TestInput::ToolkitQuit() {
    QCoreApplication::quit();
}

}  // namespace fw
