// The shared corpus of third-party files: every file gives what its manifest expects (a
// picture, or a message naming the file and the reason), pictures match the reference
// decodes, and damaged variants of every file (truncations, random mutations) give a
// picture or a message, never a crash. Skipped where the corpus is not on the machine.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "FileTestSupport.h"
#include "files/ByteSource.h"
#include "files/ExifBlock.h"
#include "files/FileErrors.h"
#include "files/JpegFile.h"
#include "files/PictureFiles.h"
#include "files/Readers.h"
#include "picture/PictureLimits.h"

namespace pindle {
namespace {

using namespace filetest;

enum class Outcome { Load, Reject, Either };

struct Entry {
    std::string folder;     // bmp, ico, wmf, emf, jpeg
    std::string file;       // as the manifest names it, relative to the folder
    std::string expected;   // the manifest's expected outcome
    std::string reference;  // the manifest's reference column
    fs::path path;
    Outcome outcome() const {
        if (expected.find("LOAD-OR-REJECT") != std::string::npos ||
            expected.find("REJECT or") != std::string::npos || expected.rfind("WARN", 0) == 0 ||
            expected.rfind("LIMIT", 0) == 0)
            return Outcome::Either;
        if (expected.rfind("LOAD", 0) == 0) return Outcome::Load;
        if (expected.rfind("REJECT", 0) == 0) return Outcome::Reject;
        return Outcome::Either;
    }
    std::string name() const { return folder + "/" + file; }
};

std::vector<Entry> manifest(const fs::path& corpus) {
    std::vector<Entry> entries;
    std::ifstream in(corpus / "MANIFEST.md");
    const std::regex section(R"(^### (\w+)/)");
    std::string folder;
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, section)) {
            folder = m[1];
            continue;
        }
        if (folder.empty() || line.rfind("| ", 0) != 0 || line.rfind("| file ", 0) == 0) continue;
        std::vector<std::string> cells;
        std::string rest = line.substr(2);
        std::size_t bar;
        while ((bar = rest.find(" | ")) != std::string::npos) {
            cells.push_back(rest.substr(0, bar));
            rest = rest.substr(bar + 3);
        }
        cells.push_back(rest.substr(0, rest.rfind(" |")));
        if (cells.size() != 6) continue;
        entries.push_back({folder, cells[0], cells[4], cells[5], corpus / folder / cells[0]});
    }
    return entries;
}

class Corpus : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto dir = corpusDir();
        if (!dir) GTEST_SKIP() << "the shared corpus is not on this machine (PINDLE_CORPUS)";
        corpus_ = *dir;
        entries_ = manifest(corpus_);
        ASSERT_GT(entries_.size(), 200u) << "MANIFEST.md was not understood";
    }
    fs::path corpus_;
    std::vector<Entry> entries_;
};

TEST_F(Corpus, EveryFileGivesWhatItsManifestExpects) {
    for (const Entry& e : entries_) {
        const std::string name = e.path.string();
        const files::OpenResult r = files::openPictureFile(name);
        if (r.ok) {
            EXPECT_NE(e.outcome(), Outcome::Reject) << e.name() << " was read";
            EXPECT_FALSE(r.picture.isEmpty()) << e.name();
            continue;
        }
        EXPECT_NE(e.outcome(), Outcome::Load) << e.name() << ": " << r.message;
        // The message names the file and gives a reason.
        const std::string prefix =
            r.iconFailure ? "Input picture" + name + "Error:" : "Error, no picture\n" + name + "\n";
        EXPECT_EQ(r.message.rfind(prefix, 0), 0u) << r.message;
        EXPECT_GT(r.message.size(), prefix.size() + 5) << r.message;
    }
}

TEST_F(Corpus, GoodBmpsEqualTheSuiteReferences) {
    int compared = 0;
    for (const auto& item : fs::directory_iterator(corpus_ / "bmp" / "g")) {
        const fs::path file = item.path();
        const std::string stem = file.stem().string();
        const Picture picture = files::readPictureFile(file.string());
        // The suite's own "correct display" pictures, where there is one for the file (not
        // for pal8nonsquare, whose reference is stretched to square pixels).
        const fs::path suite = corpus_ / "expected/bmp/bmpsuite-html" / (stem + ".png");
        if (fs::exists(suite) && stem != "pal8nonsquare") {
            EXPECT_EQ(picture, loadReference(suite)) << stem;
            ++compared;
        }
        // ImageMagick's decodes: 16-bit channels may be rounded differently, by 1.
        const Picture reference = loadReference(corpus_ / "expected/bmp/g" / (stem + ".bmp.ppm"));
        ASSERT_EQ(picture.width(), reference.width()) << stem;
        ASSERT_EQ(picture.height(), reference.height()) << stem;
        EXPECT_LE(maxChannelDifference(picture, reference), stem.rfind("rgb16", 0) == 0 ? 1 : 0)
            << stem;
    }
    EXPECT_GE(compared, 10);
}

std::string ppmMd5(const Picture& p) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    const std::string header =
        "P6\n" + std::to_string(p.width()) + " " + std::to_string(p.height()) + "\n255\n";
    hash.addData(QByteArrayView(header.data(), static_cast<qsizetype>(header.size())));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(p.width()) * 3);
    for (int y = 0; y < p.height(); ++y) {
        p.readRow(y, 0, p.width(), row.data());
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(row.data()),
                                    static_cast<qsizetype>(row.size())));
    }
    return hash.result().toHex().toStdString();
}

// libjpeg's own decodes (djpeg -dct float, same library build): identical, warnings and
// all; the three largest references are kept as checksums. Files with a colour profile or
// an orientation are compared as stored; every other file as Open reads it.
TEST_F(Corpus, JpegsEqualLibjpegsOwnDecode) {
    std::map<std::string, std::string> md5s;
    std::ifstream tsv(corpus_ / "expected/REFERENCES.tsv");
    std::string line;
    while (std::getline(tsv, line)) {
        std::vector<std::string> cols;
        std::stringstream s(line);
        std::string col;
        while (std::getline(s, col, '\t')) cols.push_back(col);
        if (cols.size() >= 5 && cols[1] == "djpeg -dct float" && cols[2].rfind("ok", 0) == 0)
            md5s[cols[0]] = cols[4];
    }
    int compared = 0;
    for (const Entry& e : entries_) {
        if (e.folder != "jpeg" || md5s.count(e.name()) == 0) continue;
        files::InputFile file(e.path.string());
        const files::Photo photo = files::readJpegPhoto(file);
        const bool finished =
            !photo.metadata.icc.empty() || files::exifOrientation(photo.metadata.exif) > 1;
        const Picture picture =
            finished ? files::readJpegAsStored(file) : files::readPictureFile(e.path.string());
        const fs::path stored = corpus_ / "expected" / (e.name() + ".ppm");
        if (fs::exists(stored))
            EXPECT_EQ(picture, loadReference(stored)) << e.name();
        else
            EXPECT_EQ(ppmMd5(picture), md5s[e.name()]) << e.name();
        ++compared;
    }
    EXPECT_GE(compared, 45);
}

// Icons: the chosen image (the largest, deepest) against the reference decode of the
// directory entry of that size.
TEST_F(Corpus, IconsMatchTheReferenceOfTheChosenImage) {
    for (const Entry& e : entries_) {
        if (e.folder != "ico" || e.outcome() != Outcome::Load) continue;
        const Picture picture = files::readPictureFile(e.path.string());
        int best = 256;
        for (int n = 0; n < 16; ++n) {
            std::string file = e.name();
            if (n > 0) file.append(".").append(std::to_string(n));
            file += ".ppm";
            const fs::path ref = corpus_ / "expected" / file;
            if (!fs::exists(ref)) continue;
            const Picture reference = loadReference(ref);
            if (reference.width() == picture.width() && reference.height() == picture.height())
                best = std::min(best, maxChannelDifference(picture, reference));
        }
        EXPECT_LE(best, 1) << e.name();
    }
}

// Metafiles: the reference renderers disagree with each other (see the manifest), so the
// size is checked against any of them, and EMF pixels, drawn by the same converter as the
// reference, loosely.
TEST_F(Corpus, MetafilesHaveTheirSize) {
    const std::regex size(R"((\d+)x(\d+))");
    for (const Entry& e : entries_) {
        if ((e.folder != "wmf" && e.folder != "emf") || e.outcome() != Outcome::Load) continue;
        const Picture picture = files::readPictureFile(e.path.string());
        bool sizeMatches = e.reference.find("FAIL; inkscape FAIL") != std::string::npos;
        for (std::sregex_iterator it(e.reference.begin(), e.reference.end(), size), end; it != end;
             ++it)
            if (std::abs(std::stoi((*it)[1]) - picture.width()) <= 1 &&
                std::abs(std::stoi((*it)[2]) - picture.height()) <= 1)
                sizeMatches = true;
        EXPECT_TRUE(sizeMatches) << e.name() << " is " << picture.width() << " x "
                                 << picture.height() << "; references: " << e.reference;
        if (e.folder == "emf") {
            fs::path ref = corpus_ / "expected" / (e.name() + ".ppm");
            if (!fs::exists(ref)) ref = corpus_ / "expected" / (e.name() + ".png");
            const Picture reference = loadReference(ref);
            if (reference.width() == picture.width() && reference.height() == picture.height()) {
                EXPECT_LT(meanChannelDifference(picture, reference), 5) << e.name();
            }
        }
    }
}

using Reader = Picture (*)(files::ByteSource&, const files::ReadLimits&);

Reader readerFor(const std::string& folder) {
    if (folder == "bmp") return files::readBmp;
    if (folder == "jpeg") return files::readJpeg;
    if (folder == "ico") return files::readIcon;
    if (folder == "wmf") return files::readWmf;
    return files::readEmf;
}

// Reads damaged bytes: a picture or one of the readers' own errors, nothing else. Returns
// whether a picture came back.
bool readDamaged(Reader reader, const Bytes& bytes, const std::string& what) {
    files::MemorySource source(bytes);
    try {
        return !reader(source, {}).isEmpty();
    } catch (const files::FileError& e) {
        EXPECT_NE(std::string(e.what()), "") << what;
    } catch (const PictureTooLarge&) {
    } catch (const std::bad_alloc&) {
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": unexpected " << typeid(e).name() << ": " << e.what();
    }
    return false;
}

// Cut every file that loads at the places where readers go wrong: in the file header,
// at the end of the header, in the middle, one byte short. BMP, icon and metafile
// readers refuse a file cut in its first half; JPEG gives what libjpeg recovers.
TEST_F(Corpus, TruncatedFilesGiveAMessage) {
    for (const Entry& e : entries_) {
        if (e.outcome() == Outcome::Reject || fs::file_size(e.path) > (4u << 20)) continue;
        const Bytes whole = readBytes(e.path);
        std::vector<std::size_t> cuts = {
            0, 1, 2, 13, 14, 17, 21, 53, 54, 88, whole.size() / 2, whole.size() - 1};
        if (e.folder == "bmp" && whole.size() > 14) cuts.push_back(files::le32(&whole[10]));
        if (e.folder == "ico") cuts.insert(cuts.end(), {6 + 16 - 1, 6 + 16 + 7});
        for (std::size_t cut : cuts) {
            if (cut >= whole.size()) continue;
            const Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
            const std::string what = e.name() + " cut at " + std::to_string(cut);
            const bool read = readDamaged(readerFor(e.folder), part, what);
            if (e.outcome() == Outcome::Load && e.folder != "jpeg" && cut <= whole.size() / 2) {
                EXPECT_FALSE(read) << what << " was read";
            }
        }
    }
}

// Random damage: bytes changed, runs repeated, the end cut. Deterministic (fixed seeds).
TEST_F(Corpus, MutatedFilesNeverCrash) {
    std::mt19937 rng(20240601);
    int reads = 0;
    for (const Entry& e : entries_) {
        if (fs::file_size(e.path) > (300u << 10)) continue;
        const Bytes whole = readBytes(e.path);
        if (whole.size() < 8) continue;
        for (int variant = 0; variant < 12; ++variant) {
            Bytes bytes = whole;
            const int edits = 1 + static_cast<int>(rng() % 16);
            for (int i = 0; i < edits; ++i) {
                const std::size_t at = rng() % bytes.size();
                switch (rng() % 4) {
                    case 0:
                        bytes[at] = static_cast<std::uint8_t>(rng());
                        break;
                    case 1:
                        bytes[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                        break;
                    case 2:
                        bytes[at] = (rng() % 2) ? 0xFF : 0x00;
                        break;
                    default: {  // repeat a short run
                        const std::size_t n =
                            std::min<std::size_t>(1 + rng() % 64, bytes.size() - at);
                        const Bytes run(bytes.begin() + static_cast<long>(at),
                                        bytes.begin() + static_cast<long>(at + n));
                        bytes.insert(bytes.begin() + static_cast<long>(at), run.begin(), run.end());
                    }
                }
            }
            if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
            readDamaged(readerFor(e.folder), bytes,
                        e.name() + " variant " + std::to_string(variant));
            ++reads;
        }
    }
    EXPECT_GT(reads, 1000);
}

}  // namespace
}  // namespace pindle
