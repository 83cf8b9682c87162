#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace pindle {

// A picture loaded for a button: the colour of its lower-left pixel is made transparent,
// so pictures are drawn on any background colour that they do not otherwise use. At a scale
// factor above 1 the picture drawn at twice the size ("name@2x.png") is used where there is
// one, so that it stays sharp.
QPixmap loadGlyph(const QString& path);

// A 25 x 21 button with a 24 x 20 picture, drawn raised and, while pressed or checked,
// sunken with the picture one pixel down and right. Disabled, it shows its greyed picture
// (the one given, or a greyed copy of the normal one).
class SpeedButton : public QAbstractButton {
    Q_OBJECT
  public:
    SpeedButton(QWidget* parent, const QString& glyphPath, const QString& disabledGlyphPath = {});

    QSize sizeHint() const override { return {25, 21}; }
    const QPixmap& glyph() const { return glyph_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap glyph_;
    QPixmap disabledGlyph_;
};

}  // namespace pindle
