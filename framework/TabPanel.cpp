// Tab panels on a QTabWidget with empty pages; the page controls lie above it on the window.
#include "framework/TabPanel.h"

#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

#include "framework/ToolkitWidgets.h"
#include "framework/Window.h"

namespace fw {

struct TabPanel::Impl {
    QPointer<QTabWidget> tabs;
};

TabPanel::TabPanel() : impl_(std::make_unique<Impl>()) {
    auto* tabs = new QTabWidget();
    tabs->setUsesScrollButtons(false);
    impl_->tabs = tabs;
    FillControl(Widget(), tabs);
    QObject::connect(tabs, &QTabWidget::currentChanged, [this](int index) {
        // Not while the widget is being destroyed under us.
        if (index >= 0 && Widget()) Selected(index);
    });
    ApplyFont();
}

TabPanel::~TabPanel() {
    // The widget outlives nothing of ours: stop it from calling back while it is destroyed.
    if (impl_->tabs) QObject::disconnect(impl_->tabs, nullptr, nullptr, nullptr);
}

void TabPanel::TabDefinition(const std::string& d) {
    definition_ = d;
    QTabWidget* tabs = impl_->tabs;
    if (!tabs) return;
    int32_t keep = value_;
    QSignalBlocker block(tabs);
    while (tabs->count() > 0) {
        QWidget* page = tabs->widget(0);
        tabs->removeTab(0);
        delete page;
    }
    for (const QString& title : QString::fromStdString(d).split('\r')) tabs->addTab(new QWidget(), title);
    block.unblock();
    Value(keep);
}

int32_t TabPanel::TabCount() const {
    return impl_->tabs ? impl_->tabs->count() : 0;
}

std::string TabPanel::Caption(int32_t tab) const {
    if (!impl_->tabs || tab < 0 || tab >= impl_->tabs->count()) return {};
    return impl_->tabs->tabText(tab).toStdString();
}

void TabPanel::Value(int32_t tab) {
    QTabWidget* tabs = impl_->tabs;
    if (tabs && tabs->count() > 0) {
        if (tab < 0 || tab >= tabs->count()) return;  // no such tab: the selection stays
        if (tabs->currentIndex() != tab) {
            tabs->setCurrentIndex(tab);  // reports back through Selected
            return;
        }
    }
    Selected(tab);
}

void TabPanel::Selected(int32_t tab) {
    value_ = tab;
    fw::Window* w = WindowPointer();
    if (!w) return;
    for (auto& c : w->Controls()) {
        auto* rc = dynamic_cast<RectControl*>(c.Raw());
        if (rc && rc->InitialParent() == Name()) rc->UpdatePage();
    }
}

void TabPanel::AttachToWindow(fw::Window* window) {
    RectControl::AttachToWindow(window);
    Selected(value_);
}

void TabPanel::SmallTabs(bool b) {
    smallTabs_ = b;
    if (!impl_->tabs) return;
    impl_->tabs->tabBar()->setStyleSheet(b ? "QTabBar::tab { padding: 2px 8px; }" : "");
}

void TabPanel::TextSize(int32_t size) {
    textSize_ = size;
    ApplyFont();
}

void TabPanel::TextFont(const std::string& name) {
    textFont_ = name;
    ApplyFont();
}

void TabPanel::ApplyFont() {
    if (impl_->tabs) impl_->tabs->tabBar()->setFont(ToolkitFont(textFont_, textSize_, false));
}

}  // namespace fw
