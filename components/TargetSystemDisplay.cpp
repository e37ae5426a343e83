// The target-system mark and its picture accessor.
#include "components/TargetSystemDisplay.h"

#include "framework/ResourcePicture.h"

void TargetSystemDisplay::Event_Paint(fw::Graphics& g) {
    // The tile at (0, 32); while the picture is missing nothing is drawn.
    g.DrawPicture(TargetSystemPict(), 0, 0, 16, 8, 0, 32, 16, 8);
}

std::string TargetSystemDisplay::VersionInfo() const {
    return "2011-12-22,1";
}

fw::Ref<fw::Picture> TargetSystemPict() {
    static fw::ResourcePicture picture("TargetSystemPict.png");
    return picture.Get();
}
