// Open and Save.
#include <QFileInfo>

#include "files/PictureFiles.h"
#include "files/QtPicture.h"
#include "main/PindleMain.h"
#include "picture/MemoryReuse.h"
#include "platform/BusyCursor.h"
#include "platform/ErrorGuard.h"
#include "platform/Platform.h"

namespace pindle {

namespace {

QStringList qtFilters(const std::vector<std::string>& filters) {
    QStringList list;
    for (const std::string& f : filters) list << QString::fromStdString(f);
    return list;
}

}  // namespace

// A picture that loads becomes the restore point and the only history state, with the tool
// panel on its first page. A cancelled or failed Open changes nothing at all; with unsaved
// changes the user is asked first.
void TForm1::Open1Click() {
    if (!confirmDiscard()) return;
    if (!openpic()) return;
    openedPicture();
}

// The file is taken as if chosen in the open dialog, which starts from it next time.
void TForm1::openFile(const QString& fileName) {
    run([&] {
        if (!confirmDiscard()) return;
        openChoice_.fileName = fileName;
        if (!showFile(fileName)) return;
        openedPicture();
    });
}

bool TForm1::openpic() {
    const std::optional<FileChoice> choice =
        platform_.chooseOpenFile(this, qtFilters(files::openFilters()), openChoice_);
    if (!choice) return false;
    openChoice_ = *choice;
    return showFile(choice->fileName);
}

bool TForm1::showFile(const QString& fileName) {
    std::optional<Picture> picture = loadpic(fileName);
    if (!picture) return false;
    session_.setPicture(std::move(*picture));
    return true;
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

// The reader comes from the file's content, or where that says nothing from the name's ending
// (PictureFiles.h); the photo's metadata is kept for Save. Every failure, a refused size or a lack
// of memory included, ends here with one message: an icon's in a box of its own, ownerless, whose
// text names the file and the failure; the others as "Error, no picture", the name and the reason.
std::optional<Picture> TForm1::loadpic(const QString& fileName) {
    files::OpenResult opened;
    {
        BusyCursor busy;
        opened = files::openPictureFile(files::localFileName(fileName));
    }
    if (opened.ok) {
        photoMetadata_ = std::move(opened.metadata);
        return std::move(opened.picture);
    }
    const QString text = QString::fromUtf8(opened.message);
    if (opened.iconFailure)
        platform_.showMessage(nullptr, QString::fromLatin1(files::kIconFailureCaption), text,
                              MessageIcon::None);
    else
        platform_.showMessage(this, programTitle(), text, MessageIcon::None);
    return std::nullopt;
}

bool TForm1::refuseEmptyPicture(const Picture& picture) {
    if (!picture.isEmpty()) return false;
    platform_.showMessage(this, programTitle(), QString::fromLatin1(files::kPleaseInputPictureText),
                          MessageIcon::None);
    return true;
}

// Entry 1 writes JPEG, entry 2 BMP, 3 PNG, 4 WebP, under the chosen name with its extension
// replaced, unless the name's own extension names one of them, which then decides. The
// file is written beside the target and renamed over it only when complete, so a failure
// (reported by the error guard) leaves an existing file as it was. Replacing an existing file
// is asked about here, for the final name; the dialog itself does not ask.
void TForm1::Save1Click() {
    const Picture picture = session_.picture();
    if (refuseEmptyPicture(picture)) return;
    const std::optional<FileChoice> choice =
        platform_.chooseSaveFile(this, qtFilters(files::saveFilters()), saveChoice_);
    if (!choice) return;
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
                            QStringLiteral("%1 already exists. Replace it?").arg(targetName)))
        return;
    {
        BusyCursor busy;
        files::writePictureFile(target, picture, save.format, photoMetadata_);
    }
    markSaved();
}

}  // namespace pindle
