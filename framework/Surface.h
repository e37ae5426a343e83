// Internal: the pixels behind a picture or a control's face, with the painter kept open between draws.
#pragma once

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

namespace fw {

class Surface {
public:
    Surface(int width, int height, int depth);
    Surface(QImage image, int depth);
    ~Surface();

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    int Depth() const { return depth_; }

    // The pixels, with every pending drawing finished (and reduced to black and white at depth 1).
    const QImage& Image();
    QPainter& Painter();
    void Finish();
    // Replaces the pixels (a control that changed size).
    void Resize(int width, int height);
    // Copies another image of the same size into this one.
    void Replace(const QImage& image);

    // Called after every drawing operation: a control schedules its repaint here.
    std::function<void()> changed;
    void NotifyChanged() {
        if (changed) changed();
    }

private:
    QImage image_;
    int depth_;
    std::unique_ptr<QPainter> painter_;
};

}  // namespace fw
