// A canvas whose content lives in an off-screen picture that its subclass redraws on every change.
#pragma once

#include <cstdint>
#include <string>

#include "framework/Canvas.h"
#include "framework/Event.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"

class OffscreenCanvas : public fw::Canvas {
public:
    OffscreenCanvas();

    void Event_Open() override;
    void Event_Paint(fw::Graphics& g) override;
    virtual void CreateOffscreen(int32_t depth, bool oldRenderer);
    virtual void DisposeOffscreen();
    virtual std::string VersionInfo() const;
    virtual bool RefOffscreenAvail() const;
    virtual int32_t GetMouseLocalX() const;
    virtual int32_t GetMouseLocalY() const;
    virtual int32_t ScaledPosX(int32_t x) const;
    virtual int32_t ScaledPosY(int32_t y) const;
    virtual bool IsPointIn(int32_t x, int32_t y) const;

    // Raised at the end of opening, after Initialize: the holder makes the picture here.
    fw::Event<void(OffscreenCanvas&)> Created;

protected:
    virtual void PaintOffscreen() {}
    virtual void RefreshPicture(bool immediate);
    virtual void Initialize() {}
    virtual void OffscreenCreated() {}
    virtual void OffscreenDisposed() {}
    virtual void PaintCanvas(fw::Graphics& g);

    fw::Ref<fw::Picture> OffscreenPicture;
    fw::Ref<fw::Graphics> OffscreenGraphics;
    int32_t ItsWidth = 0;
    int32_t ItsHeight = 0;
    int32_t ItsDepth = 0;
    bool IsOffscreenAveil = false;
    int32_t ItsFixedWidth = 0;
    int32_t ItsFixedHeight = 0;
};
