// The standard keys, Copy and Paste through the clipboard, and picture files dropped on the
// windows.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <functional>

#include "files/PictureFiles.h"
#include "files/QtPicture.h"
#include "tests/files/FileTestSupport.h"
#include "tests/ui/UiTestSupport.h"

namespace pindle::test {
namespace {

namespace fs = std::filesystem;

// Each test starts with an empty clipboard and its own temporary directory for the files it
// writes.
class ClipboardTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Cleared so that content left by an earlier test cannot be pasted.
        QApplication::clipboard()->clear();
    }

    // A small picture, unlike the sample, written as a BMP file.
    Picture smallPicture() {
        // The picture is 31 x 17, with red x * 8 up to 240, green y * 15 up to 240, and blue 200.
        // Its size alone tells it apart from the 605 x 469 picture each case returns to.
        Picture p(31, 17);
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) p.setPixel(x, y, rgb(x * 8, y * 15, 200));
        return p;
    }
    QString writeFile(const Picture& p, const QString& name) {
        const QString file = dir.filePath(name);
        // BMP stores the pixels as they are, so the picture read back equals small exactly.
        files::writePictureFile(files::localFileName(file), p, files::SaveFormat::Bmp);
        return file;
    }

    // Edits, Undo, and another page: what a new picture resets.
    void editAndLeaveFirstPage() {
        // Two clicks and one Undo leave both an undo and a redo, and page 1 leaves the first page.
        // expectOpened() can then see each of these reset by a new picture.
        click({10, 10});
        click({20, 12});
        form().Undo1->trigger();
        tools().TabbedNotebook1->setCurrentIndex(1);
    }
    void expectOpened(const Picture& expected) {
        EXPECT_TRUE(samePicture(picture(), expected));
        EXPECT_TRUE(samePicture(form().restorepicture(), expected, "restore"));
        // A fresh picture has history index 1 and nothing to undo or redo.
        EXPECT_EQ(form().history().historyindex(), 1);
        EXPECT_EQ(form().history().undocount(), 0);
        EXPECT_EQ(form().history().redocount(), 0);
        EXPECT_FALSE(form().Undo1->isEnabled());
        EXPECT_FALSE(form().Redo1->isEnabled());
        EXPECT_EQ(tools().page(), 0);
        EXPECT_FALSE(form().hasUnsavedChanges());
    }

    void drop(QWidget* target, const QString& file) {
        // The mime data outlives both events, which only refer to it, and is deleted after the
        // queued handling has run.
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file)});
        const QPointF at(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // The drop is sent only after the enter event, and the enter must be accepted for a drop
        // to be taken.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        QApplication::processEvents();  // the drop opens once its handling is over
        delete data;
    }

    QTemporaryDir dir;
};

TEST_F(ClipboardTest, MenuItemsShowTheStandardKeys) {
    struct Case {
        QAction* action;
        QKeySequence::StandardKey key;
    };
    const Case cases[] = {
        {form().Open1, QKeySequence::Open},   {form().Save1, QKeySequence::Save},
        {form().Print1, QKeySequence::Print}, {form().Undo1, QKeySequence::Undo},
        {form().Redo1, QKeySequence::Redo},   {form().Copy1, QKeySequence::Copy},
        {form().Paste1, QKeySequence::Paste}, {form().Online1, QKeySequence::HelpContents},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action->text().toStdString());
        ASSERT_FALSE(c.action->shortcuts().isEmpty());
        // keyBindings() differs between platforms, so each action must carry every binding the
        // platform gives its standard key.
        for (const QKeySequence& key : QKeySequence::keyBindings(c.key))
            EXPECT_TRUE(c.action->shortcuts().contains(key)) << key.toString().toStdString();
    }
    // Redo carries both Ctrl+Y and Ctrl+Shift+Z whatever the platform's binding for Redo.
    EXPECT_TRUE(form().Redo1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    EXPECT_TRUE(form().Redo1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
}

TEST_F(ClipboardTest, UndoAndRedoKeysStepTheHistory) {
    // The form is made the active window so that key clicks reach its actions' shortcuts.
    form().activateWindow();
    QApplication::setActiveWindow(&form());
    const Picture original = picture();
    click({300, 200});
    const Picture edited = picture();
    QTest::keyClick(&form(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(picture(), original);
    QTest::keyClick(&form(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(picture(), edited);
    QTest::keyClick(&form(), Qt::Key_Z, Qt::ControlModifier);
    // After the Undo, Ctrl+Shift+Z must redo just as Ctrl+Y did.
    QTest::keyClick(&form(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(picture(), edited);
}

TEST_F(ClipboardTest, CopyPutsThePictureAsPng) {
    click({300, 200});
    form().Copy1->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(QStringLiteral("image/png")));
    QImage png;
    ASSERT_TRUE(png.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
    // The PNG bytes and the plain image are each compared with the shown picture, after flattening
    // onto white.
    EXPECT_TRUE(samePicture(files::fromQImageOnWhite(png), picture(), "copied-png"));
    ASSERT_TRUE(data->hasImage());
    EXPECT_TRUE(samePicture(files::fromQImageOnWhite(qvariant_cast<QImage>(data->imageData())),
                            picture(), "copied-image"));
    EXPECT_EQ(form().history().historyindex(), 2) << "copying changes nothing";
}

// Paste takes a picture the way Open does: after the question, as a new picture with its
// own restore point and history, on the first page.
TEST_F(ClipboardTest, PasteTakesAnImageOrAFileAsANewPicture) {
    const Picture small = smallPicture();
    const QString file = writeFile(small, QStringLiteral("small.bmp"));
    struct Case {
        const char* what;
        std::function<void()> put;
    };
    // The cases are the image itself, a plain path, a file URL as text, and a URL list, each of
    // which must open small.
    const Case cases[] = {
        {"image", [&] { QApplication::clipboard()->setImage(files::toQImage(small)); }},
        {"file name", [&] { QApplication::clipboard()->setText(file); }},
        {"file address",
         [&] { QApplication::clipboard()->setText(QUrl::fromLocalFile(file).toString()); }},
        {"file list",
         [&] {
             auto* data = new QMimeData;
             data->setUrls({QUrl::fromLocalFile(file)});
             // QClipboard takes ownership of the mime data, so it is not deleted here.
             QApplication::clipboard()->setMimeData(data);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editAndLeaveFirstPage();
        c.put();
        // Discard is queued before Paste, because the edits left by editAndLeaveFirstPage() make
        // Paste ask first.
        platform.answerUnsaved(UnsavedAnswer::Discard);
        form().Paste1->trigger();
        finishOpening();
        expectOpened(small);
        // Back to the sample for the next case.
        work().setPicture(Picture(605, 469));
        // Clears the history so the next case starts with a single state, as after opening.
        form().resetHistory();
    }
}

// Picture bytes on the clipboard are read as Open reads a file, whatever type they are offered
// under: a HEIC offered as "image/png" (what xclip -t image/png puts there) used to become an
// empty picture that Undo could not bring back; a JPEG lost its orientation.
TEST_F(ClipboardTest, PastedPictureBytesGoThroughOpensReaders) {
    // The photo corpus is optional, and without it the test is skipped rather than failed.
    const auto corpus = filetest::corpusDir();
    if (!corpus) GTEST_SKIP() << "no corpus on this machine";
    const fs::path photos = *corpus / "photos";
    struct Case {
        fs::path file;
        const char* offeredAs;
    };
    // Most payloads are offered under a type that does not match their bytes. A correct result
    // shows that the bytes, not the offered type, pick the reader.
    const Case cases[] = {
        {photos / "heif" / "rainbow-451x461.heic", "image/png"},
        {photos / "webp" / "random_lossy.webp", "image/png"},
        {photos / "avif" / "kimono.rotate90.avif", "image/png"},
        {photos / "other" / "sample.tif", "image/tiff"},
        {photos / "orientation" / "Landscape_6.jpg", "image/jpeg"},
        {photos / "icc" / "sample.jpg", "image/png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        QFile file(QString::fromStdString(c.file.string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(c.offeredAs), file.readAll());
        QApplication::clipboard()->setMimeData(data);
        editAndLeaveFirstPage();
        platform.answerUnsaved(UnsavedAnswer::Discard);
        form().Paste1->trigger();
        finishOpening();
        // The expected picture comes from the same reader Open uses, so orientation and decoding
        // must match it.
        expectOpened(files::readPictureFile(c.file.string()));
        // A pasted picture has no document name, unlike one opened from a file.
        EXPECT_TRUE(form().documentName().isEmpty());
    }
}

// Bytes the readers refuse give Open's message; the picture, its history and page stay.
TEST_F(ClipboardTest, RefusedPictureBytesChangeNothing) {
    editAndLeaveFirstPage();
    const Picture before = picture();
    const int index = form().history().historyindex();
    auto* data = new QMimeData;
    // The 20 bytes are exactly the text, and no reader accepts them.
    data->setData(QStringLiteral("image/png"), QByteArray("not a picture at all", 20));
    QApplication::clipboard()->setMimeData(data);
    platform.answerUnsaved(UnsavedAnswer::Discard);
    form().Paste1->trigger();
    finishOpening();
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Error, no picture\nClipboard\n")))
        << messages[0].text.toStdString();
    EXPECT_TRUE(samePicture(picture(), before));
    EXPECT_EQ(form().history().historyindex(), index);
    // Undo stays available unless the index is 1, where there is nothing to undo.
    EXPECT_TRUE(form().Undo1->isEnabled() || index == 1);
    // Page 1, set by editAndLeaveFirstPage(), is kept, unlike after a successful paste.
    EXPECT_EQ(tools().page(), 1);
}

// A photo's EXIF goes with it to Save, but not with a picture pasted after it.
TEST_F(ClipboardTest, PastedPictureSavesWithoutTheLastPhotosMetadata) {
    const auto corpus = filetest::corpusDir();
    if (!corpus) GTEST_SKIP() << "no corpus on this machine";
    const QString photo = QString::fromStdString(
        (*corpus / "photos" / "icc" / "paris_exif_xmp_icc_gainmap_bigendian.jpg").string());
    // The photo with EXIF is opened first, so that its metadata is the last the program has seen
    // before the paste.
    form().openFile(photo);
    finishOpening();
    QApplication::clipboard()->setImage(files::toQImage(smallPicture()));
    form().Paste1->trigger();
    finishOpening();
    const QString saved = dir.filePath(QStringLiteral("pasted.jpg"));
    platform.answerSaveFile(FileChoice{saved, 1});
    form().Save1->trigger();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Searches the saved bytes for the "Exif" marker anywhere in the file.
    EXPECT_FALSE(file.readAll().contains("Exif"))
        << "the photo's EXIF went with the pasted picture";
}

TEST_F(ClipboardTest, PasteAskedNoOrWithoutPictureChangesNothing) {
    editAndLeaveFirstPage();
    const Picture before = picture();
    const int index = form().history().historyindex();
    QApplication::clipboard()->setImage(files::toQImage(smallPicture()));
    // Answering Cancel to the unsaved question must leave the picture as it is.
    platform.answerUnsaved(UnsavedAnswer::Cancel);
    form().Paste1->trigger();
    finishOpening();
    EXPECT_EQ(picture(), before);

    // The text names no picture file, so Paste gives its own message instead of Open's.
    QApplication::clipboard()->setText(QStringLiteral("no picture here"));
    form().Paste1->trigger();
    finishOpening();
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("The clipboard holds no picture."));
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(form().history().historyindex(), index);
    EXPECT_EQ(tools().page(), 1);
}

TEST_F(ClipboardTest, DroppedFileOpensOnEitherWindow) {
    const Picture small = smallPicture();
    const QString file = writeFile(small, QStringLiteral("dropped.bmp"));
    // Both the main form and the tools window must accept a dropped file.
    for (QWidget* target : {static_cast<QWidget*>(&form()), static_cast<QWidget*>(&tools())}) {
        SCOPED_TRACE(target->objectName().toStdString());
        editAndLeaveFirstPage();
        platform.answerUnsaved(UnsavedAnswer::Discard);
        drop(target, file);
        finishOpening();
        expectOpened(small);
        // Returns to a blank 605 x 469 picture with a single history state before the next window
        // is tried.
        work().setPicture(Picture(605, 469));
        form().resetHistory();
    }
}

}  // namespace
}  // namespace pindle::test
