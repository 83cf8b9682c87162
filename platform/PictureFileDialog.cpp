#include "platform/PictureFileDialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <new>

#include "files/PictureFiles.h"
#include "files/QtPicture.h"
#include "filters/Zoom.h"
#include "picture/PictureLimits.h"

namespace pindle {

namespace {

constexpr int kPreviewSeconds = 5;

}  // namespace

PicturePreview previewPicture(const QString& fileName, QSize box, std::int64_t maxPixels) {
    PicturePreview preview;
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists() || info.isDir()) return preview;

    // The same readers and checks as Open; only the size limit may be lower, and a metafile
    // that takes long to draw is given up sooner: the dialog waits for its preview.
    files::ReadLimits limits;
    limits.maxPixels = maxPixels;
    limits.helper.cpuSeconds = kPreviewSeconds;
    limits.helper.wallSeconds = kPreviewSeconds;
    Picture picture;
    try {
        picture = files::readPictureFile(files::localFileName(fileName), limits);
    } catch (const PictureTooLarge& e) {
        preview.text =
            pictureSizeAllowed(e.width(), e.height())
                ? QStringLiteral("%1 x %2 (too large for a preview)").arg(e.width()).arg(e.height())
                : QString::fromUtf8(e.what());
        return preview;
    } catch (const std::bad_alloc&) {
        preview.text = QStringLiteral("Not enough memory for this picture");
        return preview;
    } catch (const std::exception& e) {
        preview.text = QString::fromUtf8(e.what());
        return preview;
    }
    const int w = picture.width();
    const int h = picture.height();
    preview.text = QStringLiteral("%1 x %2").arg(w).arg(h);
    if (picture.isEmpty() || box.isEmpty()) return preview;

    // Scaled down to fit the box (never up), each side at least one pixel; the zoom's area
    // averaging makes a fair small picture. The half pixel keeps truncation from losing one.
    const double scale = std::min({1.0, double(box.width()) / w, double(box.height()) / h});
    const int tw = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int th = std::max(1, static_cast<int>(std::lround(h * scale)));
    const Picture small =
        tw == w && th == h ? picture : zoompic(picture, (ext(tw) + 0.5L) / w, (ext(th) + 0.5L) / h);
    preview.image = files::toQImage(small);
    return preview;
}

PictureFileDialog::PictureFileDialog(QWidget* owner, QFileDialog::AcceptMode mode,
                                     const QStringList& filters, const FileChoice& start)
    : QFileDialog(owner), filters_(filters) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(mode);
    setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setNameFilters(filters);
    const int index = start.filterIndex - 1;
    if (index >= 0 && index < filters.size()) selectNameFilter(filters[index]);
    if (!start.fileName.isEmpty()) selectFile(start.fileName);

    auto* panel = new QWidget(this);
    picture_ = new QLabel(panel);
    picture_->setObjectName(QStringLiteral("previewPicture"));
    picture_->setFixedSize(kPreviewSide, kPreviewSide);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);
    text_ = new QLabel(panel);
    text_->setObjectName(QStringLiteral("previewText"));
    text_->setFixedWidth(kPreviewSide);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(picture_);
    column->addWidget(text_);
    column->addStretch();
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    else
        layout()->addWidget(panel);

    delay_ = new QTimer(this);
    delay_->setSingleShot(true);
    delay_->setInterval(150);
    connect(delay_, &QTimer::timeout, this, [this] { showPreview(pending_); });
    auto schedule = [this](const QString& name) {
        pending_ = name;
        delay_->start();
    };
    // The list's current file, and a name typed (or completed) in the name field, which
    // selects a file without making it the list's current one.
    connect(this, &QFileDialog::currentChanged, this, schedule);
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(edit, &QLineEdit::textChanged, this, [this, schedule](const QString& text) {
            if (!text.isEmpty()) schedule(directory().absoluteFilePath(text));
        });
    // The file the dialog starts on is previewed too.
    if (!start.fileName.isEmpty()) schedule(start.fileName);
    resize(sizeHint().expandedTo(QSize(760, 440)));
}

FileChoice PictureFileDialog::choice() const {
    const QStringList files = selectedFiles();
    const int chosen = static_cast<int>(filters_.indexOf(selectedNameFilter()));
    return FileChoice{files.isEmpty() ? QString() : files.front(), chosen < 0 ? 1 : chosen + 1};
}

void PictureFileDialog::showPreview(const QString& fileName) {
    delay_->stop();
    PicturePreview preview;
    try {
        preview = previewPicture(fileName, picture_->size() - QSize(4, 4), kPreviewMaxPixels);
    } catch (const std::exception& e) {
        // Out of memory, say: the dialog goes on without a preview.
        preview = PicturePreview{QImage(), QString::fromUtf8(e.what())};
    }
    picture_->setPixmap(preview.image.isNull() ? QPixmap() : QPixmap::fromImage(preview.image));
    text_->setText(preview.text);
}

}  // namespace pindle
