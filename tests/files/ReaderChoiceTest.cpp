// Which reader a file name selects, and what Open reports for every way it can fail.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "FileTestSupport.h"
#include "files/PictureFiles.h"
#include "files/Writers.h"

namespace pindle {
namespace {

using namespace filetest;
using files::PictureFormat;

// The table pins a two-stage match on the name alone: first the exact lower-case ".bmp" or ".jpg"
// ending, then the last three characters upper-cased, so "photobmp" and "/x/ico" match with no
// dot, while "/dir.jpg/photo" ends in "oto" and matches nothing; any case of ".jpeg" is JPEG, but
// "photo.peg" is not.
TEST(ReaderChoice, ByTheNameInTwoStages) {
    struct Case {
        const char* name;
        PictureFormat format;
    };
    const Case cases[] = {
        // First stage: the extension exactly.
        {"photo.bmp", PictureFormat::Bmp},
        {"photo.jpg", PictureFormat::Jpeg},
        {"/a.b/photo.bmp", PictureFormat::Bmp},
        // Second stage: the last three characters in upper case.
        {"photo.BMP", PictureFormat::Bmp},
        {"photo.JPG", PictureFormat::Jpeg},
        {"photo.Jpg", PictureFormat::Jpeg},
        {"photo.ico", PictureFormat::Icon},
        {"photo.ICO", PictureFormat::Icon},
        {"photo.wmf", PictureFormat::Wmf},
        {"photo.Emf", PictureFormat::Emf},
        {"photobmp", PictureFormat::Bmp},  // the key needs no dot
        {"/x/ico", PictureFormat::Icon},
        // .jpeg in any case opens as JPEG.
        {"photo.jpeg", PictureFormat::Jpeg},
        {"photo.JPEG", PictureFormat::Jpeg},
        {"photo.JpEg", PictureFormat::Jpeg},
        // Nothing else.
        {"photo.png", PictureFormat::None},
        {"photo.bmp.gif", PictureFormat::None},
        {"photo.peg", PictureFormat::None},
        {"/dir.jpg/photo", PictureFormat::None},
        {"mp", PictureFormat::None},
        {"", PictureFormat::None},
    };
    // The name is printed in quotes so that a failing empty name still shows up as ''.
    for (const Case& c : cases)
        EXPECT_EQ(files::readerForName(c.name), c.format) << "'" << c.name << "'";
}

// Each test gets a fresh folder holding the 20 x 12 pattern saved as BMP and as JPEG, plus the
// JPEG decoded once; since JPEG is lossy, anything opened through the JPEG reader is compared with
// that decoded picture, not with the pattern.
class OpenByName : public ::testing::Test {
  protected:
    void SetUp() override {
        picture_ = patternPicture(20, 12);
        writeTo(dir_ / "pic.bmp", files::SaveFormat::Bmp);
        writeTo(dir_ / "pic.jpg", files::SaveFormat::Jpeg);
        // This has to come after the JPEG write, because it reads back the exact bytes that later
        // copies under other names will contain.
        jpegDecoded_ = files::readPictureFile(dir_ / "pic.jpg");
    }
    void writeTo(const std::string& name, files::SaveFormat format) {
        files::writePictureFile(name, picture_, format);
    }
    // Copying bytes to a new name keeps the content fixed, so only the name decides which reader
    // opens it.
    void copy(const std::string& from, const std::string& to) {
        writeBytes(dir_ / to, readBytes(dir_ / from));
    }

    TempDir dir_;
    Picture picture_;
    Picture jpegDecoded_;
};

TEST_F(OpenByName, EveryKindOpensUnderTheNamesThatSelectIt) {
    // These names reach the BMP and JPEG readers only through the second, upper-casing stage or
    // the ".jpeg" rule.
    for (const char* name : {"a.BMP", "a.Bmp", "abmp"}) copy("pic.bmp", name);
    for (const char* name : {"a.JPG", "a.Jpg", "a.jpeg", "a.JPEG"}) copy("pic.jpg", name);
    for (const char* name : {"pic.bmp", "a.BMP", "a.Bmp", "abmp"}) {
        const files::OpenResult r = files::openPictureFile(dir_ / name);
        ASSERT_TRUE(r.ok) << name << ": " << r.message;
        EXPECT_EQ(r.picture, picture_) << name;
    }
    for (const char* name : {"pic.jpg", "a.JPG", "a.Jpg", "a.jpeg", "a.JPEG"}) {
        const files::OpenResult r = files::openPictureFile(dir_ / name);
        ASSERT_TRUE(r.ok) << name << ": " << r.message;
        EXPECT_EQ(r.picture, jpegDecoded_) << name;
    }
    // The icon, WMF and EMF files are built by helpers from their arguments; only the pixel size
    // that each one opens at is checked.
    writeBytes(dir_ / "a.ico", iconFile({{2, 1, 32, {0xFF102030, 0xFF405060}, {}, {}}}));
    writeBytes(dir_ / "a.wmf", wmfFile(20, 10, 5, 2, 15, 8));
    writeBytes(dir_ / "a.emf", emfFile(96, 48, 10, 10, 50, 30));
    const struct {
        const char* name;
        int width, height;
    } others[] = {{"a.ico", 2, 1}, {"a.wmf", 20, 10}, {"a.emf", 96, 48}};
    for (const auto& o : others) {
        const files::OpenResult r = files::openPictureFile(dir_ / o.name);
        ASSERT_TRUE(r.ok) << o.name << ": " << r.message;
        EXPECT_EQ(r.picture.width(), o.width) << o.name;
        EXPECT_EQ(r.picture.height(), o.height) << o.name;
    }
}

// Every failure message must begin with "Error, no picture", a newline, the full path and another
// newline, and then contain the reason.
TEST_F(OpenByName, FailuresNameTheFileAndTheReason) {
    // Content that no reader knows goes to the reader the name selects.
    const Bytes junk{'j', 'u', 'n', 'k', ' ', 'b', 'y', 't', 'e', 's'};
    writeBytes(dir_ / "junk.txt", junk);
    writeBytes(dir_ / "junk.bmp", junk);
    writeBytes(dir_ / "junk.jpg", junk);
    writeBytes(dir_ / "text.wmf", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    writeBytes(dir_ / "empty.emf", {});
    fs::create_directory(dir_.path() / "folder.jpg");
    fs::create_directory(dir_.path() / "folder.ico");
    // A named pipe with an extension the BMP reader takes.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.bmp").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_.path() / "zero.bmp");
    // The link points at a file that is never created, so it dangles.
    fs::create_symlink(dir_ / "gone.bmp", dir_.path() / "dangling.bmp");
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.bmp", "The file does not exist"},
        {"missing.JPG", "The file does not exist"},
        {"missing.png", "The file does not exist"},
        {"dangling.bmp", "The file does not exist"},
        {"junk.txt", "This file type cannot be opened"},
        {"junk.bmp", "Not a BMP file"},
        {"junk.jpg", "Not a JPEG file"},
        {"text.wmf", "Damaged WMF file"},
        {"empty.emf", "The file is empty"},
        {"folder.jpg", "This is a folder, not a file"},
        {"folder.ico", "This is a folder, not a file"},  // no icon file: no icon failure
        {"pipe.bmp", "not a regular file"},
        {"zero.bmp", "not a regular file"},
    };
    for (const Case& c : cases) {
        const std::string name = dir_ / c.name;
        const files::OpenResult r = files::openPictureFile(name);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.iconFailure) << c.name;
        // A reverse find anchored at 0 that returns 0 is a prefix check.
        EXPECT_EQ(r.message.rfind(std::string("Error, no picture\n") + name + "\n", 0), 0u)
            << r.message;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
        EXPECT_TRUE(r.picture.isEmpty()) << c.name;
    }
}

// Icon files that fail have a message format of their own, and the iconFailure flag tells them
// apart.
TEST_F(OpenByName, AnIconFailureIsItsOwnMessage) {
    writeBytes(dir_ / "not-an-icon.ico", Bytes{'j', 'u', 'n', 'k', ' ', 'b', 'y', 't', 'e', 's'});
    writeBytes(dir_ / "empty.ico", {});
    for (const char* n : {"not-an-icon.ico", "empty.ico"}) {
        const std::string name = dir_ / n;
        const files::OpenResult r = files::openPictureFile(name);
        EXPECT_FALSE(r.ok) << n;
        EXPECT_TRUE(r.iconFailure) << n;
        // "Input picture", the name, "Error:" and the reason, joined with nothing between.
        EXPECT_EQ(r.message.rfind("Input picture" + name + "Error:", 0), 0u) << r.message;
        // Longer than the fixed prefix, so some reason follows "Error:".
        EXPECT_GT(r.message.size(), ("Input picture" + name + "Error:").size()) << r.message;
    }
    // A missing icon is a missing file, not an icon failure (a folder of that name likewise:
    // see FailuresNameTheFileAndTheReason).
    const files::OpenResult missing = files::openPictureFile(dir_ / "missing.ico");
    // The file is missing, so the missing-file message is given before any icon reader is chosen.
    EXPECT_FALSE(missing.iconFailure);
    EXPECT_NE(missing.message.find("does not exist"), std::string::npos);
}

// A valid start followed by 4 GB (sparse): the BMP and JPEG readers read what the picture
// needs; the others, which take whole files, refuse before reading.
TEST_F(OpenByName, HugeFilesAreNotReadToTheEnd) {
    // Each file starts with valid content of its kind, written before the size is raised below.
    writeBytes(dir_ / "big.ico", iconFile({{2, 1, 32, {0xFF102030, 0xFF405060}, {}, {}}}));
    writeBytes(dir_ / "big.wmf", wmfFile(20, 10, 5, 2, 15, 8));
    writeBytes(dir_ / "big.emf", emfFile(96, 48, 10, 10, 50, 30));
    copy("pic.bmp", "big.bmp");
    copy("pic.jpg", "big.jpg");
    const auto start = std::chrono::steady_clock::now();
    for (const char* name : {"big.bmp", "big.jpg", "big.ico", "big.wmf", "big.emf"}) {
        // 4 << 30 is 4,294,967,296 bytes; truncate extends the file to that length, and the added
        // tail reads as zeros.
        ASSERT_EQ(::truncate((dir_ / name).c_str(), off_t{4} << 30), 0) << name;
        const files::OpenResult r = files::openPictureFile(dir_ / name);
        // BMP and JPEG are expected to open despite the tail; the icon, WMF and EMF files must
        // fail with "too large".
        const bool whole = files::readerForName(name) == PictureFormat::Bmp ||
                           files::readerForName(name) == PictureFormat::Jpeg;
        EXPECT_EQ(r.ok, whole) << name << ": " << r.message;
        if (!whole) {
            EXPECT_NE(r.message.find("too large"), std::string::npos) << r.message;
        }
    }
    // A bound on time for all five files together, so a reader that scans the whole 4 GB would
    // fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(OpenByName, UnreadableFileGivesAMessage) {
    // The effective root user passes permission checks, so the open would succeed and the test
    // would prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
    // With every permission removed, the open fails and the message must carry the system's
    // "Permission denied" text.
    fs::permissions(dir_.path() / "pic.bmp", fs::perms::none);
    const files::OpenResult r = files::openPictureFile(dir_ / "pic.bmp");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("Permission denied"), std::string::npos) << r.message;
}

// These names hold spaces, '#', '%', non-ASCII UTF-8 and the bytes FF FE, which are not valid
// UTF-8; each must save and open under the same name, with the format chosen by readerForName.
TEST_F(OpenByName, NonAsciiAndOddNamesRoundTrip) {
    for (const char* name : {"café picture.jpg", "图片 1.bmp", " leading and trailing .bmp",
                             "#50% off.jpg", "\xff\xfe not utf-8.bmp", "Ω.JPEG"}) {
        const bool jpeg = files::readerForName(name) == PictureFormat::Jpeg;
        writeTo(dir_ / name, jpeg ? files::SaveFormat::Jpeg : files::SaveFormat::Bmp);
        const files::OpenResult r = files::openPictureFile(dir_ / name);
        ASSERT_TRUE(r.ok) << name << ": " << r.message;
        // JPEG saves are compared with the decoded JPEG from SetUp, which assumes that saving the
        // same picture as JPEG again gives the same bytes.
        EXPECT_EQ(r.picture, jpeg ? jpegDecoded_ : picture_) << name;
    }
}

}  // namespace
}  // namespace pindle
