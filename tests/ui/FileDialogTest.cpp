// The file dialogs' preview: good pictures are shown scaled into the box, bad files give a
// reason and never a message box, and the dialog reports the chosen name and entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "files/PictureFiles.h"
#include "platform/PictureFileDialog.h"
#include "tests/ui/UiTestSupport.h"

namespace pindle {
namespace {

using test::bmpClaiming;

class FileDialogTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!qApp) {
            static int argc = 1;
            static char name[] = "ui_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writePicture(const QString& name, const Picture& picture, files::SaveFormat format) {
        files::writePictureFile(QFile::encodeName(path(name)).toStdString(), picture, format);
    }

    QTemporaryDir dir;
};

TEST_F(FileDialogTest, PreviewScalesGoodPicturesIntoTheBox) {
    Picture wide(400, 100);
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 100; ++y)
            wide.setPixel(x, y, x < 200 ? rgb(255, 0, 0) : rgb(0, 0, 255));
    writePicture(QStringLiteral("wide.bmp"), wide, files::SaveFormat::Bmp);
    writePicture(QStringLiteral("small.jpg"), Picture(30, 20), files::SaveFormat::Jpeg);
    writePicture(QStringLiteral("line.BMP"), Picture(3000, 1), files::SaveFormat::Bmp);

    struct Case {
        const char* name;
        QSize shown;
        const char* text;
    };
    const Case cases[] = {
        {"wide.bmp", {200, 50}, "400 x 100"},
        {"small.jpg", {30, 20}, "30 x 20"},  // never enlarged
        {"line.BMP", {200, 1}, "3000 x 1"},  // each side at least one pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PicturePreview p =
            previewPicture(path(QString::fromLatin1(c.name)), {200, 200}, std::int64_t{1} << 26);
        EXPECT_EQ(p.image.size(), c.shown);
        EXPECT_EQ(p.text, QString::fromLatin1(c.text));
    }
    // Scaled, not cropped: both halves are there.
    const QImage image =
        previewPicture(path(QStringLiteral("wide.bmp")), {200, 200}, std::int64_t{1} << 26).image;
    EXPECT_EQ(image.pixelColor(10, 25), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(190, 25), QColor(0, 0, 255));
}

TEST_F(FileDialogTest, PreviewOfABadFileGivesTheReason) {
    write(QStringLiteral("damaged.bmp"), bmpClaiming(10, 10).left(20));
    write(QStringLiteral("giant.bmp"), bmpClaiming(100000, 100000));
    write(QStringLiteral("big.bmp"), bmpClaiming(10000, 8000));
    write(QStringLiteral("broken.ico"), QByteArray("\0\0\1\0\1\0", 6));
    write(QStringLiteral("notes.txt"), QByteArray("text"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.bmp"));

    struct Case {
        const char* name;
        const char* text;  // a part of the text; nullptr: no text at all
    };
    const Case cases[] = {
        {"damaged.bmp", ""},
        {"giant.bmp", "Picture too large: 100000 x 100000"},
        {"big.bmp", "10000 x 8000 (too large for a preview)"},  // Open itself would take it
        {"broken.ico", ""},
        {"notes.txt", "cannot be opened"},
        {"folder.bmp", nullptr},
        {"missing.jpg", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PicturePreview p =
            previewPicture(path(QString::fromLatin1(c.name)), {200, 200}, std::int64_t{1} << 26);
        EXPECT_TRUE(p.image.isNull());
        if (c.text == nullptr) {
            EXPECT_TRUE(p.text.isEmpty()) << p.text.toStdString();
        } else {
            EXPECT_FALSE(p.text.isEmpty());
            EXPECT_TRUE(p.text.contains(QString::fromLatin1(c.text))) << p.text.toStdString();
        }
    }
}

// The dialog itself, not run: its preview labels follow the file shown, and its choice is
// the selected name with the entry counted from 1.
TEST_F(FileDialogTest, DialogShowsThePreviewAndReportsTheEntry) {
    writePicture(QStringLiteral("shown.bmp"), Picture(50, 40), files::SaveFormat::Bmp);
    write(QStringLiteral("bad.jpg"), QByteArray(100, 'x'));
    const QStringList filters{QStringLiteral("*.jpg"), QStringLiteral("*.bmp")};
    PictureFileDialog dialog(nullptr, QFileDialog::AcceptOpen, filters,
                             FileChoice{path(QStringLiteral("shown.bmp")), 2});
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("*.bmp"));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    // The file it starts on is previewed after a short wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.previewImageLabel()->pixmap().isNull(); }));
    EXPECT_EQ(dialog.previewTextLabel()->text(), QStringLiteral("50 x 40"));

    dialog.showPreview(path(QStringLiteral("shown.bmp")));
    EXPECT_EQ(dialog.previewImageLabel()->pixmap().size(), QSize(50, 40));
    EXPECT_EQ(dialog.previewTextLabel()->text(), QStringLiteral("50 x 40"));
    dialog.showPreview(path(QStringLiteral("bad.jpg")));
    EXPECT_TRUE(dialog.previewImageLabel()->pixmap().isNull());
    EXPECT_FALSE(dialog.previewTextLabel()->text().isEmpty());

    // A name typed into the name field is previewed after a short wait.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    dialog.setDirectory(dir.path());
    edit->clear();
    edit->setText(QStringLiteral("shown.bmp"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.previewImageLabel()->pixmap().isNull(); }));
    EXPECT_EQ(dialog.previewTextLabel()->text(), QStringLiteral("50 x 40"));

    dialog.selectNameFilter(filters[0]);
    dialog.selectFile(path(QStringLiteral("shown.bmp")));
    const FileChoice choice = dialog.choice();
    EXPECT_EQ(choice.fileName, path(QStringLiteral("shown.bmp")));
    EXPECT_EQ(choice.filterIndex, 1);
}

}  // namespace
}  // namespace pindle
