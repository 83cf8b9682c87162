#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include "picture/Picture.h"

namespace pindle {

// The size of the label that shows `text` in `font`: as wide as its widest line and one
// line high per line ("\n" separates lines).
QSize textLabelSize(const QString& text, const QFont& font);

// The label's look, rendered offscreen: `text` at the top left of a `size` image, in `font`
// without antialiasing and in `fontColour`, on a background of another colour. Every pixel
// of a letter has exactly `fontColour`; no other pixel has it.
QImage renderTextLabel(const QString& text, const QFont& font, QColor fontColour, QSize size);

// Stamps the text: renders the label at `size` and copies exactly its pixels in the font's
// colour into the picture, the label's top-left pixel landing on (left, top). Pixels
// outside the picture are skipped.
void stampText(Picture& picture, const QString& text, const QFont& font, QColor fontColour,
               QSize size, int left, int top);

}  // namespace pindle
