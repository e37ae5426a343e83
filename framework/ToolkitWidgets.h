// Internal: the Qt widgets behind windows and controls.
#pragma once

#include <QMainWindow>
#include <QWidget>

namespace fw {

class Canvas;
class RectControl;
class Window;

class ControlWidget : public QWidget {
public:
    explicit ControlWidget(RectControl* owner);
    ~ControlWidget() override;
    void Disown() { owner_ = nullptr; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    Canvas* AsCanvas() const;
    RectControl* owner_;
};

class ContentWidget : public QWidget {
public:
    explicit ContentWidget(Window* owner);
    void Disown() { owner_ = nullptr; }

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
    void keyPressEvent(QKeyEvent* e) override;

private:
    Window* owner_;
    ContentWidget* content_;
};

// The mouse position in global coordinates, from the last mouse event where the platform has no cursor.
QPoint GlobalMousePosition();
void NoteMousePosition(const QPoint& global);

}  // namespace fw
