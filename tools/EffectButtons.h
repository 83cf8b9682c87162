#pragma once

#include <QPoint>
#include <functional>
#include <span>
#include <vector>

#include "session/PointerEffects.h"

class QButtonGroup;
class QWidget;

namespace pindle {

class SpeedButton;

// A checkable speed button drawn with resources/buttons/<glyph>.png, in its group.
SpeedButton* makeSpeedButton(QWidget* parent, const char* name, int x, int y, const char* glyph,
                             QButtonGroup* group);

// The buttons of the effects on `page` that have a button of their own, in the table's order,
// at the free `places` left by the page's fixed buttons. Each is named
// "SpeedButton_<effect>" and calls `chosen` with its effect when it is clicked. More such
// effects than places is a fault of the table.
std::vector<SpeedButton*> addEffectButtons(QWidget* parent, int page, QButtonGroup* group,
                                           std::span<const QPoint> places,
                                           std::span<const PointerEffect> table,
                                           const std::function<void(const PointerEffect&)>& chosen);

}  // namespace pindle
