// Saving: the name rule, and a failed save that leaves the file it would replace intact.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "FileTestSupport.h"
#include "files/FileErrors.h"
#include "files/PictureFiles.h"

namespace pindle {
namespace {

using namespace filetest;
using files::SaveFormat;

TEST(SaveName, ReplacesTheLastExtensionOrAppends) {
    struct Case {
        const char* chosen;
        SaveFormat format;
        const char* name;
    };
    const Case cases[] = {
        {"photo", SaveFormat::Jpeg, "photo.jpg"},
        {"photo.bmp", SaveFormat::Jpeg, "photo.jpg"},
        {"my.holiday", SaveFormat::Jpeg, "my.jpg"},
        {"x.bmp", SaveFormat::Jpeg, "x.jpg"},
        {"x", SaveFormat::Bmp, "x.bmp"},
        {"a.b.c", SaveFormat::Bmp, "a.b.bmp"},
        {"/home/u/dir.d/photo", SaveFormat::Bmp, "/home/u/dir.d/photo.bmp"},
        {"/home/u/dir.d/photo.JPG", SaveFormat::Bmp, "/home/u/dir.d/photo.bmp"},
        {"café.png", SaveFormat::Jpeg, "café.jpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(files::saveName(c.chosen, c.format), c.name) << c.chosen;
}

class Save : public ::testing::Test {
  protected:
    // The file a failed save must leave as it was.
    void makeOldFile(const std::string& name) {
        old_ = Bytes{'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
        writeBytes(dir_ / name, old_);
    }
    // Saving fails with a FileError naming the file and the reason, and leaves the folder
    // as it was: the old file unchanged, no temporary file behind.
    void expectFailure(const std::string& name, const Picture& picture, SaveFormat format,
                       const std::string& reason) {
        const std::vector<std::string> before = dir_.names();
        try {
            files::writePictureFile(name, picture, format);
            ADD_FAILURE() << name << ": saved";
        } catch (const files::FileError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(name), std::string::npos) << what;
            EXPECT_NE(what.find(reason), std::string::npos) << what;
        }
        EXPECT_EQ(dir_.names(), before);
        if (fs::is_regular_file(name)) {
            EXPECT_EQ(readBytes(name), old_);
        }
    }
    TempDir dir_;
    Bytes old_;
};

TEST_F(Save, WritesBothFormatsOverAnExistingFile) {
    const Picture picture = patternPicture(30, 20);
    makeOldFile("x.bmp");
    makeOldFile("x.jpg");
    files::writePictureFile(dir_ / "x.bmp", picture, SaveFormat::Bmp);
    files::writePictureFile(dir_ / "x.jpg", picture, SaveFormat::Jpeg);
    EXPECT_EQ(files::readPictureFile(dir_ / "x.bmp"), picture);
    // JPEG is lossy: a smooth picture comes back close.
    Picture smooth(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) smooth.setPixel(x, y, rgb(x * 8, y * 12, 128));
    files::writePictureFile(dir_ / "x.jpg", smooth, SaveFormat::Jpeg);
    const Picture jpeg = files::readPictureFile(dir_ / "x.jpg");
    EXPECT_EQ(jpeg.width(), 30);
    EXPECT_LT(meanChannelDifference(jpeg, smooth), 2);
    EXPECT_EQ(dir_.names(), (std::vector<std::string>{"x.bmp", "x.jpg"}));
}

TEST_F(Save, FailedSaveLeavesTheOldFile) {
    const Picture picture = patternPicture(30, 20);
    makeOldFile("x.jpg");
    // libjpeg refuses a side over 65500 pixels after the file was begun.
    expectFailure(dir_ / "x.jpg", Picture(65501, 1), SaveFormat::Jpeg, "65500");
    // The folder does not exist, or is a file.
    expectFailure(dir_ / "no such folder/x.bmp", picture, SaveFormat::Bmp, "No such file");
    expectFailure(dir_ / "x.jpg/x.bmp", picture, SaveFormat::Bmp, "Not a directory");
    // A folder of the name exists.
    fs::create_directory(dir_.path() / "folder.bmp");
    expectFailure(dir_ / "folder.bmp", picture, SaveFormat::Bmp, "folder");
    EXPECT_TRUE(fs::is_directory(dir_.path() / "folder.bmp"));
}

// The disk fills up while writing (here: the file size limit, which makes writes fail
// the same way and needs no root).
TEST_F(Save, WriteErrorMidwayLeavesTheOldFile) {
    makeOldFile("big.bmp");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Picture big = patternPicture(800, 600);  // 1.4 MB as BMP, over 64 KB as JPEG
    expectFailure(dir_ / "big.bmp", big, SaveFormat::Bmp, "too large");
    expectFailure(dir_ / "big.bmp", big, SaveFormat::Jpeg, "");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

TEST_F(Save, EmptyPictureIsNotSaved) {
    for (SaveFormat format : {SaveFormat::Jpeg, SaveFormat::Bmp}) {
        try {
            files::writePictureFile(dir_ / "empty.jpg", Picture(), format);
            ADD_FAILURE() << "an empty picture was saved";
        } catch (const files::EmptyPictureError& e) {
            EXPECT_STREQ(e.what(), "Please input a picture");
        }
    }
    EXPECT_TRUE(dir_.names().empty());
}

TEST_F(Save, ReplacedFileKeepsItsPermissions) {
    makeOldFile("kept.bmp");
    fs::permissions(dir_.path() / "kept.bmp",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    files::writePictureFile(dir_ / "kept.bmp", Picture(2, 2), SaveFormat::Bmp);
    EXPECT_EQ(fs::status(dir_.path() / "kept.bmp").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A new file gets the usual permissions (not the 0600 of a temporary file).
    const mode_t mask = ::umask(022);
    files::writePictureFile(dir_ / "new.bmp", Picture(2, 2), SaveFormat::Bmp);
    ::umask(mask);
    EXPECT_EQ(fs::status(dir_.path() / "new.bmp").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

}  // namespace
}  // namespace pindle
