// The system object on the toolkit's own view of the input devices.
#include "framework/System.h"

#include <QGuiApplication>

namespace fw {

bool System::MouseDown() {
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

}  // namespace fw
