// Tabs over pages: the controls placed on a page show only while its tab is selected.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/RectControl.h"

namespace fw {

// A control goes on page n (counted from 1) by naming the panel as its InitialParent and n as its
// TabPanelIndex; its position stays in window coordinates.
class TabPanel : public RectControl {
public:
    TabPanel();
    ~TabPanel() override;

    // The tab titles, separated by carriage returns (U+000D).
    const std::string& TabDefinition() const { return definition_; }
    void TabDefinition(const std::string& d);
    int32_t TabCount() const;
    std::string Caption(int32_t tab) const;
    // The selected tab, counted from 0.
    int32_t Value() const { return value_; }
    void Value(int32_t tab);
    // Compact tabs: less padding around the titles.
    bool SmallTabs() const { return smallTabs_; }
    void SmallTabs(bool b);
    // In pixels, as for Label; 0 for the platform's size.
    int32_t TextSize() const { return textSize_; }
    void TextSize(int32_t size);
    const std::string& TextFont() const { return textFont_; }
    void TextFont(const std::string& name);

    void AttachToWindow(fw::Window* window) override;

private:
    void Selected(int32_t tab);
    void ApplyFont();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string definition_, textFont_ = "System";
    int32_t value_ = 0, textSize_ = 0;
    bool smallTabs_ = false;
};

}  // namespace fw
