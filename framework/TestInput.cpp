// Test input through QTest's window-system events, so grabs, enter and leave happen as for real.
#include "framework/TestInput.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "framework/MenuItem.h"
#include "framework/MenuView.h"
#include "framework/Platform.h"
#include "framework/ToolkitWidgets.h"
#include "framework/Window.h"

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

QPoint ToWindow(Window& w, int32_t x, int32_t y) {
    return w.Widget()->Content()->mapTo(w.Widget(), QPoint(x, y));
}

void Settle() {
    Platform::ProcessEvents();
}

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
        if (c.isLetterOrNumber() && c.unicode() < 128)
            code = static_cast<Qt::Key>(c.unicode());
        else if (c == ' ')
            code = Qt::Key_Space;
    }
    Qt::KeyboardModifiers mods = control ? Qt::ControlModifier : Qt::NoModifier;
    QTest::sendKeyEvent(QTest::Press, h, code, control ? QString() : text, mods);
    QTest::sendKeyEvent(QTest::Release, h, code, control ? QString() : text, mods);
    Settle();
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

void TestInput::ChooseMenuItem(const MenuItem& item) {
    MenuItem* parent = item.Parent();
    if (!parent) return;
    QMenu* menu = MenuView::MenuFor(*parent);
    // The toolkit raises aboutToShow when a menu opens: that is when the enabling pass runs.
    emit menu->aboutToShow();
    QAction* action = MenuView::ActionFor(const_cast<MenuItem&>(item));
    if (action->isEnabled()) action->trigger();
    emit menu->aboutToHide();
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
    static QPointer<NextPopUp> pending;
    delete pending.data();
    pending = new NextPopUp(QString::fromStdString(text));
    qApp->installEventFilter(pending);
}

}  // namespace fw
