// Copy and Paste through the clipboard, and picture files dropped on the windows.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QResizeEvent>
#include <QUrl>

#include "files/PictureFiles.h"
#include "files/QtPicture.h"
#include "main/PindleMain.h"
#include "picture/MemoryReuse.h"
#include "platform/BusyCursor.h"
#include "platform/ErrorGuard.h"
#include "platform/Platform.h"

namespace pindle {

namespace {

// The local file a dropped or pasted address or name stands for; empty when there is none.
QString localFileOf(const QMimeData& data) {
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) return url.toLocalFile();
    if (!data.hasText()) return {};
    const QString text = data.text().trimmed();
    if (text.isEmpty() || text.contains(QLatin1Char('\n'))) return {};
    const QUrl url(text);
    if (url.isLocalFile()) return url.toLocalFile();
    return QFileInfo(text).isFile() ? text : QString();
}

// The bytes of a picture file on the clipboard: PNG first (what programs copy most), then any
// other picture type offered.
QByteArray pictureBytesOf(const QMimeData& data) {
    const QString png = QStringLiteral("image/png");
    if (data.hasFormat(png)) {
        const QByteArray bytes = data.data(png);
        if (!bytes.isEmpty()) return bytes;
    }
    for (const QString& format : data.formats()) {
        if (!format.startsWith(QLatin1String("image/"))) continue;
        const QByteArray bytes = data.data(format);
        if (!bytes.isEmpty()) return bytes;
    }
    return {};
}

}  // namespace

void TForm1::attachPanel(QWidget& panel) {
    panel_ = &panel;
    panel.setAcceptDrops(true);
    panel.installEventFilter(this);
}

void TForm1::Copy1Click() {
    const Picture picture = session_.picture();
    if (refuseEmptyPicture(picture)) return;
    BusyCursor busy;
    const QImage image = files::toQImage(picture);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setData(QStringLiteral("image/png"), png);
    QApplication::clipboard()->setMimeData(data);
}

// Picture data goes through Open's readers, chosen by its content whatever type it is offered
// under (a HEIC put there as "image/png" is read as HEIC): orientation, colour profile, limits
// and helper processes as for a file. Toolkit image data alone (no bytes of a file) is taken as
// it is.
void TForm1::Paste1Click() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return;
    const QString fileName = localFileOf(*data);
    const QByteArray bytes = pictureBytesOf(*data);
    if (bytes.isEmpty() && !data->hasImage() && fileName.isEmpty()) {
        platform_.showMessage(this, programTitle(), tr("The clipboard holds no picture."),
                              MessageIcon::None);
        return;
    }
    if (!confirmDiscard()) return;
    if (!bytes.isEmpty()) {
        startOpening({}, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), tr("Clipboard"));
        return;
    }
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull()) {
            platform_.showMessage(this, programTitle(),
                                  QString::fromLatin1(files::kErrorNoPictureText) +
                                      QLatin1Char('\n') + tr("Clipboard") + QLatin1Char('\n') +
                                      tr("This file type cannot be opened"),
                                  MessageIcon::None);
            return;
        }
        Picture picture;
        {
            BusyCursor busy;
            picture = files::fromQImageOnWhite(image);
        }
        openPicture(std::move(picture));
        return;
    }
    openChoice_.fileName = fileName;
    loadpic(fileName);
}

// A picture from the clipboard came without a file: it carries none of the last file's
// metadata into the next Save.
void TForm1::openPicture(Picture picture) {
    session_.setPicture(std::move(picture));
    photoMetadata_ = {};
    documentName_.clear();
    openedPicture();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() && !localFileOf(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString fileName = event->mimeData() ? localFileOf(*event->mimeData()) : QString();
    if (fileName.isEmpty()) return;
    event->acceptProposedAction();
    // Opened once the drop is over: the question and the reading must not run inside the
    // drag and drop's own event handling.
    QMetaObject::invokeMethod(
        this, [this, fileName] { openFile(fileName); }, Qt::QueuedConnection);
}

// Drops on the tool panel are taken as drops on this window.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (opening_ && filterWhileOpening(event)) return true;
    if (watched == ClientArea->viewport() && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        fitWorkAreaToClient(resize->oldSize(), resize->size());
    }
    if (panel_ && watched == panel_) {
        if (event->type() == QEvent::DragEnter) {
            dragEnterEvent(static_cast<QDragEnterEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::Drop) {
            dropEvent(static_cast<QDropEvent*>(event));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace pindle
