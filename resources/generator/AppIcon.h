#pragma once

#include <QDir>

// Writes the application icon into root/icons: pindle.svg, and pindle-N.png for each size
// a desktop looks for (16 to 256 pixels), rendered from the same drawing.
void writeAppIcons(const QDir& root);
