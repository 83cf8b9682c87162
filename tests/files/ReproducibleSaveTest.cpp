// The same picture and the same edits give the same bytes every time, in every format the
// programs write: nothing written depends on the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FileTestSupport.h"
#include "files/PictureFiles.h"
#include "files/PictureFormats.h"

namespace pindle {
namespace {

using namespace filetest;

// Returns once the wall clock's second has changed (a later save is in another second than
// every earlier one).
void waitForTheNextSecond() {
    using namespace std::chrono;
    const auto second = floor<seconds>(system_clock::now());
    while (floor<seconds>(system_clock::now()) == second)
        std::this_thread::sleep_until(second + seconds(1));
}

bool contains(const Bytes& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Every writable format, through the files layer (what Save writes) and through pindle-batch
// (with an edit), from a photo with EXIF, XMP and a colour profile and from a picture without
// metadata: saved, then saved again in a later second, byte for byte the same.
TEST(ReproducibleOutputs, SavingAgainInALaterSecondGivesTheSameBytes) {
    TempDir dir;
    files::writePictureFile(dir / "plain.bmp", patternPicture(64, 48), files::SaveFormat::Bmp);
    std::vector<std::string> inputs = {dir / "plain.bmp"};
    const auto corpus = corpusDir();
    if (corpus) inputs.push_back((*corpus / "photos/png/paris_icc_exif_xmp_at_end.png").string());

    struct Save {
        std::string input;
        const files::FormatRecord* format;
        bool batch;
        std::string name(const std::string& round, std::size_t index) const {
            return round + std::to_string(index) + (batch ? "-batch." : "-files.") +
                   std::string(format->endings.front());
        }
    };
    std::vector<Save> saves;
    for (const std::string& input : inputs)
        for (const files::FormatRecord& f : files::pictureFormats()) {
            if (f.writeIn == files::WriterPlace::None) continue;
            if (f.writeIn == files::WriterPlace::Program) saves.push_back({input, &f, false});
            saves.push_back({input, &f, true});
        }
    auto saveAll = [&](const std::string& round) {
        for (std::size_t i = 0; i < saves.size(); ++i) {
            const Save& s = saves[i];
            const std::string out = dir / s.name(round, i);
            if (s.batch) {
                ASSERT_EQ(
                    runCommand("env -u DISPLAY -u QT_QPA_PLATFORM " + std::string(PINDLE_BATCH) +
                               " '" + s.input + "' '" + out + "' bulge:30,20,15,10 2>/dev/null"),
                    0)
                    << s.input << " -> " << out;
            } else {
                const files::Photo photo = files::readPhotoFile(s.input);
                files::writePictureFile(out, photo.picture, s.format->saveFormat, photo.metadata);
            }
        }
    };
    saveAll("a");
    waitForTheNextSecond();
    saveAll("b");

    for (std::size_t i = 0; i < saves.size(); ++i) {
        const Bytes first = readBytes(dir / saves[i].name("a", i));
        ASSERT_FALSE(first.empty()) << saves[i].name("a", i);
        EXPECT_TRUE(first == readBytes(dir / saves[i].name("b", i)))
            << saves[i].input << " as " << saves[i].name("a", i);
    }
    // The photo's JPEG says sRGB with the profile the program makes: the part of a saved file
    // that carried the time it was made.
    for (std::size_t i = 0; i < saves.size(); ++i) {
        if (corpus && saves[i].input == inputs.back() && saves[i].batch &&
            saves[i].format->reader == files::PictureFormat::Jpeg) {
            EXPECT_TRUE(contains(readBytes(dir / saves[i].name("a", i)), "ICC_PROFILE"));
        }
    }
}

}  // namespace
}  // namespace pindle
