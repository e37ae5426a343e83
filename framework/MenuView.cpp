// Presents menu trees with Qt, runs the enabling pass and dispatches choices and shortcuts.
#include "framework/MenuView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWindow>
#include <memory>

#include "framework/Application.h"
#include "framework/KeyboardLayout.h"
#include "framework/MenuBar.h"
#include "framework/Platform.h"
#include "framework/ToolkitWidgets.h"
#include "framework/Window.h"
#include "framework/WindowList.h"

namespace fw {
namespace {

QString Caption(const MenuItem& item) {
    QString text = QString::fromStdString(item.Text());
    text.replace("&", "&&");  // no mnemonics: the texts stand as they are
    const std::string& sc = item.KeyboardShortcut();
    if (sc.rfind("Cmd+", 0) == 0 && sc.size() > 4) text += "\tCtrl+" + QString::fromStdString(sc.substr(4));
    return text;
}

void PassOver(MenuItem& item) {
    for (int32_t i = 0; i < item.Count(); ++i) {
        Ref<MenuItem> c = item.Item(i);
        c->Enabled(c->AutoEnable());
        PassOver(*c);
    }
}

// Ctrl and a letter or a digit. Shift may be held too only where the layout needs it to type that character
// (the digits of French AZERTY); with Alt or Meta held the key is no shortcut.
bool IsShortcutChord(const QKeyEvent& k) {
    int key = k.key();
    if (!(key >= Qt::Key_A && key <= Qt::Key_Z) && !(key >= Qt::Key_0 && key <= Qt::Key_9)) return false;
    Qt::KeyboardModifiers held =
        k.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::ControlModifier) return true;
    return held == (Qt::ControlModifier | Qt::ShiftModifier) &&
           KeyboardLayout::NeedsShift(k, static_cast<char>(key));
}

Window* OwnerOf(QWidget* top) {
    auto* widget = dynamic_cast<WindowWidget*>(top);
    return widget ? widget->Owner() : nullptr;
}

// The window that a key was sent to; with a menu open (which takes the keys), the window of that menu.
Ref<Window> KeyTarget(QObject* receiver) {
    Window* owner = nullptr;
    if (receiver->isWidgetType()) {
        owner = OwnerOf(static_cast<QWidget*>(receiver)->window());
    } else if (receiver->isWindowType()) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == receiver) owner = OwnerOf(top);
    }
    if (owner && !owner->IsClosed()) return Ref<Window>(owner->shared_from_this());
    return QApplication::activePopupWidget() ? MenuView::WindowInUse() : WindowList::Front();
}

// The window whose menu bar is opening this menu: its bar holds the menu's title as the active one.
Window* WindowOpening(QMenu* menu) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* widget = dynamic_cast<WindowWidget*>(top);
        if (!widget || !widget->Owner()) continue;
        auto* bar = qobject_cast<QMenuBar*>(widget->menuWidget());
        if (bar && bar->isVisible() && bar->activeAction() == menu->menuAction()) return widget->Owner();
    }
    return nullptr;
}

std::weak_ptr<Window>& windowInUse() {
    static std::weak_ptr<Window> w;
    return w;
}

class ShortcutFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, e);
        auto* k = static_cast<QKeyEvent*>(e);
        if (!IsShortcutChord(*k)) return false;
        // A key press reaches the toolkit's window first and then its widgets: it is taken or let go at the
        // first, so the enabling pass runs once.
        if (e->type() == QEvent::KeyPress && !watched->isWindowType()) return false;
        Ref<Window> target = KeyTarget(watched);
        Ref<MenuBar> bar = MenuView::BarFor(target.Raw());
        if (!bar) return false;
        Ref<MenuItem> item = bar->ItemForShortcut(std::string(1, static_cast<char>(k->key())));
        if (!item) return false;
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        if (k->isAutoRepeat()) return true;
        bool chosen = false;
        Platform::Guard([&] {
            MenuView::EnablingPass(*bar, target.Raw());
            chosen = item->Enabled();
            if (chosen) MenuView::Choose(*item, target.Raw());
        });
        // A key that chooses no item goes on to the window, like any other key.
        return chosen;
    }
};

}  // namespace

QAction* MenuView::ActionFor(MenuItem& item) {
    if (item.Count() > 0) return MenuFor(item)->menuAction();
    if (!item.ItsView()) {
        auto view = std::make_unique<MenuItem::View>();
        view->action = new QAction();
        if (item.IsSeparator()) view->action->setSeparator(true);
        MenuItem* model = &item;
        QObject::connect(view->action, &QAction::triggered, [model] {
            Platform::Guard([model] {
                Ref<Window> window = WindowInUse();
                if (model->Enabled()) Choose(*model, window.Raw());
            });
        });
        item.ItsView(std::move(view));
        Sync(item);
    }
    return item.ItsView()->action;
}

QMenu* MenuView::MenuFor(MenuItem& item) {
    if (!item.ItsView() || !item.ItsView()->menu) {
        auto view = std::make_unique<MenuItem::View>();
        view->menu = new QMenu();
        view->action = view->menu->menuAction();
        MenuItem* model = &item;
        QMenu* shown = view->menu;
        QObject::connect(view->menu, &QMenu::aboutToShow, [model, shown] {
            Platform::Guard([model, shown] {
                // A menu of a bar belongs to the bar's window, whichever window the toolkit has in front;
                // a submenu or a pop-up to the window whose menus are already in use.
                if (Window* opener = WindowOpening(shown)) UseWindow(opener);
                MenuItem* top = model;
                while (top->Parent()) top = top->Parent();
                Ref<Window> window = WindowInUse();
                EnablingPass(*top, window.Raw());
            });
        });
        QMenu* menu = view->menu;
        item.ItsView(std::move(view));
        for (int32_t i = 0; i < item.Count(); ++i) menu->addAction(ActionFor(*item.Item(i)));
        Sync(item);
    }
    return item.ItsView()->menu;
}

void MenuView::Sync(MenuItem& item) {
    MenuItem::View* v = item.ItsView();
    if (!v || !v->action) return;
    if (v->menu) v->menu->setTitle(Caption(item));
    if (!item.IsSeparator()) v->action->setText(Caption(item));
    v->action->setEnabled(item.Enabled() && !item.IsSeparator());
    v->action->setCheckable(item.Checked());
    v->action->setChecked(item.Checked());
    if (item.IsQuitItem())
        v->action->setMenuRole(QAction::QuitRole);
    else if (item.IsAboutItem())
        v->action->setMenuRole(QAction::AboutRole);
    else
        v->action->setMenuRole(QAction::NoRole);
}

void MenuView::EnablingPass(MenuItem& root, Window* window) {
    PassOver(root);
    if (window) window->Event_EnableMenuItems();
}

void MenuView::Choose(MenuItem& item, Window* window) {
    if (item.IsSeparator() || !item.Enabled()) return;
    if (window) {
        auto r = window->Handlers().Run(item);
        if (r && *r) return;
    }
    Ref<Application> app = Application::Instance();
    if (app) {
        auto r = app->Handlers().Run(item);
        if (r && *r) return;
        if (!r && item.IsQuitItem()) app->Quit();
    }
}

Ref<MenuBar> MenuView::BarFor(Window* window) {
    if (window && window->MenuBar()) return window->MenuBar();
    Ref<Application> app = Application::Instance();
    return app ? app->MenuBar() : nullptr;
}

void MenuView::UseWindow(Window* window) {
    windowInUse() = window ? window->weak_from_this() : std::weak_ptr<Window>();
}

Ref<Window> MenuView::WindowInUse() {
    std::shared_ptr<Window> window = windowInUse().lock();
    if (window && !window->IsClosed()) return Ref<Window>(window);
    return WindowList::Front();
}

void MenuView::InstallShortcutFilter() {
    static ShortcutFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new ShortcutFilter(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace fw
