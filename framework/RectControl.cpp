// Visible controls on a Qt widget.
#include "framework/RectControl.h"

#include "framework/MouseCursor.h"
#include "framework/MouseCursorImpl.h"
#include "framework/TabPanel.h"
#include "framework/ToolkitWidgets.h"
#include "framework/Window.h"

namespace fw {

RectControl::RectControl() : widget_(new ControlWidget(this)) {}

RectControl::~RectControl() {
    if (widget_) {
        widget_->Disown();
        delete widget_;
    }
}

int32_t RectControl::Left() const {
    return left_;
}
int32_t RectControl::Top() const {
    return top_;
}
int32_t RectControl::Width() const {
    return width_;
}
int32_t RectControl::Height() const {
    return height_;
}
void RectControl::Left(int32_t v) {
    left_ = v;
    ApplyGeometry();
}
void RectControl::Top(int32_t v) {
    top_ = v;
    ApplyGeometry();
}
// Width and Height also raise SizeChanged after the widget's geometry is set; Left and Top do not.
void RectControl::Width(int32_t v) {
    width_ = v;
    ApplyGeometry();
    SizeChanged();
}
void RectControl::Height(int32_t v) {
    height_ = v;
    ApplyGeometry();
    SizeChanged();
}

bool RectControl::Visible() const {
    return visible_;
}
void RectControl::Visible(bool v) {
    visible_ = v;
    ApplyVisibility();
}

// Nothing is applied before the control has a window, and AttachToWindow reapplies it through
// UpdatePage. The widget shows only when the control is visible and its tab page is the one shown.
void RectControl::ApplyVisibility() {
    if (widget_ && WindowPointer()) widget_->setVisible(visible_ && pageShown_);
}

void RectControl::TabPanelIndex(int32_t page) {
    tabPanelIndex_ = page;
    UpdatePage();
}

void RectControl::InitialParent(const std::string& panelName) {
    initialParent_ = panelName;
    UpdatePage();
}

void RectControl::UpdatePage() {
    bool shown = true;
    // TabPanelIndex counts pages from 1 and the panel's Value from 0, so page 2 shows when Value
    // is 1. Page 0, an empty parent name, or a named control that is no TabPanel leave the control
    // shown.
    if (tabPanelIndex_ > 0 && !initialParent_.empty() && WindowPointer()) {
        auto* panel = dynamic_cast<TabPanel*>(WindowPointer()->FindControl(initialParent_).Raw());
        if (panel) shown = panel->Value() + 1 == tabPanelIndex_;
    }
    pageShown_ = shown;
    ApplyVisibility();
}
bool RectControl::Enabled() const {
    return enabled_;
}
void RectControl::Enabled(bool v) {
    enabled_ = v;
    if (widget_) widget_->setEnabled(v);
}

void RectControl::ApplyGeometry() {
    // Stored sizes may be negative, but the widget gets 0 instead, so after Width(-5) Width()
    // returns -5 while the widget is 0 wide.
    if (widget_) widget_->setGeometry(left_, top_, std::max(width_, 0), std::max(height_, 0));
}

void RectControl::MouseCursor(const Ref<fw::MouseCursor>& c) {
    cursor_ = c;
    if (!widget_) return;
    if (c)
        widget_->setCursor(c->ItsImpl().cursor);
    else
        widget_->unsetCursor();
}

void RectControl::Refresh(bool) {
    // The argument is ignored. update() only schedules a paint on the event loop, while UpdateNow
    // paints at once and only when a request is pending.
    ++refreshRequests_;
    refreshPending_ = true;
    RequestRepaint();
}

void RectControl::RequestRepaint() {
    if (widget_) widget_->update();
}

void RectControl::UpdateNow() {
    if (refreshPending_) FlushRefresh();
}

void RectControl::FlushRefresh() {
    refreshPending_ = false;
    if (widget_ && widget_->isVisible()) widget_->repaint();
}

void RectControl::AttachToWindow(fw::Window* window) {
    Control::AttachToWindow(window);
    if (widget_ && window && window->Widget()) {
        // Qt hides a widget whose parent changes, so geometry and then visibility, through
        // UpdatePage, are applied again afterwards.
        widget_->setParent(window->Widget()->Content());
        ApplyGeometry();
    }
    UpdatePage();
}

}  // namespace fw
