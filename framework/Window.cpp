// Windows: construction protocol, the window list, showing, modal runs and closing.
#include "framework/Window.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QPalette>
#include <QTimer>
#include <algorithm>

#include "framework/Application.h"
#include "framework/MenuView.h"
#include "framework/Platform.h"
#include "framework/RectControl.h"
#include "framework/ToolkitWidgets.h"
#include "framework/WindowList.h"

namespace fw {
namespace {

struct OpenQueue {
    bool held = false;
    std::vector<std::weak_ptr<Window>> pending;
};
OpenQueue& openQueue() {
    static OpenQueue q;
    return q;
}

}  // namespace

Window::Window() : widget_(std::make_unique<WindowWidget>(this)) {
    ApplyFlags();
}

Window::~Window() {
    widget_->Disown();
    controls_.clear();
    widget_.reset();
}

void Window::Construct() {
    if (constructed_) return;
    constructed_ = true;
    Layout();
    CreateControls();
    AddMenuHandlers();
    WindowList::Add(Ref<Window>(shared_from_this()));
    if (openQueue().held)
        openQueue().pending.push_back(weak_from_this());
    else
        OpenNow();
}

void Window::HoldOpens(bool hold) {
    auto& q = openQueue();
    q.held = hold;
    if (hold) return;
    auto pending = std::move(q.pending);
    q.pending.clear();
    for (auto& weak : pending)
        if (auto w = weak.lock()) w->OpenNow();
}

void Window::OpenNow() {
    if (opened_ || closed_) return;
    opened_ = true;
    auto self = shared_from_this();  // a handler may close the window while it opens
    // By index: an opening control may add controls to the window.
    for (size_t i = 0; i < controls_.size(); ++i) {  // NOLINT(modernize-loop-convert)
        Ref<Control> c = controls_[i];
        Platform::Guard([&] { c->Event_Open(); });
    }
    Platform::Guard([&] { Event_Open(); });
    if (visible_ && !closed_ && !modal_) Show();
}

void Window::MenuBar(const Ref<fw::MenuBar>& bar) {
    menuBar_ = bar;
    PresentMenuBar(bar);
}

void Window::PresentMenuBar(const Ref<fw::MenuBar>& bar) {
    if (presentedBar_ == bar) return;
    QMenuBar* qbar = widget_->menuBar();
    qbar->clear();
    presentedBar_ = bar;
    if (bar) {
        MenuView::InstallShortcutFilter();
        for (int32_t i = 0; i < bar->Count(); ++i) qbar->addMenu(MenuView::MenuFor(*bar->Item(i)));
    }
    qbar->setVisible(static_cast<bool>(bar));
    ApplyGeometry();
}

void Window::AddMenuHandler(const std::string& name, std::function<bool()> handler) {
    handlers_.Add(name, std::move(handler));
}

void Window::AddMenuHandler(const std::string& name, std::function<bool(int32_t)> handler) {
    handlers_.Add(name, std::move(handler));
}

void Window::AddControl(const std::string& name, const Ref<Control>& control) {
    control->Name(name);
    controls_.push_back(control);
    control->AttachToWindow(this);
}

Ref<Control> Window::FindControl(const std::string& name) const {
    for (auto& c : controls_)
        if (c->Name() == name) return c;
    return nullptr;
}

void Window::Title(const std::string& t) {
    title_ = t;
    widget_->setWindowTitle(QString::fromStdString(t));
}

void Window::Width(int32_t w) {
    width_ = w;
    ApplyGeometry();
}

void Window::Height(int32_t h) {
    height_ = h;
    ApplyGeometry();
}

bool Window::FixedSize() const {
    return !resizeable_ || (minWidth_ == maxWidth_ && minHeight_ == maxHeight_);
}

void Window::ApplyGeometry() {
    ContentWidget* content = widget_->Content();
    QWidget* bar = widget_->menuWidget();  // none until a bar is presented
    QLayout* layout = widget_->layout();
    if (!FixedSize()) {
        content->setMinimumSize(minWidth_, minHeight_);
        content->setMaximumSize(maxWidth_, maxHeight_);
        content->resize(width_, height_);
        if (bar) bar->setMaximumWidth(QWIDGETSIZE_MAX);
        widget_->setMinimumSize(0, 0);
        widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        widget_->adjustSize();
        return;
    }
    // The menu bar and the content keep their size at the top left whatever size a window manager or a
    // compositor imposes (maximised, full screen, tiled, kiosk); the window paints the rest in the back
    // colour.
    content->setMinimumSize(width_, height_);
    content->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (bar) bar->setMaximumWidth(width_);
    // The size is set here once, not by the layout, which would shrink an imposed size again whenever the
    // menu bar asks for a new layout.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->invalidate();
    QSize natural = layout->totalSizeHint();
    if (widget_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        widget_->setMinimumSize(natural.boundedTo(widget_->size()));
        return;
    }
    widget_->setMinimumSize(natural);
    // X11 window managers take equal limits as a fixed size. A Wayland compositor's configured size is cut
    // to the window's limits by the toolkit before it answers, and a compositor ends the connection of a
    // maximised window that answers with another size, so there the size has no upper limit.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    else
        widget_->setMaximumSize(natural);
    widget_->resize(natural);
}

void Window::ApplyFlags() {
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeButton_) f |= Qt::WindowCloseButtonHint;
    if (minimizeButton_) f |= Qt::WindowMinimizeButtonHint;
    if (maximizeButton_) f |= Qt::WindowMaximizeButtonHint;
    bool shown = widget_->isVisible();
    widget_->setWindowFlags(f);
    if (shown) widget_->show();
}

void Window::HasBackColor(bool b) {
    hasBackColor_ = b;
    BackColor(backColor_);
}

void Window::BackColor(Color c) {
    backColor_ = c;
    QPalette pal = widget_->Content()->palette();
    QColor qc =
        hasBackColor_ ? QColor(c.Red(), c.Green(), c.Blue()) : widget_->palette().color(QPalette::Window);
    pal.setColor(QPalette::Window, qc);
    widget_->Content()->setPalette(pal);
}

void Window::Show() {
    if (closed_) return;
    if (!opened_) {
        visible_ = true;
        return;
    }
    if (!menuBar_ && !modal_) {
        auto app = Application::Instance();
        PresentMenuBar(app ? app->MenuBar() : nullptr);
    }
    widget_->show();
    // A headless platform has nothing to raise and says so on every call.
    if (!HeadlessPlatform()) widget_->raise();
    widget_->activateWindow();
    MoveToFront();
}

void Window::MoveToFront() {
    if (!closed_ && constructed_) WindowList::MoveToFront(this);
}

void Window::ShowModal() {
    if (closed_) return;
    auto self = shared_from_this();
    modal_ = true;
    // Qt takes a new modality only when the window is shown again; a modal window shows no menu bar.
    if (widget_->isVisible()) widget_->hide();
    widget_->setWindowModality(Qt::ApplicationModal);
    if (!menuBar_) PresentMenuBar(nullptr);
    visible_ = true;
    if (!opened_) OpenNow();
    Show();
    QEventLoop loop;
    QObject::connect(widget_.get(), &QObject::destroyed, &loop, &QEventLoop::quit);
    while (!closed_) loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void Window::Close() {
    if (closed_) return;
    if (!Event_CancelClose(false)) CloseNow(false);
}

bool Window::RequestCloseFromToolkit() {
    if (closed_) return true;
    if (!closeButton_) return false;
    if (Event_CancelClose(false)) return false;
    CloseNow(false);
    return true;
}

void Window::CloseNow(bool appQuitting) {
    if (closed_) return;
    (void)appQuitting;
    auto self = shared_from_this();
    closed_ = true;
    Platform::Guard([&] { Event_Close(); });
    widget_->hide();
    WindowList::Remove(this);
    // The list's reference goes at the next turn of the event loop, so a window may close itself safely.
    QTimer::singleShot(0, [self] {});
}

void Window::UpdateNow() {
    for (auto& c : controls_) {
        if (auto* rc = dynamic_cast<RectControl*>(c.Raw())) rc->UpdateNow();
    }
}

bool Window::SaveScreenshot(const std::string& path) const {
    return widget_->grab().save(QString::fromStdString(path), "PNG");
}

int32_t WindowCount() {
    return WindowList::Count();
}
Ref<Window> WindowAt(int32_t index) {
    return WindowList::At(index);
}

}  // namespace fw
