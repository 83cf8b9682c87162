// The live mirror in the work area: laid over the work area's picture (which stays as it is
// underneath and shows again when the mirror closes), the live picture fitted as a photo is,
// a bar with the mirror's choices, Snapshot and Record. Clicks on the picture place the chosen
// click effect there.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace pindle {

namespace mirror {
class Mirror;
}

class MirrorPanel : public QWidget {
    Q_OBJECT
  public:
    MirrorPanel(mirror::Mirror& mirror, QWidget* over);

    QCheckBox* MirroredBox;
    QComboBox* PresetBox;
    QComboBox* ClickEffectBox;
    QPushButton* SnapshotButton;
    QPushButton* RecordButton;
    QPushButton* CloseButton;
    QLabel* NoteLabel;

    // The click effect chosen ("bulge", "pinch", "twirlright", "twirlleft").
    QString clickEffect() const;
    // The frame pixel under a point of this widget; false outside the picture.
    bool framePoint(QPoint at, QPoint& frame) const;
    // Where the picture is drawn, in this widget.
    QRect pictureRect() const;

  signals:
    void clicked(QPoint framePoint);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    mirror::Mirror& mirror_;
    QWidget* bar_;
};

}  // namespace pindle
