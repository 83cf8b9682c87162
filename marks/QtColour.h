#pragma once

#include <QColor>

#include "picture/Colour.h"

namespace pindle {

// Between the picture's 0x00BBGGRR colours and Qt's.
inline QColor toQColor(Colour c) {
    return QColor(redOf(c), greenOf(c), blueOf(c));
}
inline Colour fromQColor(const QColor& c) {
    const QColor rgbColour = c.toRgb();
    return rgb(rgbColour.red(), rgbColour.green(), rgbColour.blue());
}

}  // namespace pindle
