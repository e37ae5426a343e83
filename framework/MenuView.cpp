// Presents menu trees with Qt, runs the enabling pass and dispatches choices and shortcuts.
#include "framework/MenuView.h"

#include <QApplication>
#include <QKeyEvent>

#include "framework/Application.h"
#include "framework/MenuBar.h"
#include "framework/Platform.h"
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

class ShortcutFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, e);
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) !=
            Qt::ControlModifier)
            return false;
        int key = k->key();
        bool plain = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
        if (!plain) return false;
        Ref<MenuBar> bar = MenuView::BarInForce();
        if (!bar) return false;
        Ref<MenuItem> item = bar->ItemForShortcut(std::string(1, static_cast<char>(key)));
        if (!item) return false;
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        if (k->isAutoRepeat()) return true;
        Platform::Guard([&] {
            MenuView::EnablingPass(*bar);
            if (item->Enabled()) MenuView::Choose(*item);
        });
        return true;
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
                if (model->Enabled()) Choose(*model);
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
        QObject::connect(view->menu, &QMenu::aboutToShow, [model] {
            Platform::Guard([model] {
                MenuItem* top = model;
                while (top->Parent()) top = top->Parent();
                EnablingPass(*top);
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

void MenuView::EnablingPass(MenuItem& root) {
    PassOver(root);
    if (Ref<Window> front = WindowList::Front()) front->Event_EnableMenuItems();
}

void MenuView::Choose(MenuItem& item) {
    if (item.IsSeparator() || !item.Enabled()) return;
    if (Ref<Window> front = WindowList::Front()) {
        auto r = front->Handlers().Run(item);
        if (r && *r) return;
    }
    Ref<Application> app = Application::Instance();
    if (app) {
        auto r = app->Handlers().Run(item);
        if (r && *r) return;
        if (!r && item.IsQuitItem()) app->Quit();
    }
}

Ref<MenuBar> MenuView::BarInForce() {
    if (Ref<Window> front = WindowList::Front())
        if (front->MenuBar()) return front->MenuBar();
    Ref<Application> app = Application::Instance();
    return app ? app->MenuBar() : nullptr;
}

void MenuView::InstallShortcutFilter() {
    static ShortcutFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new ShortcutFilter(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace fw
