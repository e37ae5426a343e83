// Labels on a QLabel that fills the control.
#include "framework/Label.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "framework/ToolkitWidgets.h"

namespace fw {

namespace {

// The line as the label lays it out, from the pen's start: its advance, how far its glyphs reach past either
// end of it, and its height (ascent and descent).
struct Line {
    double advance, overLeft, overRight, height;
    // Margins that keep the overhanging glyphs inside the label at any alignment.
    int MarginLeft() const { return static_cast<int>(std::ceil(overLeft)); }
    int MarginRight() const { return static_cast<int>(std::ceil(overRight)); }
};

Line Measure(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // The layout takes each glyph's own font, so a fallback font's taller line counts.
    QFontMetricsF metrics(font);
    double advance = line.isValid() ? line.naturalTextWidth() : 0;
    double height = line.isValid() ? line.ascent() + line.descent() : metrics.height();
    QRectF ink = text.isEmpty() ? QRectF() : metrics.boundingRect(text);
    return {advance, std::max(0.0, -ink.left()), std::max(0.0, ink.right() - advance), height};
}

// The line's box in a label of the given width, inside the margins, for the alignment (0 or 1 left, 2 centre,
// 3 right).
Label::Box Place(const Line& line, int32_t align, int32_t width) {
    double room = width - line.MarginLeft() - line.MarginRight();
    double start = line.MarginLeft() + (align == 2   ? (room - line.advance) / 2
                                        : align == 3 ? room - line.advance
                                                     : 0);
    auto left = static_cast<int32_t>(std::floor(start - line.overLeft));
    auto right = static_cast<int32_t>(std::ceil(start + line.advance + line.overRight));
    return {left, 0, right - left, static_cast<int32_t>(std::ceil(line.height))};
}

}  // namespace

struct Label::Impl {
    QPointer<QLabel> label;
    QFont drawn;
};

Label::Label() : impl_(std::make_unique<Impl>()) {
    auto* label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setContentsMargins(0, 0, 0, 0);
    impl_->label = label;
    FillControl(Widget(), label);
    TextAlign(textAlign_);  // and the font
    TextColor(textColor_);
}

Label::~Label() = default;

void Label::Text(const std::string& t) {
    text_ = t;
    if (impl_->label) impl_->label->setText(QString::fromStdString(t));
    ApplyFont();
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

void Label::SizeChanged() {
    ApplyFont();
}

void Label::ApplyFont() {
    QFont font = ToolkitFont(textFont_, textSize_, bold_);
    if (font.pixelSize() <= 0) font.setPixelSize(QFontInfo(font).pixelSize());
    const QString text = QString::fromStdString(text_);
    // A label that has no size yet keeps its text size until it gets one.
    if (Width() > 0 && Height() > 0) {
        auto fits = [&] {
            Box box = Place(Measure(font, text), textAlign_, Width());
            return box.left >= 0 && box.left + box.width <= Width() && box.height <= Height();
        };
        while (font.pixelSize() > 1 && !fits()) font.setPixelSize(font.pixelSize() - 1);
    }
    impl_->drawn = font;
    if (!impl_->label) return;
    impl_->label->setFont(font);
    Line line = Measure(font, text);
    impl_->label->setContentsMargins(line.MarginLeft(), 0, line.MarginRight(), 0);
}

int32_t Label::DrawnTextSize() const {
    return impl_->drawn.pixelSize();
}

Label::Box Label::DrawnTextBox() const {
    return Place(Measure(impl_->drawn, QString::fromStdString(text_)), textAlign_, Width());
}

void Label::TextAlign(int32_t align) {
    textAlign_ = align;
    if (impl_->label) {
        Qt::Alignment h = align == 2 ? Qt::AlignHCenter : align == 3 ? Qt::AlignRight : Qt::AlignLeft;
        impl_->label->setAlignment(h | Qt::AlignTop);
    }
    ApplyFont();
}

void Label::TextColor(Color c) {
    textColor_ = c;
    if (!impl_->label) return;
    QPalette pal = impl_->label->palette();
    pal.setColor(QPalette::WindowText, QColor(c.Red(), c.Green(), c.Blue()));
    impl_->label->setPalette(pal);
}

}  // namespace fw
