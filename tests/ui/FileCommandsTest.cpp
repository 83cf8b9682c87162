// Open, Save, zoom and print, driven through the main window's menu items and tool-bar
// buttons with the scripted platform answering the dialogs.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "files/PictureFiles.h"
#include "platform/SpeedButton.h"
#include "tests/files/FileTestSupport.h"
#include "tests/ui/UiTestSupport.h"

namespace pindle::test {
namespace {

const QString kDiscardQuestion = QStringLiteral("The picture has changes that are not saved.");

QByteArray readAll(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void writeAll(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::string fsName(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// A picture with something in every channel, so a wrong reader or a swapped channel shows.
Picture gradient(int width, int height) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.setPixel(x, y, rgb((x * 7) & 255, (y * 11) & 255, ((x + y) * 5) & 255));
    return p;
}

// What Open and the other commands may change, so a test can check that nothing changed.
struct DocumentState {
    Picture picture;
    Picture restore;
    int index, undo, redo;
    bool undoEnabled, redoEnabled;
    int page;
};

class FileCommandsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    DocumentState state() {
        return {picture(),
                form().restorepicture(),
                form().history().historyindex(),
                form().history().undocount(),
                form().history().redocount(),
                form().Undo1->isEnabled(),
                form().Redo1->isEnabled(),
                tools().page()};
    }

    void expectState(const DocumentState& s) {
        EXPECT_TRUE(samePicture(picture(), s.picture));
        EXPECT_TRUE(samePicture(form().restorepicture(), s.restore, "restore"));
        EXPECT_EQ(form().history().historyindex(), s.index);
        EXPECT_EQ(form().history().undocount(), s.undo);
        EXPECT_EQ(form().history().redocount(), s.redo);
        EXPECT_EQ(form().Undo1->isEnabled(), s.undoEnabled);
        EXPECT_EQ(form().SpeedButton5->isEnabled(), s.undoEnabled);
        EXPECT_EQ(form().Redo1->isEnabled(), s.redoEnabled);
        EXPECT_EQ(tools().page(), s.page);
    }

    // Edits that leave something to undo and the twist page shown: what a good Open resets
    // and a cancelled or failed one keeps.
    void editAndLeaveFirstPage() {
        click({10, 10});
        click({20, 12});
        form().Undo1->trigger();
        tools().TabbedNotebook1->setCurrentIndex(1);
        ASSERT_EQ(form().history().historyindex(), 2);
        ASSERT_EQ(form().history().redocount(), 1);
        ASSERT_TRUE(form().hasUnsavedChanges());
    }

    void expectOpened(const Picture& expected) {
        EXPECT_TRUE(samePicture(picture(), expected));
        EXPECT_TRUE(samePicture(form().restorepicture(), expected, "restore"));
        EXPECT_TRUE(samePicture(form().history().slot(1), expected, "slot1"));
        EXPECT_EQ(form().history().historyindex(), 1);
        EXPECT_EQ(form().history().undocount(), 0);
        EXPECT_EQ(form().history().redocount(), 0);
        EXPECT_FALSE(form().Undo1->isEnabled());
        EXPECT_FALSE(form().SpeedButton5->isEnabled());
        EXPECT_FALSE(form().Redo1->isEnabled());
        EXPECT_FALSE(form().SpeedButton10->isEnabled());
        EXPECT_EQ(tools().page(), 0);
        EXPECT_EQ(work().Image1->size(), QSize(expected.width(), expected.height()));
        EXPECT_FALSE(form().hasUnsavedChanges());
    }

    QTemporaryDir dir;
};

// Good files of each kind the dialog offers, and names that take the second reader stage:
// upper case, ".jpeg", and a name that is not ASCII.
TEST_F(FileCommandsTest, OpenReplacesThePictureAndRestartsTheHistory) {
    const Picture source = gradient(37, 23);
    struct Case {
        QString name;
        files::SaveFormat format;
    };
    const Case cases[] = {
        {QStringLiteral("plain.bmp"), files::SaveFormat::Bmp},
        {QStringLiteral("photo.jpg"), files::SaveFormat::Jpeg},
        {QStringLiteral("UPPER.BMP"), files::SaveFormat::Bmp},
        {QStringLiteral("camera.Jpg"), files::SaveFormat::Jpeg},
        {QStringLiteral("long.jpeg"), files::SaveFormat::Jpeg},
        {QStringLiteral("照片 1.JPG"), files::SaveFormat::Jpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString name = path(c.name);
        files::writePictureFile(fsName(name), source, c.format);
        // What the file holds, read by the file library on its own.
        const Picture expected = files::readPictureFile(fsName(name));
        if (c.format == files::SaveFormat::Bmp) {
            EXPECT_EQ(expected, source);
        }

        editAndLeaveFirstPage();
        platform.answerUnsaved(UnsavedAnswer::Discard);  // discard the edits
        platform.answerOpenFile(FileChoice{name, 1});
        clickButton(form().SpeedButton3);
        finishOpening();
        expectOpened(expected);

        const auto questions = platform.callsOf(ScriptedPlatform::Kind::UnsavedQuestion);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, kDiscardQuestion);
        const auto dialogs = platform.callsOf(ScriptedPlatform::Kind::OpenFile);
        ASSERT_EQ(dialogs.size(), 1u);
        // "All pictures" first, then the two entries of old, then one per format.
        ASSERT_GT(dialogs[0].filters.size(), 3);
        EXPECT_TRUE(dialogs[0].filters[0].startsWith(QStringLiteral("All pictures (")));
        EXPECT_EQ(dialogs[0].filters.mid(1, 2),
                  QStringList({QStringLiteral("*.jpg"), QStringLiteral("*.bmp")}));
        platform.clearCalls();
    }
    // The dialog starts from the name and entry chosen last; the menu item runs the same
    // command, and with nothing changed there is no question.
    platform.answerOpenFile(FileChoice{path(QStringLiteral("plain.bmp")), 2});
    form().Open1->trigger();
    finishOpening();
    expectOpened(source);
    platform.answerOpenFile(std::nullopt);
    form().Open1->trigger();
    finishOpening();
    const auto dialogs = platform.callsOf(ScriptedPlatform::Kind::OpenFile);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].start.fileName, path(cases[5].name));
    EXPECT_EQ(dialogs[1].start.fileName, path(QStringLiteral("plain.bmp")));
    EXPECT_EQ(dialogs[1].start.filterIndex, 2);
    EXPECT_TRUE(platform.callsOf(ScriptedPlatform::Kind::UnsavedQuestion).empty());
}

TEST_F(FileCommandsTest, CancelledOpenChangesNothing) {
    editAndLeaveFirstPage();
    const DocumentState before = state();
    platform.answerUnsaved(UnsavedAnswer::Discard);
    platform.answerOpenFile(std::nullopt);
    form().Open1->trigger();
    finishOpening();
    expectState(before);
    EXPECT_TRUE(form().hasUnsavedChanges());
}

TEST_F(FileCommandsTest, DiscardQuestionAnsweredNoStopsTheOpen) {
    editAndLeaveFirstPage();
    const DocumentState before = state();
    platform.answerUnsaved(UnsavedAnswer::Cancel);
    clickButton(form().SpeedButton3);
    expectState(before);
    EXPECT_TRUE(platform.callsOf(ScriptedPlatform::Kind::OpenFile).empty());
}

// Every Open that cannot produce a picture shows one message, "Error, no picture" with the
// name and the reason on lines of their own, and leaves everything as it was.
TEST_F(FileCommandsTest, FailedOpenShowsOneMessageAndChangesNothing) {
    QByteArray truncatedJpeg;
    {
        files::writePictureFile(fsName(path(QStringLiteral("whole.jpg"))), gradient(64, 64),
                                files::SaveFormat::Jpeg);
        truncatedJpeg = readAll(path(QStringLiteral("whole.jpg"))).left(100);
    }
    writeAll(path(QStringLiteral("truncated.jpg")), truncatedJpeg);
    writeAll(path(QStringLiteral("garbage.jpg")), QByteArray(300, 'x'));
    writeAll(path(QStringLiteral("damaged.bmp")), bmpClaiming(10, 10).left(30));
    writeAll(path(QStringLiteral("nopixels.BMP")), bmpClaiming(10, 10));
    writeAll(path(QStringLiteral("huge.bmp")), bmpClaiming(100000, 100000));
    writeAll(path(QStringLiteral("notes.txt")), QByteArray("not a picture"));
    writeAll(path(QStringLiteral("empty.jpg")), QByteArray());
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));

    struct Case {
        QString name;
        QString reason;  // a part of the reason; empty: any reason
    };
    const Case cases[] = {
        {QStringLiteral("missing.jpg"), QStringLiteral("does not exist")},
        {QStringLiteral("missing.wmf"), QStringLiteral("does not exist")},
        {QStringLiteral("truncated.jpg"), {}},
        {QStringLiteral("garbage.jpg"), {}},
        {QStringLiteral("empty.jpg"), {}},
        {QStringLiteral("damaged.bmp"), {}},
        {QStringLiteral("nopixels.BMP"), {}},
        {QStringLiteral("huge.bmp"), QStringLiteral("Picture too large: 100000 x 100000")},
        {QStringLiteral("notes.txt"), QStringLiteral("cannot be opened")},
        {QStringLiteral("folder.jpg"), QStringLiteral("folder")},
    };
    editAndLeaveFirstPage();
    const DocumentState before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString name = path(c.name);
        platform.answerUnsaved(UnsavedAnswer::Discard);
        platform.answerOpenFile(FileChoice{name, 1});
        form().Open1->trigger();
        finishOpening();
        expectState(before);
        const auto messages = takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        const QStringList lines = messages[0].text.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << messages[0].text.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Error, no picture"));
        EXPECT_EQ(lines[1], name);
        EXPECT_FALSE(lines[2].isEmpty());
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(lines[2].contains(c.reason)) << lines[2].toStdString();
        }
        EXPECT_EQ(messages[0].caption, QStringLiteral("Pindle V3.15"));
    }
}

// The metafile reader crashing in the middle of a read is an ordinary failed Open: the
// message names the file and the reason, and the picture, history and page stay.
TEST_F(FileCommandsTest, AMetafileReaderThatCrashesIsAFailedOpen) {
    const QString name = path(QStringLiteral("slow.wmf"));
    const filetest::Bytes slow = filetest::slowWmfFile(1'000'000);
    writeAll(name, QByteArray(reinterpret_cast<const char*>(slow.data()),
                              static_cast<qsizetype>(slow.size())));
    editAndLeaveFirstPage();
    const DocumentState before = state();
    pid_t helper = 0;
    std::thread crash([&] {
        helper = filetest::metafileHelperOf(::getpid());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (helper != 0) ::kill(helper, SIGSEGV);
    });
    platform.answerUnsaved(UnsavedAnswer::Discard);
    platform.answerOpenFile(FileChoice{name, 1});
    form().Open1->trigger();
    finishOpening();
    crash.join();
    ASSERT_NE(helper, 0);
    expectState(before);
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Error, no picture\n") + name +
                                    QStringLiteral("\nthe metafile reader stopped (signal 11)"));
}

// An icon that cannot be read has its own box, ownerless, whose text names the file and the
// failure; nothing else is shown and nothing changes.
TEST_F(FileCommandsTest, BrokenIconShowsItsOwnBoxAlone) {
    const QString name = path(QStringLiteral("broken.ico"));
    QByteArray icon("\0\0\1\0\1\0", 6);  // one image, whose entry is cut off
    icon.append(QByteArray(5, '\x10'));
    writeAll(name, icon);
    editAndLeaveFirstPage();
    const DocumentState before = state();
    platform.answerUnsaved(UnsavedAnswer::Discard);
    platform.answerOpenFile(FileChoice{name, 1});
    form().Open1->trigger();
    finishOpening();
    expectState(before);
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Program exit"));
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Input picture") + name +
                                            QStringLiteral("Error:")))
        << messages[0].text.toStdString();
    EXPECT_GT(messages[0].text.size(), (QStringLiteral("Input picture") + name + "Error:").size());
    EXPECT_EQ(messages[0].owner, nullptr);
}

// Entry 1 writes JPEG, 2 BMP, 3 PNG, 4 WebP, under the chosen name with its extension
// replaced, unless the typed extension names one of them; the files are what the file library
// writes for the same picture.
TEST_F(FileCommandsTest, SaveWritesTheChosenFormatUnderTheReplacedName) {
    click({300, 200});
    struct Case {
        QString chosen;
        int entry;
        QString written;
    };
    const Case cases[] = {
        {QStringLiteral("x.tif"), 1, QStringLiteral("x.jpg")},
        {QStringLiteral("x"), 2, QStringLiteral("x.bmp")},
        {QStringLiteral("my.holiday"), 1, QStringLiteral("my.jpg")},
        {QStringLiteral("card.bmp"), 1, QStringLiteral("card.bmp")},
        {QStringLiteral("图片.JPG"), 2, QStringLiteral("图片.JPG")},
        {QStringLiteral("shot"), 3, QStringLiteral("shot.png")},
        {QStringLiteral("web.heic"), 4, QStringLiteral("web.webp")},
    };
    int pushes = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        const Picture shown = picture();
        ASSERT_TRUE(form().hasUnsavedChanges());
        platform.answerSaveFile(FileChoice{path(c.chosen), c.entry});
        clickButton(form().SpeedButton4);
        const QString written = path(c.written);
        ASSERT_TRUE(QFile::exists(written));
        EXPECT_FALSE(QFile::exists(path(c.chosen)) && c.chosen != c.written);
        const auto format = *files::saveFormatForName(fsName(written));
        const QString reference = path(QStringLiteral("reference"));
        files::writePictureFile(fsName(reference), shown, format);
        EXPECT_EQ(readAll(written), readAll(reference));
        const Picture back = files::readPictureFile(fsName(written));
        EXPECT_EQ(back.width(), shown.width());
        EXPECT_EQ(back.height(), shown.height());
        if (format != files::SaveFormat::Jpeg) {
            EXPECT_EQ(back, shown);
        }
        // Saved: nothing to lose now. Save changes neither the picture nor the history.
        EXPECT_FALSE(form().hasUnsavedChanges());
        EXPECT_EQ(picture(), shown);
        EXPECT_EQ(form().history().undocount(), std::min(pushes, 5));  // six states at most
        QFile::remove(reference);
        click({100 + c.entry, 100});  // a change again for the next case
        ++pushes;
    }
    // The dialog offers the four entries, starting from the picture's file: the one written
    // last, in its format.
    const auto dialogs = platform.callsOf(ScriptedPlatform::Kind::SaveFile);
    ASSERT_EQ(dialogs.size(), std::size(cases));
    EXPECT_EQ(dialogs[0].filters,
              QStringList({QStringLiteral("*.jpg"), QStringLiteral("*.bmp"),
                           QStringLiteral("PNG (*.png)"), QStringLiteral("WebP (*.webp)")}));
    EXPECT_EQ(dialogs[0].start.filterIndex, 1);
    for (std::size_t i = 1; i < dialogs.size(); ++i) {
        const QString written = path(cases[i - 1].written);
        EXPECT_EQ(dialogs[i].start.fileName, written) << i;
        EXPECT_EQ(dialogs[i].start.filterIndex,
                  static_cast<int>(*files::saveFormatForName(fsName(written))))
            << i;
    }
    EXPECT_TRUE(platform.callsOf(ScriptedPlatform::Kind::Question).empty());

    // Cancelled: nothing written, still unsaved.
    platform.answerSaveFile(std::nullopt);
    form().Save1->trigger();
    EXPECT_TRUE(form().hasUnsavedChanges());
}

// The final name is asked about before it is replaced; No keeps the old file, Yes replaces.
TEST_F(FileCommandsTest, ReplacingAnExistingFileIsAskedFirst) {
    const QString target = path(QStringLiteral("keep.jpg"));
    writeAll(target, QByteArray("old contents"));
    click({300, 200});

    platform.answerSaveFile(FileChoice{path(QStringLiteral("keep.tif")), 1});  // becomes keep.jpg
    platform.answerYesNo(false);
    form().Save1->trigger();
    EXPECT_EQ(readAll(target), QByteArray("old contents"));
    EXPECT_TRUE(form().hasUnsavedChanges());
    auto questions = platform.callsOf(ScriptedPlatform::Kind::Question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.contains(target)) << questions[0].text.toStdString();

    platform.answerSaveFile(FileChoice{target, 1});
    platform.answerYesNo(true);
    form().Save1->trigger();
    EXPECT_EQ(files::readPictureFile(fsName(target)).width(), picture().width());
    EXPECT_FALSE(form().hasUnsavedChanges());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("keep.jpg")}));
}

// A save that fails says so and leaves what was on disk; the picture stays unsaved.
TEST_F(FileCommandsTest, FailedSaveReportsAndKeepsTheOldFile) {
    writeAll(path(QStringLiteral("plain")), QByteArray("a file, not a folder"));
    const QString old = path(QStringLiteral("old.jpg"));
    writeAll(old, QByteArray("the old picture"));
    const QString cases[] = {
        path(QStringLiteral("no such folder/pic.jpg")),
        path(QStringLiteral("plain/pic.jpg")),
    };
    click({300, 200});
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        platform.answerSaveFile(FileChoice{name, 1});
        form().Save1->trigger();
        const auto messages = takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.contains(name)) << messages[0].text.toStdString();
        EXPECT_EQ(messages[0].icon, MessageIcon::Stop);
        EXPECT_FALSE(QFile::exists(name));
        EXPECT_TRUE(form().hasUnsavedChanges());
    }
    // A picture libjpeg cannot encode (wider than 65500) fails while the new file is being
    // written: the old file of that name is still there, whole, with nothing left beside it.
    work().setPicture(Picture(70000, 2));
    platform.answerSaveFile(FileChoice{old, 1});
    platform.answerYesNo(true);
    form().Save1->trigger();
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Cannot write ") + old))
        << messages[0].text.toStdString();
    EXPECT_EQ(readAll(old), QByteArray("the old picture"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("old.jpg"), QStringLiteral("plain")}));
    EXPECT_TRUE(form().hasUnsavedChanges());
}

// Saving or printing an empty picture writes and prints nothing, and says so, before any
// dialog.
TEST_F(FileCommandsTest, EmptyPictureIsNeitherSavedNorPrinted) {
    work().setPicture(Picture());
    clickButton(form().SpeedButton4);
    clickButton(form().SpeedButton16);
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages) EXPECT_EQ(m.text, QStringLiteral("Please input a picture"));
    EXPECT_TRUE(platform.callsOf(ScriptedPlatform::Kind::SaveFile).empty());
    EXPECT_TRUE(platform.callsOf(ScriptedPlatform::Kind::Printer).empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Each zoom step resamples the picture and is pushed; truncated sizes lose a row on the way
// back.
TEST_F(FileCommandsTest, ZoomStepsArePushedEdits) {
    const Picture start = picture();
    ASSERT_EQ(start.width(), 605);
    ASSERT_EQ(start.height(), 469);
    clickButton(form().SpeedButton8);
    EXPECT_EQ(picture().width(), 484);
    EXPECT_EQ(picture().height(), 375);
    EXPECT_EQ(work().Image1->size(), QSize(484, 375));
    EXPECT_EQ(form().history().undocount(), 1);
    EXPECT_TRUE(form().Undo1->isEnabled());
    const Picture smaller = picture();
    EXPECT_EQ(form().history().slot(2), smaller);

    clickButton(form().SpeedButton9);
    EXPECT_EQ(picture().width(), 605);
    EXPECT_EQ(picture().height(), 468);
    EXPECT_EQ(form().history().undocount(), 2);
    EXPECT_TRUE(form().hasUnsavedChanges());

    form().Undo1->trigger();
    EXPECT_EQ(picture(), smaller);
    form().Undo1->trigger();
    EXPECT_EQ(picture(), start);
    EXPECT_EQ(work().Image1->size(), QSize(605, 469));
}

// A zoom to a size beyond the limit is refused before anything is made: the message gives
// the size, and picture and history stay. An empty picture stays empty and pushes nothing.
TEST_F(FileCommandsTest, RefusedAndEmptyZoomsPushNothing) {
    work().setPicture(Picture(15000, 15000));  // white tiles, shared: cheap to hold
    form().resetHistory();
    clickButton(form().SpeedButton9);
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Picture too large: 18750 x 18750."));
    EXPECT_EQ(messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(picture().width(), 15000);
    EXPECT_EQ(form().history().undocount(), 0);
    EXPECT_FALSE(form().Undo1->isEnabled());

    work().setPicture(Picture());
    form().resetHistory();
    clickButton(form().SpeedButton8);
    clickButton(form().SpeedButton9);
    EXPECT_TRUE(picture().isEmpty());
    EXPECT_EQ(form().history().undocount(), 0);

    // Zooming out a one-pixel picture empties it: that is a change, pushed and undoable.
    work().setPicture(Picture(1, 1));
    form().resetHistory();
    clickButton(form().SpeedButton8);
    EXPECT_TRUE(picture().isEmpty());
    EXPECT_EQ(form().history().undocount(), 1);
    form().Undo1->trigger();
    EXPECT_EQ(picture().width(), 1);
}

// One page through Qt's PDF printer; the printer chosen is kept for the next print.
TEST_F(FileCommandsTest, PrintsOnePageAndKeepsThePrinter) {
    const QString pdf = path(QStringLiteral("page.pdf"));
    platform.answerPrinter(true, [&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QSizeF(8, 11), QPageSize::Inch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setFullPage(false);
    });
    clickButton(form().SpeedButton16);
    const QByteArray first = readAll(pdf);
    ASSERT_TRUE(first.startsWith("%PDF"));
    EXPECT_TRUE(first.contains("/Count 1"));
    EXPECT_TRUE(first.contains("/Width 605"));
    EXPECT_TRUE(first.contains("/Height 469"));
    // 8 x 11 inches at 72 points an inch.
    EXPECT_TRUE(QString::fromLatin1(first).contains(
        QRegularExpression(QStringLiteral(R"(/MediaBox \[0 0 576(\.0+)? 792(\.0+)?\])"))));

    // The second dialog is given the same printer; cancelled, nothing is printed.
    QFile::remove(pdf);
    platform.answerPrinter(false);
    clickButton(form().SpeedButton16);
    EXPECT_FALSE(QFile::exists(pdf));
    platform.answerPrinter(true);
    clickButton(form().SpeedButton16);
    EXPECT_TRUE(readAll(pdf).contains("/Count 1"));
    const auto dialogs = platform.callsOf(ScriptedPlatform::Kind::Printer);
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[1].text, pdf);
    EXPECT_EQ(dialogs[2].text, pdf);
    // Printing changes nothing.
    EXPECT_EQ(form().history().undocount(), 0);
    EXPECT_FALSE(form().hasUnsavedChanges());
}

}  // namespace
}  // namespace pindle::test

namespace pindle::test {
namespace {

// The file is read beside the event loop: right after the command the old picture and its
// history are still there, with a busy pointer and the file's name in the status bar. Escape
// drops the reading; a reading dropped never lands, even when it ends after a later one.
TEST_F(FileCommandsTest, OpeningRunsBesideTheWindowAndEscapeCancels) {
    const Picture first = gradient(41, 29);
    const Picture second = gradient(23, 31);
    const QString firstName = path(QStringLiteral("first.bmp"));
    const QString secondName = path(QStringLiteral("second.png"));
    files::writePictureFile(fsName(firstName), first, files::SaveFormat::Bmp);
    files::writePictureFile(fsName(secondName), second, files::SaveFormat::Png);
    editAndLeaveFirstPage();
    const DocumentState before = state();

    platform.answerUnsaved(UnsavedAnswer::Discard);
    platform.answerOpenFile(FileChoice{firstName, 1});
    form().Open1->trigger();
    ASSERT_TRUE(form().isOpening());
    expectState(before);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_TRUE(form().StatusBar1->currentMessage().contains(QStringLiteral("first.bmp")));
    // A click on the picture while reading is held back: it would be an edit about to be lost.
    click({30, 30});
    expectState(before);

    QTest::keyClick(work().Image1, Qt::Key_Escape);
    EXPECT_FALSE(form().isOpening());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form().StatusBar1->currentMessage().isEmpty());
    expectState(before);

    // Opened again, it lands; the dropped reading of the first file does not.
    platform.answerUnsaved(UnsavedAnswer::Discard);
    form().openFile(secondName);
    finishOpening();
    expectOpened(second);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(samePicture(picture(), second));
    EXPECT_TRUE(takeMessages().empty());
}

// Save starts from the picture's own file: its name and folder, in its format when the program
// writes it, else as JPEG under the same base name. The title names the file, marked while
// changes are unsaved.
TEST_F(FileCommandsTest, SaveProposesTheOpenedFileAndTheTitleNamesIt) {
    const Picture source = gradient(37, 23);
    struct Case {
        QString name;
        QString proposed;
        int entry;
    };
    const Case cases[] = {
        {QStringLiteral("photo.png"), QStringLiteral("photo.png"), 3},
        {QStringLiteral("scan.BMP"), QStringLiteral("scan.BMP"), 2},
        {QStringLiteral("holiday.jpeg"), QStringLiteral("holiday.jpeg"), 1},
        // A format the program reads but does not write (the content is PNG, which the reader
        // goes by; the name says TIFF): JPEG under the same base name.
        {QStringLiteral("scan.tif"), QStringLiteral("scan.jpg"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString name = path(c.name);
        files::writePictureFile(
            fsName(name), source,
            files::saveFormatForName(fsName(name)).value_or(files::SaveFormat::Png));
        if (form().hasUnsavedChanges()) platform.answerUnsaved(UnsavedAnswer::Discard);
        form().openFile(name);
        finishOpening();
        EXPECT_EQ(form().windowTitle(), QStringLiteral("Pindle V3.15 - ") + c.name);
        click({5, 5});
        EXPECT_EQ(form().windowTitle(), QStringLiteral("Pindle V3.15 - ") + c.name + '*');
        platform.answerSaveFile(std::nullopt);
        form().Save1->trigger();
        const auto dialogs = platform.callsOf(ScriptedPlatform::Kind::SaveFile);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].start.fileName, path(c.proposed));
        EXPECT_EQ(dialogs[0].start.filterIndex, c.entry);
        platform.clearCalls();
    }
    // Saved under another name, the title and the next proposal follow it.
    platform.answerSaveFile(FileChoice{path(QStringLiteral("copy.bmp")), 1});
    form().SaveAs1->trigger();
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Pindle V3.15 - copy.bmp"));
    EXPECT_EQ(form().SaveAs1->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    platform.answerSaveFile(std::nullopt);
    form().Save1->trigger();
    const auto dialogs = platform.callsOf(ScriptedPlatform::Kind::SaveFile);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].start.fileName, path(QStringLiteral("copy.bmp")));
    EXPECT_EQ(dialogs[1].start.filterIndex, 2);
}

// The question before changes are lost offers Save: the command goes on only once the picture
// is saved; a cancelled save dialog or Cancel keeps everything.
TEST_F(FileCommandsTest, UnsavedChangesCanBeSavedFirst) {
    const Picture other = gradient(19, 17);
    const QString otherName = path(QStringLiteral("other.bmp"));
    files::writePictureFile(fsName(otherName), other, files::SaveFormat::Bmp);
    const QString saved = path(QStringLiteral("kept.bmp"));

    editAndLeaveFirstPage();
    const DocumentState before = state();
    // Save chosen, then the save dialog cancelled: nothing opens.
    platform.answerUnsaved(UnsavedAnswer::Save);
    platform.answerSaveFile(std::nullopt);
    form().openFile(otherName);
    finishOpening();
    expectState(before);
    EXPECT_FALSE(QFile::exists(saved));
    // Cancel: neither a save dialog nor an open.
    platform.answerUnsaved(UnsavedAnswer::Cancel);
    form().Renew->trigger();
    expectState(before);
    EXPECT_EQ(platform.callsOf(ScriptedPlatform::Kind::SaveFile).size(), 1u);
    // Save chosen and done: the edited picture is in the file, then the other one opens.
    platform.answerUnsaved(UnsavedAnswer::Save);
    platform.answerSaveFile(FileChoice{saved, 2});
    form().openFile(otherName);
    finishOpening();
    EXPECT_EQ(files::readPictureFile(fsName(saved)), before.picture);
    expectOpened(other);
    const auto questions = platform.callsOf(ScriptedPlatform::Kind::UnsavedQuestion);
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0].text, kDiscardQuestion);
}

// File > recent files: the last eight opened, newest first, each opening its file again.
TEST_F(FileCommandsTest, RecentFilesListTheLastEightOpened) {
    EXPECT_FALSE(form().RecentFiles1->isEnabled());
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        names << path(QStringLiteral("recent%1.bmp").arg(i));
        files::writePictureFile(fsName(names.back()), gradient(10 + i, 10), files::SaveFormat::Bmp);
        form().openFile(names.back());
        finishOpening();
    }
    // Opened again, a file moves to the top instead of appearing twice.
    form().openFile(names[5]);
    finishOpening();
    const QStringList expected = {names[5], names[9], names[8], names[7],
                                  names[6], names[4], names[3], names[2]};
    EXPECT_EQ(form().recentFiles(), expected);
    const QList<QAction*> items = form().RecentFiles1->actions();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items[1]->text(), QStringLiteral("&2 recent9.bmp"));
    items[7]->trigger();
    finishOpening();
    EXPECT_EQ(picture().width(), 12);
    EXPECT_EQ(form().documentName(), names[2]);
}

}  // namespace
}  // namespace pindle::test
