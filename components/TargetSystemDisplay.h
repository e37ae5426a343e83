// A canvas that shows the target system's mark: one 16 x 8 tile of "TargetSystemPict.png".
#pragma once

#include <string>

#include "framework/Canvas.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/Ref.h"

class TargetSystemDisplay : public fw::Canvas {
public:
    void Event_Paint(fw::Graphics& g) override;
    virtual std::string VersionInfo() const;
};

// "TargetSystemPict.png" from the resources folder, loaded on first use and kept; nil while it cannot be
// loaded, and then looked for again at the next call.
fw::Ref<fw::Picture> TargetSystemPict();
