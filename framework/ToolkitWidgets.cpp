// The Qt widgets behind windows and controls: they forward paints, mouse, keys and closing.
#include "framework/ToolkitWidgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "framework/Canvas.h"
#include "framework/Platform.h"
#include "framework/Surface.h"
#include "framework/Window.h"

namespace fw {
namespace {
struct LastMouse {
    QPoint global;
    QPointer<QWidget> window;  // the top-level that received it
    QPoint inWindow;           // relative to that top-level, free of its position on the screen
};
LastMouse& lastMouse() {
    static LastMouse m;
    return m;
}
bool platformHasCursor() {
    static const bool has =
        QGuiApplication::platformName() != "offscreen" && QGuiApplication::platformName() != "minimal";
    return has;
}
}  // namespace

QPoint GlobalMousePosition() {
    return platformHasCursor() ? QCursor::pos() : lastMouse().global;
}

void NoteMousePosition(const QWidget* receiver, const QPointF& local) {
    LastMouse& m = lastMouse();
    QPoint p = local.toPoint();
    m.global = receiver->mapToGlobal(p);
    m.window = receiver->window();
    m.inWindow = receiver->mapTo(receiver->window(), p);
}

QPoint MousePositionIn(const QWidget* content) {
    const LastMouse& m = lastMouse();
    // Where the platform has no cursor, a window that moved since the last event must not shift the point.
    if (!platformHasCursor() && m.window && m.window == content->window())
        return content->mapFrom(content->window(), m.inWindow);
    return content->mapFromGlobal(GlobalMousePosition());
}

ControlWidget::ControlWidget(RectControl* owner) : owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

ControlWidget::~ControlWidget() {
    if (owner_) owner_->WidgetDestroyed();
}

Canvas* ControlWidget::AsCanvas() const {
    return dynamic_cast<Canvas*>(owner_);
}

void ControlWidget::paintEvent(QPaintEvent*) {
    Canvas* canvas = AsCanvas();
    if (!canvas) return;
    if (!canvas->TakeFaceFresh()) canvas->PaintFace();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPoint(0, 0), canvas->Face().Image());
    canvas->NotePresented();
}

void ControlWidget::ScheduleFlush() {
    if (flushScheduled_) return;
    flushScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        flushScheduled_ = false;
        if (owner_) Platform::Guard([this] { owner_->UpdateNow(); });
    });
}

void ControlWidget::mousePressEvent(QMouseEvent* e) {
    NoteMousePosition(this, e->position());
    Canvas* canvas = AsCanvas();
    if (!canvas) {
        // Only canvases take presses; on other controls a press reaches the window as one on its background.
        e->ignore();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    QPoint p = e->position().toPoint();
    canvas->DeliverMouseDown(p.x(), p.y());
}

void ControlWidget::mouseMoveEvent(QMouseEvent* e) {
    NoteMousePosition(this, e->position());
    Canvas* canvas = AsCanvas();
    if (!canvas) return;
    QPoint p = e->position().toPoint();
    canvas->DeliverMouseMove(p.x(), p.y(), (e->buttons() & Qt::LeftButton) != 0);
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* e) {
    NoteMousePosition(this, e->position());
    Canvas* canvas = AsCanvas();
    if (!canvas) {
        e->ignore();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    QPoint p = e->position().toPoint();
    canvas->DeliverMouseUp(p.x(), p.y());
}

void ControlWidget::enterEvent(QEnterEvent* e) {
    NoteMousePosition(this, e->position());
    if (Canvas* canvas = AsCanvas()) canvas->DeliverMouseEnter();
}

void ControlWidget::leaveEvent(QEvent*) {
    if (Canvas* canvas = AsCanvas()) canvas->DeliverMouseExit();
}

void FillControl(ControlWidget* host, QWidget* inner) {
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(inner);
}

QFont ToolkitFont(const std::string& name, int32_t size, bool bold) {
    QFont font = QApplication::font();
    QString family = name.empty() || name == "System" ? font.family() : QString::fromStdString(name);
    font.setFamilies({family, QStringLiteral("Noto Sans CJK JP")});
    if (size > 0) font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

ContentWidget::ContentWidget(Window* owner) : owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
}

QSize ContentWidget::sizeHint() const {
    return owner_ ? QSize(owner_->Width(), owner_->Height()) : QWidget::sizeHint();
}

void ContentWidget::mousePressEvent(QMouseEvent* e) {
    NoteMousePosition(this, e->position());
    if (!owner_ || e->button() != Qt::LeftButton) return;
    QPoint p = e->position().toPoint();
    Window* w = owner_;
    Platform::Guard([&] { w->Event_MouseDown(p.x(), p.y()); });
}

void ContentWidget::keyPressEvent(QKeyEvent* e) {
    if (!owner_) return;
    // Keys that carry a menu modifier belong to the menu shortcuts.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        e->ignore();
        return;
    }
    std::string key = e->text().toStdString();
    Window* w = owner_;
    Platform::Guard([&] { w->Event_KeyDown(key); });
}

WindowWidget::WindowWidget(Window* owner) : owner_(owner), content_(new ContentWidget(owner)) {
    setCentralWidget(content_);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

WindowWidget::~WindowWidget() {
    Disown();
}

void WindowWidget::Disown() {
    owner_ = nullptr;
    if (content_) content_->Disown();
}

void WindowWidget::closeEvent(QCloseEvent* e) {
    if (!owner_) {
        e->accept();
        return;
    }
    bool closes = true;
    Window* w = owner_;
    Platform::Guard([&] { closes = w->RequestCloseFromToolkit(); });
    if (closes)
        e->accept();
    else
        e->ignore();
}

void WindowWidget::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && owner_) owner_->MoveToFront();
    if (e->type() == QEvent::WindowStateChange && owner_) UndoRefusedState();
    QMainWindow::changeEvent(e);
}

void WindowWidget::UndoRefusedState() {
    // Some window managers maximise or minimise a window whatever buttons and size limits it asked for.
    Qt::WindowStates refused;
    if (!owner_->Zoomable()) refused |= Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!owner_->MinimizeButton()) refused |= Qt::WindowMinimized;
    if (!(windowState() & refused)) return;
    // At the next turn: the window system is still in the middle of the change.
    QTimer::singleShot(0, this, [this, refused] {
        if (windowState() & refused) setWindowState(windowState() & ~refused);
    });
}

void WindowWidget::keyPressEvent(QKeyEvent* e) {
    // A key that no widget took reaches the window's KeyDown, as one typed on its background.
    if (owner_ && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        std::string key = e->text().toStdString();
        Window* w = owner_;
        Platform::Guard([&] { w->Event_KeyDown(key); });
        return;
    }
    QMainWindow::keyPressEvent(e);
}

}  // namespace fw
