// Copy and Paste through the clipboard, and picture files dropped on the windows.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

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

void TForm1::Paste1Click() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return;
    const QString fileName = localFileOf(*data);
    if (!data->hasImage() && fileName.isEmpty()) {
        platform_.showMessage(this, programTitle(),
                              QStringLiteral("The clipboard holds no picture."), MessageIcon::None);
        return;
    }
    if (!confirmDiscard()) return;
    if (data->hasImage()) {
        Picture picture;
        {
            BusyCursor busy;
            picture = files::fromQImageOnWhite(qvariant_cast<QImage>(data->imageData()));
        }
        openPicture(std::move(picture));
        return;
    }
    openChoice_.fileName = fileName;
    if (showFile(fileName)) openedPicture();
}

// A picture from the clipboard came without a file: it carries none of the last file's
// metadata into the next Save.
void TForm1::openPicture(Picture picture) {
    session_.setPicture(std::move(picture));
    photoMetadata_ = {};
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
