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
#include <cmath>

#include "framework/Canvas.h"
#include "framework/Platform.h"
#include "framework/Surface.h"
#include "framework/Window.h"

namespace fw {
namespace {
struct LastMouse {
    QPointF global;
    QPointer<QWidget> window;  // the top-level that received it
    QPointF inWindow;          // relative to that top-level, free of its position on the screen
};
LastMouse& lastMouse() {
    static LastMouse m;
    return m;
}
// The logical pixel that a position lies in. On a screen with more device pixels than logical ones a position
// falls inside a pixel, and rounding it would move every edge by half a pixel.
QPoint PixelAt(const QPointF& p) {
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}
// An event's position in the receiving widget, to the fraction of a pixel: the toolkit hands a child widget
// its position rounded, but keeps the exact one relative to the window.
QPointF ExactPosition(const QWidget* receiver, const QSinglePointEvent* e) {
    return e->scenePosition() - QPointF(receiver->mapTo(receiver->window(), QPoint(0, 0)));
}
// Whether the pointer is still where the last mouse event put it. The toolkit rounds the cursor's own
// position, so the event's is the exact one; where the platform has no cursor, it is all there is.
bool PointerStill() {
    const LastMouse& m = lastMouse();
    return m.window && (HeadlessPlatform() || QCursor::pos() == m.global.toPoint());
}
}  // namespace

bool HeadlessPlatform() {
    static const bool headless =
        QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal";
    return headless;
}

QPoint GlobalMousePosition() {
    if (PointerStill() || HeadlessPlatform()) return PixelAt(lastMouse().global);
    return QCursor::pos();
}

void NoteMousePosition(const QWidget* receiver, const QPointF& local) {
    LastMouse& m = lastMouse();
    m.global = receiver->mapToGlobal(local);
    m.window = receiver->window();
    m.inWindow = receiver->mapTo(receiver->window(), local);
}

QPoint MousePositionIn(const QWidget* content) {
    const LastMouse& m = lastMouse();
    // A window that moved since the last event must not shift the point.
    if (PointerStill() && m.window == content->window())
        return PixelAt(content->mapFrom(content->window(), m.inWindow));
    return content->mapFromGlobal(GlobalMousePosition());
}

Window* WindowOfLastMouse() {
    auto* widget = dynamic_cast<WindowWidget*>(lastMouse().window.data());
    return widget ? widget->Owner() : nullptr;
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
    DeliverButton(e, &Canvas::DeliverMouseDown);
}

void ControlWidget::mouseMoveEvent(QMouseEvent* e) {
    NoteMousePosition(this, ExactPosition(this, e));
    Canvas* canvas = AsCanvas();
    if (!canvas) return;
    QPoint p = PixelAt(ExactPosition(this, e));
    canvas->DeliverMouseMove(p.x(), p.y(), (e->buttons() & Qt::LeftButton) != 0);
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* e) {
    DeliverButton(e, &Canvas::DeliverMouseUp);
}

void ControlWidget::DeliverButton(QMouseEvent* e, void (Canvas::*deliver)(int32_t, int32_t)) {
    NoteMousePosition(this, ExactPosition(this, e));
    Canvas* canvas = AsCanvas();
    if (!canvas) {
        // Only canvases take presses; on other controls a press reaches the window as one on its background.
        e->ignore();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    QPoint p = PixelAt(ExactPosition(this, e));
    (canvas->*deliver)(p.x(), p.y());
}

void ControlWidget::enterEvent(QEnterEvent* e) {
    NoteMousePosition(this, ExactPosition(this, e));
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
    NoteMousePosition(this, ExactPosition(this, e));
    // Any button: a press is a press on the window, whichever button made it.
    if (!owner_) return;
    QPoint p = PixelAt(ExactPosition(this, e));
    Window* w = owner_;
    Platform::Guard([&] { w->Event_MouseDown(p.x(), p.y()); });
}

void ContentWidget::keyPressEvent(QKeyEvent* e) {
    // Every key gets here that no menu shortcut took, modifiers or not.
    if (!owner_) return;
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
    // A maximised, full-screen or tiled state is followed, not undone: a kiosk compositor maximises again at
    // once, and the two would loop for ever.
    if (e->type() == QEvent::WindowStateChange && owner_) UndoRefusedMinimize();
    QMainWindow::changeEvent(e);
}

void WindowWidget::paintEvent(QPaintEvent* e) {
    // Beside the menu bar and the content, where a window system made the window larger than they are.
    QPainter(this).fillRect(rect(), content_->palette().color(QPalette::Window));
    QMainWindow::paintEvent(e);
}

void WindowWidget::UndoRefusedMinimize() {
    // Some window managers minimise a window that has no minimise button.
    if (owner_->MinimizeButton() || !(windowState() & Qt::WindowMinimized)) return;
    // At the next turn: the window system is still in the middle of the change.
    QTimer::singleShot(0, this, [this] {
        if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
    });
}

void WindowWidget::keyPressEvent(QKeyEvent* e) {
    // A key that no widget took reaches the window's KeyDown, as one typed on its background.
    if (owner_) {
        std::string key = e->text().toStdString();
        Window* w = owner_;
        Platform::Guard([&] { w->Event_KeyDown(key); });
        return;
    }
    QMainWindow::keyPressEvent(e);
}

}  // namespace fw
