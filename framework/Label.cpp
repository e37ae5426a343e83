// Labels on a QLabel that fills the control.
#include "framework/Label.h"

#include <QLabel>
#include <QPointer>

#include "framework/ToolkitWidgets.h"

namespace fw {

struct Label::Impl {
    QPointer<QLabel> label;
};

Label::Label() : impl_(std::make_unique<Impl>()) {
    auto* label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setContentsMargins(0, 0, 0, 0);
    impl_->label = label;
    FillControl(Widget(), label);
    TextAlign(textAlign_);
    TextColor(textColor_);
    ApplyFont();
}

Label::~Label() = default;

void Label::Text(const std::string& t) {
    text_ = t;
    if (impl_->label) impl_->label->setText(QString::fromStdString(t));
}

void Label::TextSize(int32_t size) {
    textSize_ = size;
    ApplyFont();
}

void Label::TextFont(const std::string& name) {
    textFont_ = name;
    ApplyFont();
}

void Label::Bold(bool b) {
    bold_ = b;
    ApplyFont();
}

void Label::ApplyFont() {
    if (impl_->label) impl_->label->setFont(ToolkitFont(textFont_, textSize_, bold_));
}

void Label::TextAlign(int32_t align) {
    textAlign_ = align;
    if (!impl_->label) return;
    Qt::Alignment h = align == 2 ? Qt::AlignHCenter : align == 3 ? Qt::AlignRight : Qt::AlignLeft;
    impl_->label->setAlignment(h | Qt::AlignTop);
}

void Label::TextColor(Color c) {
    textColor_ = c;
    if (!impl_->label) return;
    QPalette pal = impl_->label->palette();
    pal.setColor(QPalette::WindowText, QColor(c.Red(), c.Green(), c.Blue()));
    impl_->label->setPalette(pal);
}

}  // namespace fw
