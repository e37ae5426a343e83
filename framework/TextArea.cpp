// Text areas on a plain-text editor that fills the control.
#include "framework/TextArea.h"

#include <QPlainTextEdit>
#include <QPointer>

#include "framework/ToolkitWidgets.h"

namespace fw {

// The editor is held through a QPointer, so each method checks it is still alive; once it is gone
// setters only record their value.
struct TextArea::Impl {
    QPointer<QPlainTextEdit> edit;
};

TextArea::TextArea() : impl_(std::make_unique<Impl>()) {
    auto* edit = new QPlainTextEdit();
    // Wraps at word boundaries, or anywhere when one word is wider than the area; Multiline
    // decides whether wrapping happens at all.
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setUndoRedoEnabled(false);
    impl_->edit = edit;
    FillControl(Widget(), edit);
    // Pushes each field's default into the new editor, so the getters and the widget agree from
    // the start.
    Multiline(multiline_);
    Border(border_);
    ApplyScrollbars();
    ApplyColors();
    ApplyFont();
}

TextArea::~TextArea() = default;

std::string TextArea::Text() const {
    if (!impl_->edit) return {};
    QString s = impl_->edit->toPlainText();
    // The editor's line feeds become carriage returns, the line end this class hands out.
    s.replace('\n', '\r');
    return s.toStdString();
}

void TextArea::Text(const std::string& t) {
    if (!impl_->edit) return;
    QString s = QString::fromStdString(t);
    // CR LF goes first so it becomes one line feed rather than two; lone CRs follow.
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    impl_->edit->setPlainText(s);
    // The caret and view return to the start of the new text.
    impl_->edit->moveCursor(QTextCursor::Start);
}

void TextArea::ReadOnly(bool b) {
    readOnly_ = b;
    if (impl_->edit) impl_->edit->setReadOnly(b);
}

void TextArea::Multiline(bool b) {
    multiline_ = b;
    if (impl_->edit) impl_->edit->setLineWrapMode(b ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TextArea::ScrollbarVertical(bool b) {
    scrollV_ = b;
    ApplyScrollbars();
}

void TextArea::ScrollbarHorizontal(bool b) {
    scrollH_ = b;
    ApplyScrollbars();
}

void TextArea::ApplyScrollbars() {
    if (!impl_->edit) return;
    // A disabled bar never shows; an enabled one appears only when the text overflows.
    impl_->edit->setVerticalScrollBarPolicy(scrollV_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    impl_->edit->setHorizontalScrollBarPolicy(scrollH_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TextArea::Border(bool b) {
    border_ = b;
    if (impl_->edit) impl_->edit->setFrameShape(b ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TextArea::TextSize(int32_t size) {
    textSize_ = size;
    ApplyFont();
}

void TextArea::TextFont(const std::string& name) {
    textFont_ = name;
    ApplyFont();
}

void TextArea::ApplyFont() {
    if (impl_->edit) impl_->edit->setFont(ToolkitFont(textFont_, textSize_, false));
}

void TextArea::TextColor(Color c) {
    textColor_ = c;
    ApplyColors();
}

void TextArea::BackColor(Color c) {
    backColor_ = c;
    ApplyColors();
}

void TextArea::ApplyColors() {
    if (!impl_->edit) return;
    QPalette pal = impl_->edit->palette();
    // Only red, green and blue are used; Text colours the characters and Base the area behind
    // them.
    pal.setColor(QPalette::Text, QColor(textColor_.Red(), textColor_.Green(), textColor_.Blue()));
    pal.setColor(QPalette::Base, QColor(backColor_.Red(), backColor_.Green(), backColor_.Blue()));
    impl_->edit->setPalette(pal);
}

}  // namespace fw
