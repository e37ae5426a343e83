// A visible control with a rectangle on its window, a cursor and repaint requests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Control.h"

namespace fw {

class MouseCursor;
class ControlWidget;

class RectControl : public Control {
public:
    RectControl();
    ~RectControl() override;

    int32_t Left() const;
    void Left(int32_t v);
    int32_t Top() const;
    void Top(int32_t v);
    int32_t Width() const;
    void Width(int32_t v);
    int32_t Height() const;
    void Height(int32_t v);
    bool Visible() const;
    void Visible(bool v);
    bool Enabled() const;
    void Enabled(bool v);

    // The page of a tab panel that the control sits on: 0 on the window itself, else page n (from 1) of the
    // panel named by InitialParent. A control on a page shows only while that page's tab is selected.
    int32_t TabPanelIndex() const { return tabPanelIndex_; }
    void TabPanelIndex(int32_t page);
    const std::string& InitialParent() const { return initialParent_; }
    void InitialParent(const std::string& panelName);
    // Whether its page is the one shown now (true for a control on the window itself).
    bool OnShownPage() const { return pageShown_; }
    // Looks again which page the panel shows (the panel calls it when its selection changes).
    void UpdatePage();

    // The cursor shown while the mouse is over the control; nil for the default one.
    Ref<fw::MouseCursor> MouseCursor() const { return cursor_; }
    void MouseCursor(const Ref<fw::MouseCursor>& c);

    // Asks for a repaint at the next update; with eraseBackground false the old face stays under the paint.
    virtual void Refresh(bool eraseBackground = true);
    // How many repaints were asked for since the control was made (tests read it).
    int64_t RefreshRequests() const { return refreshRequests_; }
    // Repaints now when a repaint is pending.
    void UpdateNow();
    bool RefreshPending() const { return refreshPending_; }
    void RefreshDone() { refreshPending_ = false; }

    void AttachToWindow(fw::Window* window) override;

    // The toolkit widget, or null once its window has destroyed it.
    ControlWidget* Widget() const { return widget_; }
    void WidgetDestroyed() { widget_ = nullptr; }

protected:
    // A subclass follows size changes here (a canvas resizes its face).
    virtual void SizeChanged() {}
    // Refresh asks for a repaint at the next turn of the event loop; UpdateNow (or that turn) flushes it.
    virtual void RequestRepaint();
    virtual void FlushRefresh();

private:
    void ApplyGeometry();
    void ApplyVisibility();
    ControlWidget* widget_ = nullptr;
    std::string initialParent_;
    int32_t tabPanelIndex_ = 0;
    bool pageShown_ = true;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true, enabled_ = true;
    Ref<fw::MouseCursor> cursor_;
    int64_t refreshRequests_ = 0;
    bool refreshPending_ = false;
};

}  // namespace fw
