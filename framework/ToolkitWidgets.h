// Internal: the Qt widgets behind windows and controls.
#pragma once

#include <QFont>
#include <QMainWindow>
#include <QWidget>
#include <cstdint>
#include <string>

namespace fw {

class Canvas;
class RectControl;
class Window;

// Qt's platforms without a screen (offscreen, minimal): no pointer of their own, no stacking of windows.
bool HeadlessPlatform();

class ControlWidget : public QWidget {
public:
    explicit ControlWidget(RectControl* owner);
    ~ControlWidget() override;
    void Disown() { owner_ = nullptr; }
    // Flushes the owner's pending repaint at the next turn of the event loop (once, however often asked).
    void ScheduleFlush();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    Canvas* AsCanvas() const;
    // A press or a release of the left button goes to the canvas; any other control passes it on.
    void DeliverButton(QMouseEvent* e, void (Canvas::*deliver)(int32_t, int32_t));
    RectControl* owner_;
    bool flushScheduled_ = false;
};

class ContentWidget : public QWidget {
public:
    explicit ContentWidget(Window* owner);
    void Disown() { owner_ = nullptr; }
    // The window's Width and Height, so that a resizeable window also opens at its own size.
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    Window* owner_;
};

class WindowWidget : public QMainWindow {
public:
    explicit WindowWidget(Window* owner);
    ~WindowWidget() override;
    ContentWidget* Content() const { return content_; }
    void Disown();
    Window* Owner() const { return owner_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void UndoRefusedMinimize();

    Window* owner_;
    ContentWidget* content_;
};

// Puts a toolkit widget inside a control's widget, filling it at every size.
void FillControl(ControlWidget* host, QWidget* inner);
// A control's font: "System" or "" is the platform's; size in pixels, 0 for the platform's size. Japanese
// text takes the Japanese forms of the shared ideographs.
QFont ToolkitFont(const std::string& name, int32_t size, bool bold);

// The mouse position in global coordinates, from the last mouse event where the platform has no cursor.
QPoint GlobalMousePosition();
void NoteMousePosition(const QWidget* receiver, const QPointF& local);
// The mouse position relative to a widget of a window.
QPoint MousePositionIn(const QWidget* content);
// The window that received the last mouse event; null when that was no window of ours.
Window* WindowOfLastMouse();

}  // namespace fw
