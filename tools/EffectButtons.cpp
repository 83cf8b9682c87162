/*
 * Builds checkable speed buttons for the tool panel and places the buttons of table effects that
 * belong to one page. addEffectButtons walks the effect table in order, skips entries without a
 * glyph or on another page, and gives each remaining entry the next free place, makes its button
 * through makeSpeedButton, and wires its click to the caller's callback with that entry.
 */
#include "tools/EffectButtons.h"

#include <QButtonGroup>
#include <stdexcept>

#include "platform/SpeedButton.h"

namespace pindle {

SpeedButton* makeSpeedButton(QWidget* parent, const char* name, int x, int y, const char* glyph,
                             QButtonGroup* group) {
    // The glyph name picks a PNG among the program's compiled-in resources under
    // :/pindle/buttons/.
    auto* button = new SpeedButton(parent, QStringLiteral(":/pindle/buttons/") +
                                               QString::fromLatin1(glyph) + QStringLiteral(".png"));
    button->setObjectName(QString::fromLatin1(name));
    button->move(x, y);
    button->setCheckable(true);
    group->addButton(button);
    return button;
}

std::vector<SpeedButton*> addEffectButtons(
    QWidget* parent, int page, QButtonGroup* group, std::span<const QPoint> places,
    std::span<const PointerEffect> table, const std::function<void(const PointerEffect&)>& chosen) {
    std::vector<SpeedButton*> buttons;
    for (const PointerEffect& pointer : table) {
        if (!pointer.button || pointerPage(pointer) != page) continue;
        // The place index is the count of buttons made so far, so an effect past the last place
        // throws instead of reading beyond the span.
        if (buttons.size() == places.size())
            throw std::logic_error(std::string("no room on the panel for the button of ") +
                                   pointer.name);
        const QPoint at = places[buttons.size()];
        const std::string name = std::string("SpeedButton_") + pointer.name;
        SpeedButton* button =
            makeSpeedButton(parent, name.c_str(), at.x(), at.y(), pointer.button, group);
        button->setToolTip(QString::fromLatin1(pointer.name));
        // The lambda holds a reference into the table, so the table must outlive the button; using
        // the button as context drops the connection when the button is destroyed.
        QObject::connect(button, &SpeedButton::clicked, button,
                         [&pointer, chosen] { chosen(pointer); });
        buttons.push_back(button);
    }
    return buttons;
}

}  // namespace pindle
