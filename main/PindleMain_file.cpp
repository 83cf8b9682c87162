// Open and Save, the recent files and the window title.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QThread>

#include "files/PictureFiles.h"
#include "files/QtPicture.h"
#include "main/PindleMain.h"
#include "picture/MemoryReuse.h"
#include "platform/BusyCursor.h"
#include "platform/ErrorGuard.h"
#include "platform/Platform.h"

namespace pindle {

namespace {

// The dialogs' entries, "Title (*.ending ...)", with the titles in the program's language.
QStringList qtFilters(const std::vector<std::string>& filters) {
    QStringList list;
    for (const std::string& f : filters) {
        const QString filter = QString::fromStdString(f);
        const qsizetype patterns = filter.indexOf(QStringLiteral(" ("));
        if (patterns <= 0) {
            list << filter;
            continue;
        }
        const QByteArray title = filter.left(patterns).toUtf8();
        list << QCoreApplication::translate("PictureFormats", title.constData()) +
                    filter.mid(patterns);
    }
    return list;
}

// The titles of the formats' table that are words, for the translations.
[[maybe_unused]] constexpr const char* kFormatTitles[] = {
    QT_TRANSLATE_NOOP("PictureFormats", "All pictures"),
    QT_TRANSLATE_NOOP("PictureFormats", "Icon"),
    QT_TRANSLATE_NOOP("PictureFormats", "Windows metafile"),
    QT_TRANSLATE_NOOP("PictureFormats", "Enhanced metafile"),
};

// The reasons the readers give, in the program's language where they are ours: the readers
// of today's formats and the conditions around them. Others (libraries' own texts) stay.
QString translatedReason(const QString& reason) {
    static const char* const exact[] = {
        QT_TRANSLATE_NOOP("OpenMessages", "The file does not exist"),
        QT_TRANSLATE_NOOP("OpenMessages", "The file is empty"),
        QT_TRANSLATE_NOOP("OpenMessages", "This is a folder, not a file"),
        QT_TRANSLATE_NOOP("OpenMessages", "This is not a regular file (a device, pipe or socket)"),
        QT_TRANSLATE_NOOP("OpenMessages", "This file type cannot be opened"),
        QT_TRANSLATE_NOOP("OpenMessages", "Not enough memory for this picture"),
        QT_TRANSLATE_NOOP("OpenMessages", "The picture decoder (pindle-decoder) is not installed"),
        QT_TRANSLATE_NOOP("OpenMessages", "A WebP file holds at most 16383 x 16383 pixels"),
        QT_TRANSLATE_NOOP("OpenMessages", "no valid header"),
        QT_TRANSLATE_NOOP("OpenMessages", "the sizes disagree"),
        QT_TRANSLATE_NOOP("OpenMessages", "the picture cannot be decoded"),
        QT_TRANSLATE_NOOP("OpenMessages", "the first frame cannot be decoded"),
        QT_TRANSLATE_NOOP("OpenMessages", "the animation cannot be read"),
        QT_TRANSLATE_NOOP("OpenMessages", "no picture size"),
        QT_TRANSLATE_NOOP("OpenMessages", "The file is truncated"),
        QT_TRANSLATE_NOOP("OpenMessages", "no picture in it"),
        QT_TRANSLATE_NOOP("OpenMessages", "no colour table"),
        QT_TRANSLATE_NOOP("OpenMessages", "an empty frame"),
    };
    for (const char* text : exact)
        if (reason == QLatin1String(text)) return QCoreApplication::translate("OpenMessages", text);
    static const QRegularExpression onlyThese(
        QStringLiteral("^This file type cannot be opened \\(only (.+)\\)$"));
    static const QRegularExpression notA(QStringLiteral("^This is not a (\\w+) file$"));
    static const QRegularExpression damaged(
        QStringLiteral("^Damaged (PNG|GIF|WebP|TIFF|HEIF) file: (.*)$"));
    if (const auto m = onlyThese.match(reason); m.hasMatch())
        return QCoreApplication::translate("OpenMessages",
                                           "This file type cannot be opened (only %1)")
            .arg(m.captured(1).replace(QStringLiteral(" and "),
                                       QCoreApplication::translate("OpenMessages", " and ")));
    if (const auto m = notA.match(reason); m.hasMatch())
        return QCoreApplication::translate("OpenMessages", "This is not a %1 file")
            .arg(m.captured(1));
    if (const auto m = damaged.match(reason); m.hasMatch())
        return QCoreApplication::translate("OpenMessages", "Damaged %1 file: %2")
            .arg(m.captured(1), translatedReason(m.captured(2)));
    return reason;
}

// Open's message, "Error, no picture", the name and the reason: the first two as they are.
QString translatedOpenMessage(const QString& message) {
    QStringList lines = message.split(QLatin1Char('\n'));
    if (lines.size() < 3) return message;
    const QString reason = lines.mid(2).join(QLatin1Char('\n'));
    lines = lines.mid(0, 2);
    lines << translatedReason(reason);
    return lines.join(QLatin1Char('\n'));
}

constexpr int kRecentFiles = 8;

}  // namespace

// A picture that loads becomes the restore point and the only history state, with the tool
// panel on its first page. A cancelled or failed Open changes nothing at all; with unsaved
// changes the user is asked first.
void TForm1::Open1Click() {
    if (!confirmDiscard()) return;
    openpic();
}

// The file is taken as if chosen in the open dialog, which starts from it next time.
void TForm1::openFile(const QString& fileName) {
    run([&] {
        if (!confirmDiscard()) return;
        openChoice_.fileName = fileName;
        loadpic(fileName);
    });
}

bool TForm1::openpic() {
    const std::optional<FileChoice> choice =
        platform_.chooseOpenFile(this, qtFilters(files::openFilters()), openChoice_);
    if (!choice) return false;
    openChoice_ = *choice;
    loadpic(choice->fileName);
    return true;
}

void TForm1::loadpic(const QString& fileName) {
    startOpening(fileName, {}, QFileInfo(fileName).fileName());
}

// The reader runs on a thread of its own (the decoders that need limits run in their helper
// processes from there), so the windows keep repainting. Until it ends, the program's input is
// held back (a click on the picture would be an edit about to be replaced) but Escape, which
// drops the reading.
void TForm1::startOpening(const QString& fileName, std::vector<std::uint8_t> bytes,
                          const QString& shownName) {
    cancelOpening();
    auto result = std::make_shared<files::OpenResult>();
    const std::string name =
        fileName.isEmpty() ? shownName.toStdString() : files::localFileName(fileName);
    const bool fromFile = !fileName.isEmpty();
    auto dropped = std::make_shared<std::atomic<bool>>(false);
    QThread* reader = QThread::create([result, name, fromFile, dropped, bytes = std::move(bytes)] {
        files::ReadLimits limits;
        limits.helper.dropped = dropped.get();
        try {
            *result = fromFile ? files::openPictureFile(name, limits)
                               : files::openPictureData(bytes, name, limits);
        } catch (...) {
            result->ok = false;
            result->message = std::string(files::kErrorNoPictureText) + "\n" + name +
                              "\nNot enough memory for this picture";
        }
    });
    readers_.append(reader);
    connect(reader, &QThread::finished, this, [this, reader] {
        readers_.removeOne(reader);
        reader->deleteLater();
        openingRead(reader);
    });
    opening_ = std::make_unique<Opening>(Opening{fileName, reader, result, dropped});
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    qApp->installEventFilter(this);
    StatusBar1->showMessage(tr("Opening %1… (Esc cancels)").arg(shownName));
    reader->start();
}

void TForm1::cancelOpening() {
    if (!opening_) return;
    opening_->dropped->store(true);
    opening_.reset();
    endOpeningState();
    emit openingFinished();
}

void TForm1::endOpeningState() {
    qApp->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
    StatusBar1->clearMessage();
}

// The reader's picture replaces the one on screen only now; a dropped reading is ignored.
// Every failure, a refused size or a lack of memory included, ends here with one message: an
// icon's in a box of its own, ownerless, whose text names the file and the failure; the others
// as "Error, no picture", the name and the reason.
void TForm1::openingRead(QThread* reader) {
    if (!opening_ || opening_->reader != reader) return;
    const std::unique_ptr<Opening> done = std::move(opening_);
    endOpeningState();
    run([&] {
        files::OpenResult& opened = *done->result;
        if (!opened.ok) {
            const QString text = QString::fromUtf8(opened.message);
            if (opened.iconFailure)
                platform_.showMessage(nullptr, QString::fromLatin1(files::kIconFailureCaption),
                                      text, MessageIcon::None);
            else
                platform_.showMessage(this, programTitle(), translatedOpenMessage(text),
                                      MessageIcon::None);
            return;
        }
        session_.setPicture(std::move(opened.picture));
        photoMetadata_ = std::move(opened.metadata);
        documentName_ = done->fileName;
        if (!done->fileName.isEmpty()) rememberRecentFile(done->fileName);
        openedPicture();
    });
    emit openingFinished();
}

// The pictures let go here (the earlier history, restore point and sketch) are handed back
// to the system.
void TForm1::openedPicture() {
    emit newPictureShown();
    session_.setRestorePicture(session_.picture());
    session_.turnToPage(DeformPage);
    resetHistory();
    markSaved();
    returnFreedMemory();
}

bool TForm1::filterWhileOpening(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                cancelOpening();
                return true;
            }
            [[fallthrough]];
        case QEvent::ShortcutOverride:
            // Accepted, so that no shortcut runs either.
            event->accept();
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

void TForm1::rememberRecentFile(const QString& fileName) {
    const QString name = QFileInfo(fileName).absoluteFilePath();
    recentFiles_.removeAll(name);
    recentFiles_.prepend(name);
    while (recentFiles_.size() > kRecentFiles) recentFiles_.removeLast();
    RecentFiles1->clear();
    for (int i = 0; i < recentFiles_.size(); ++i) {
        const QString file = recentFiles_[i];
        QAction* item = RecentFiles1->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(file).fileName()));
        item->setToolTip(file);
        connect(item, &QAction::triggered, this, [this, file] { openFile(file); });
    }
    RecentFiles1->setEnabled(true);
}

void TForm1::showTitle() {
    QString title = programTitle();
    if (!documentName_.isEmpty())
        title += QStringLiteral(" - ") + QFileInfo(documentName_).fileName();
    if (hasUnsavedChanges()) title += QLatin1Char('*');
    setWindowTitle(title);
}

bool TForm1::refuseEmptyPicture(const Picture& picture) {
    if (!picture.isEmpty()) return false;
    platform_.showMessage(this, programTitle(), QString::fromLatin1(files::kPleaseInputPictureText),
                          MessageIcon::None);
    return true;
}

void TForm1::Save1Click() {
    savePicture();
}

// The picture's own file when it has one: its name and folder, in its format when the
// program writes it, otherwise as JPEG under the same base name. Otherwise the dialog starts
// from what was chosen last.
FileChoice TForm1::saveProposal() const {
    if (documentName_.isEmpty()) return saveChoice_;
    const std::string name = files::localFileName(documentName_);
    if (const std::optional<files::SaveFormat> format = files::saveFormatForName(name))
        return {documentName_, static_cast<int>(*format)};
    return {files::displayFileName(files::saveName(name, files::SaveFormat::Jpeg)),
            static_cast<int>(files::SaveFormat::Jpeg)};
}

// Entry 1 writes JPEG, entry 2 BMP, 3 PNG, 4 WebP, under the chosen name with its extension
// replaced, unless the name's own extension names one of them, which then decides. The
// file is written beside the target and renamed over it only when complete, so a failure
// (reported by the error guard) leaves an existing file as it was. Replacing an existing file
// is asked about here, for the final name; the dialog itself does not ask.
bool TForm1::savePicture() {
    const Picture picture = session_.picture();
    if (refuseEmptyPicture(picture)) return false;
    const std::optional<FileChoice> choice =
        platform_.chooseSaveFile(this, qtFilters(files::saveFilters()), saveProposal());
    if (!choice) return false;
    // The dialog starts next time from the name and entry chosen here, as the user typed it.
    saveChoice_ = *choice;
    const files::SaveTarget save = files::saveTarget(files::localFileName(choice->fileName),
                                                     files::saveFormatOfEntry(choice->filterIndex));
    const std::string& target = save.name;
    const QString targetName = files::displayFileName(target);

    // A folder of that name is not replaced; the write below says why.
    const QFileInfo existing(targetName);
    if (existing.exists() && !existing.isDir() &&
        !platform_.askYesNo(this, programTitle(),
                            tr("%1 already exists. Replace it?").arg(targetName)))
        return false;
    {
        BusyCursor busy;
        files::writePictureFile(target, picture, save.format, photoMetadata_);
    }
    documentName_ = targetName;
    markSaved();
    return true;
}

}  // namespace pindle
