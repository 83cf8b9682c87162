#pragma once

#include <QFileDialog>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

#include "platform/Platform.h"

class QLabel;
class QTimer;

namespace pindle {

// What the file dialogs show of the selected file: the picture scaled down into a box, with
// its size below it, or why it cannot be shown.
struct PicturePreview {
    QImage image;  // null when there is no picture to show
    QString text;  // "605 x 469", or the reason
};

// Reads a file for the preview through the same readers and checks as Open, so that a
// damaged, truncated or giant file gives a reason instead of harming the dialog. Pictures
// larger than `maxPixels` are not decoded for a preview. Folders and missing names give an
// empty preview.
PicturePreview previewPicture(const QString& fileName, QSize box, std::int64_t maxPixels);

// The open and save dialogs for pictures: Qt's own file dialog (not the desktop's, so that
// the preview can be added) with a preview of the selected file beside the list. The save
// dialog does not ask about replacing a file; the caller asks about the final name.
class PictureFileDialog : public QFileDialog {
    Q_OBJECT
  public:
    PictureFileDialog(QWidget* owner, QFileDialog::AcceptMode mode, const QStringList& filters,
                      const FileChoice& start);

    // The choice after the dialog was confirmed.
    FileChoice choice() const;

    // Shows the preview of a file at once (the dialog waits a moment after each change of
    // the selection, so that moving through a folder does not decode every file on the way).
    void showPreview(const QString& fileName);
    QLabel* previewImageLabel() const { return picture_; }
    QLabel* previewTextLabel() const { return text_; }

    // Pictures beyond this many pixels are not decoded for a preview.
    static constexpr std::int64_t kPreviewMaxPixels = std::int64_t{1} << 26;
    static constexpr int kPreviewSide = 200;

  private:
    QStringList filters_;
    QLabel* picture_;
    QLabel* text_;
    QTimer* delay_;
    QString pending_;
};

}  // namespace pindle
