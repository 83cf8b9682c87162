// The EXIF reader: orientation found in both byte orders, damaged blocks give none, and the
// block made for saving says orientation 1 and sRGB without its thumbnail.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "FileTestSupport.h"
#include "files/ExifBlock.h"

namespace pindle {
namespace {

using filetest::Bytes;

// A camera-like EXIF block: IFD0 (make, orientation, links to the EXIF and GPS directories,
// then IFD1), the EXIF directory (date, colour space 0xFFFF "uncalibrated"), the GPS
// directory, IFD1 with a thumbnail that ends the block.
struct ExifFixture {
    Bytes bytes;
    bool bigEndian;
    std::size_t ifd0 = 8, ifd0Next = 0, exifLink = 0, exifIfd = 0, gpsIfd = 0, ifd1 = 0;
    std::size_t thumbnail = 0, thumbnailBytes = 40;

    ExifFixture(bool big, unsigned orientation) : bigEndian(big) {
        put(big ? 0x4D4D : 0x4949, 2);
        put(42, 2);
        put(8, 4);
        // IFD0: 4 entries.
        const std::size_t make = 8 + 2 + 4 * 12 + 4;
        exifIfd = make + 8;
        gpsIfd = exifIfd + 2 + 2 * 12 + 4;
        const std::size_t date = gpsIfd + 2 + 12 + 4;
        ifd1 = date + 20;
        thumbnail = ifd1 + 2 + 2 * 12 + 4;
        put(4, 2);
        entry(0x010F, 2, 8, make);  // "Pindlecam"
        entry(0x0112, 3, 1, orientation);
        exifLink = bytes.size() + 8;
        entry(0x8769, 4, 1, exifIfd);
        entry(0x8825, 4, 1, gpsIfd);
        ifd0Next = bytes.size();
        put(ifd1, 4);
        text("Pindlec", 8);
        put(2, 2);  // EXIF directory
        entry(0x9003, 2, 20, date);
        entry(0xA001, 3, 1, 0xFFFF);
        put(0, 4);
        put(1, 2);  // GPS directory: latitude reference "N"
        entry(0x0001, 2, 2, big ? 0x4E000000u : 0x4Eu);
        put(0, 4);
        text("2024:05:01 10:20:30", 20);
        put(2, 2);  // IFD1
        entry(0x0201, 4, 1, thumbnail);
        entry(0x0202, 4, 1, thumbnailBytes);
        put(0, 4);
        bytes.push_back(0xFF);
        bytes.push_back(0xD8);
        bytes.resize(thumbnail + thumbnailBytes - 2, 0x55);
        bytes.push_back(0xFF);
        bytes.push_back(0xD9);
    }
    void put(std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(
                static_cast<std::uint8_t>(v >> (bigEndian ? (size - 1 - i) * 8 : i * 8)));
    }
    void entry(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
        put(tag, 2);
        put(type, 2);
        put(count, 4);
        if (type == 3 && count == 1) {
            put(value, 2);
            put(0, 2);
        } else {
            put(value, 4);
        }
    }
    void text(const char* s, std::size_t size) {
        const std::size_t length = std::min(size, std::strlen(s));
        bytes.insert(bytes.end(), s, s + length);
        bytes.resize(bytes.size() + size - length, 0);
    }
    // Writes a field at `at` in the block's byte order.
    void set(std::size_t at, std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] =
                static_cast<std::uint8_t>(v >> (bigEndian ? (size - 1 - i) * 8 : i * 8));
    }
    std::uint32_t get(const Bytes& b, std::size_t at, int size) const {
        std::uint32_t v = 0;
        for (int i = 0; i < size; ++i)
            v |= std::uint32_t{b[at + i]} << (bigEndian ? (size - 1 - i) * 8 : i * 8);
        return v;
    }
};

TEST(ExifBlock, OrientationInBothByteOrders) {
    for (bool big : {false, true})
        for (unsigned orientation = 0; orientation <= 10; ++orientation) {
            const ExifFixture exif(big, orientation);
            const int expected = orientation >= 1 && orientation <= 8 ? orientation : 0;
            EXPECT_EQ(files::exifOrientation(exif.bytes), expected) << big << " " << orientation;
            // As JPEG's APP1 stores it.
            const std::uint8_t name[] = {'E', 'x', 'i', 'f', 0, 0};
            Bytes app1 = exif.bytes;
            app1.insert(app1.begin(), name, name + sizeof name);
            EXPECT_EQ(files::exifOrientation(app1), expected);
        }
}

// The orientation is a SHORT; a LONG is read as well (and saved as 1), other types are none.
TEST(ExifBlock, OrientationOfOtherTypes) {
    for (bool big : {false, true}) {
        const std::size_t entry = 8 + 2 + 12;
        ExifFixture asLong(big, 0);
        asLong.set(entry + 2, 4, 2);
        asLong.set(entry + 8, 6, 4);
        EXPECT_EQ(files::exifOrientation(asLong.bytes), 6);
        EXPECT_EQ(files::exifOrientation(files::exifForSaving(asLong.bytes)), 1);
        for (unsigned type : {1u, 8u, 9u, 13u}) {
            ExifFixture other(big, 6);
            other.set(entry + 2, type, 2);
            EXPECT_EQ(files::exifOrientation(other.bytes), 0) << type;
        }
    }
}

TEST(ExifBlock, DamagedBlocksHaveNoOrientation) {
    const std::vector<std::pair<const char*, std::function<void(ExifFixture&)>>> damage = {
        {"empty", [](ExifFixture& e) { e.bytes.clear(); }},
        {"header only", [](ExifFixture& e) { e.bytes.resize(8); }},
        {"cut inside IFD0", [](ExifFixture& e) { e.bytes.resize(30); }},
        {"cut inside IFD1", [](ExifFixture& e) { e.bytes.resize(e.ifd1 + 10); }},
        {"bad byte order", [](ExifFixture& e) { e.bytes[1] = 'X'; }},
        {"bad magic number", [](ExifFixture& e) { e.set(2, 43, 2); }},
        {"IFD0 beyond the block", [](ExifFixture& e) { e.set(4, 0xFFFFFFF0u, 4); }},
        {"IFD0 at zero", [](ExifFixture& e) { e.set(4, 0, 4); }},
        {"entry count beyond the block", [](ExifFixture& e) { e.set(e.ifd0, 0xFFFF, 2); }},
        {"IFD0 links to itself", [](ExifFixture& e) { e.set(e.ifd0Next, 8, 4); }},
        {"IFD1 links back to IFD0", [](ExifFixture& e) { e.set(e.ifd1 + 2 + 24, 8, 4); }},
        {"EXIF directory is IFD0", [](ExifFixture& e) { e.set(e.exifLink, 8, 4); }},
        {"EXIF directory beyond the block", [](ExifFixture& e) { e.set(e.exifLink, 1u << 30, 4); }},
        {"GPS directory is the EXIF one",
         [](ExifFixture& e) { e.set(e.exifLink + 12, static_cast<std::uint32_t>(e.exifIfd), 4); }},
    };
    for (bool big : {false, true})
        for (const auto& [name, harm] : damage) {
            ExifFixture exif(big, 6);
            ASSERT_EQ(files::exifOrientation(exif.bytes), 6);
            harm(exif);
            EXPECT_EQ(files::exifOrientation(exif.bytes), 0) << name << (big ? " (MM)" : " (II)");
            EXPECT_TRUE(files::exifForSaving(exif.bytes).empty()) << name;
        }
}

TEST(ExifBlock, SavedBlockIsUprightSrgbWithoutThumbnail) {
    for (bool big : {false, true}) {
        const ExifFixture exif(big, 8);
        const Bytes saved = files::exifForSaving(exif.bytes);
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(files::exifOrientation(saved), 1);
        EXPECT_TRUE(files::exifHasColourSpace(saved));
        // The thumbnail and IFD1 ended the block: they are cut off, and IFD0 links nowhere.
        EXPECT_EQ(saved.size(), exif.ifd1) << big;
        EXPECT_EQ(exif.get(saved, exif.ifd0Next, 4), 0u);
        EXPECT_EQ(exif.get(saved, exif.exifIfd + 2 + 12 + 8, 2), 1u) << "colour space";
        // Everything before IFD1 is as it was, but the two values set.
        Bytes expected(exif.bytes.begin(), exif.bytes.begin() + static_cast<long>(exif.ifd1));
        ExifFixture fixed = exif;
        fixed.bytes = expected;
        fixed.set(exif.ifd0 + 2 + 12 + 8, 1, 2);
        fixed.set(exif.ifd0Next, 0, 4);
        fixed.set(exif.exifIfd + 2 + 12 + 8, 1, 2);
        EXPECT_EQ(saved, fixed.bytes);
        // Saving twice changes nothing more.
        EXPECT_EQ(files::exifForSaving(saved), saved);
    }
}

TEST(ExifBlock, ThumbnailInsideTheBlockIsClearedNotCut) {
    ExifFixture exif(false, 3);
    // Move the EXIF date's value after the thumbnail: the block cannot be cut short.
    const std::size_t date = exif.bytes.size();
    exif.text("2024:05:01 10:20:30", 20);
    exif.set(exif.exifIfd + 2 + 8, static_cast<std::uint32_t>(date), 4);
    const Bytes saved = files::exifForSaving(exif.bytes);
    ASSERT_EQ(saved.size(), exif.bytes.size());
    for (std::size_t i = exif.thumbnail; i < exif.thumbnail + exif.thumbnailBytes; ++i)
        ASSERT_EQ(saved[i], 0) << i;
    EXPECT_EQ(std::string(saved.begin() + static_cast<long>(date), saved.end() - 1),
              "2024:05:01 10:20:30");
}

// Found by fuzzing: the orientation's value overlaps the count of the EXIF directory, so
// setting it to 1 made a block that no longer reads. Such a block is left out when saving.
TEST(ExifBlock, BlockThatSavingWouldBreakIsLeftOut) {
    const Bytes overlapping = {
        0x49, 0x49, 0x2a, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x14, 0x14, 0x14,
        0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
        0x17, 0x14, 0x14, 0x14, 0x14, 0x14, 0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x41, 0x41, 0x41, 0x69, 0x87, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x29, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x2a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2a, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(files::exifOrientation(overlapping), 0);
    EXPECT_TRUE(files::exifForSaving(overlapping).empty());
}

}  // namespace
}  // namespace pindle
