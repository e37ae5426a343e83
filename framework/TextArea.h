// A box of plain text, several lines long, that can be made read-only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Color.h"
#include "framework/RectControl.h"

namespace fw {

class TextArea : public RectControl {
public:
    TextArea();
    ~TextArea() override;

    // Lines end with a carriage return (U+000D); each shows as a line of its own.
    std::string Text() const;
    void Text(const std::string& t);
    // Read-only text can be selected and scrolled, but typing changes nothing.
    bool ReadOnly() const { return readOnly_; }
    void ReadOnly(bool b);
    // Multiline text wraps long lines at the right edge; single-line text does not.
    bool Multiline() const { return multiline_; }
    void Multiline(bool b);
    // The text scrolls vertically (the bar shows once the text is longer than the area).
    bool ScrollbarVertical() const { return scrollV_; }
    void ScrollbarVertical(bool b);
    bool ScrollbarHorizontal() const { return scrollH_; }
    void ScrollbarHorizontal(bool b);
    bool Border() const { return border_; }
    void Border(bool b);
    // In pixels, as for Label; 0 for the platform's size.
    int32_t TextSize() const { return textSize_; }
    void TextSize(int32_t size);
    const std::string& TextFont() const { return textFont_; }
    void TextFont(const std::string& name);
    Color TextColor() const { return textColor_; }
    void TextColor(Color c);
    Color BackColor() const { return backColor_; }
    void BackColor(Color c);

private:
    void ApplyFont();
    void ApplyColors();
    void ApplyScrollbars();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string textFont_ = "System";
    int32_t textSize_ = 0;
    bool readOnly_ = false, multiline_ = true, scrollV_ = true, scrollH_ = false, border_ = true;
    Color textColor_{0, 0, 0}, backColor_{255, 255, 255};
};

}  // namespace fw
