// A line of static text on a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Color.h"
#include "framework/RectControl.h"

namespace fw {

// A press on a label is not the label's: it reaches the window's MouseDown, as a press on the background.
class Label : public RectControl {
public:
    Label();
    ~Label() override;

    const std::string& Text() const { return text_; }
    void Text(const std::string& t);
    // In pixels (the points of a 72-dpi screen, which the layouts were made for); 0 for the platform's size.
    int32_t TextSize() const { return textSize_; }
    void TextSize(int32_t size);
    // A font family; "System" or "" for the platform's own font.
    const std::string& TextFont() const { return textFont_; }
    void TextFont(const std::string& name);
    // 0 the default (left), 1 left, 2 centre, 3 right.
    int32_t TextAlign() const { return textAlign_; }
    void TextAlign(int32_t align);
    Color TextColor() const { return textColor_; }
    void TextColor(Color c);
    bool Bold() const { return bold_; }
    void Bold(bool b);

    // The platform's fonts run taller and wider than those the layouts were made for: a line that would not
    // fit the label at TextSize is drawn at the largest smaller pixel size at which it does, so no glyph is
    // cut.
    int32_t DrawnTextSize() const;
    // Where the drawn line lies in the label, by the metrics of the font it is drawn in: the line's ascent
    // and descent high, its advance wide, overhanging glyphs included.
    struct Box {
        int32_t left, top, width, height;
    };
    Box DrawnTextBox() const;

protected:
    void SizeChanged() override;

private:
    void ApplyFont();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string text_, textFont_ = "System";
    int32_t textSize_ = 0, textAlign_ = 0;
    Color textColor_{0, 0, 0};
    bool bold_ = false;
};

}  // namespace fw
