// Helpers of the file tests: temporary folders, byte builders for small picture files of
// every kind, and the shared corpus.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "picture/Picture.h"

namespace pindle::filetest {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    // Names in the folder (to check that no temporary file was left behind).
    std::vector<std::string> names() const;

  private:
    fs::path path_;
};

using Bytes = std::vector<std::uint8_t>;

Bytes readBytes(const fs::path& file);
void writeBytes(const fs::path& file, const Bytes& bytes);

// Little-endian appends.
void put8(Bytes& b, unsigned v);
void put16(Bytes& b, unsigned v);
void put32(Bytes& b, std::uint32_t v);

// A picture with smooth gradients and some noise, so that every codec path has work.
Picture patternPicture(int width, int height, unsigned seed = 1);

// The shared corpus of third-party picture files, where this machine has it.
std::optional<fs::path> corpusDir();

// A reference picture (PPM or PNG) as a 24-bit picture on white, read through Qt.
Picture loadReference(const fs::path& file);

// Largest difference of any channel between two pictures of the same size.
int maxChannelDifference(const Picture& a, const Picture& b);
// Mean absolute difference per channel.
double meanChannelDifference(const Picture& a, const Picture& b);

// A BMP file. Everything a test may want to get wrong is a field.
struct BmpLayout {
    std::uint32_t headerSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> masks;  // after a 40-byte header, or inside a larger one
    Bytes palette;                     // as stored: blue, green, red(, reserved)
    Bytes pixels;                      // as stored
    std::optional<std::uint32_t> offBits;
};
Bytes bmpFile(const BmpLayout& layout);

// Rows packed as a BMP stores them, bottom row first, each padded to 4 bytes.
Bytes packRows(const std::vector<std::vector<std::uint32_t>>& rowsTopDown, int bits);

// An icon directory entry with its image.
struct IconImage {
    int width, height, bits;          // bits 8 (palette of 256) or 32 (with alpha)
    std::vector<std::uint32_t> argb;  // width x height, top row first (8 bits: index in low byte)
    std::vector<std::uint32_t> palette;  // 8 bits: 0x00RRGGBB
    std::vector<bool> masked;            // AND mask: true = transparent
};
Bytes iconFile(const std::vector<IconImage>& images);

// WMF records: function and 16-bit parameters; the largest record is counted for the header.
struct WmfRecords {
    Bytes bytes;
    std::uint32_t largestWords = 3;
    void add(unsigned function, const std::vector<unsigned>& params);
};
// Logical units of the WMF files below: 1440 per inch, so 15 a pixel at 96 per inch.
inline constexpr int kWmfUnits = 15;
// A placeable WMF of width x height pixels at 96 per inch whose window is that box in
// kWmfUnits, playing `drawing` (which creates `objects` objects) on white.
Bytes wmfFile(int width, int height, const WmfRecords& drawing, unsigned objects);
// Such a WMF with a black filled rectangle over the pixels [x0, x1) x [y0, y1).
Bytes wmfFile(int width, int height, int x0, int y0, int x1, int y1);
// A 200 x 80 WMF that writes "HHHH" in bold capitals 40 pixels high at (10, 10), in a face
// no machine has.
Bytes wmfTextFile();
// A 100 x 100 WMF of `lines` LineTo records zig-zagging over the picture: a million take
// the metafile reader seconds.
Bytes slowWmfFile(int lines);

// An EMF whose frame is width x height pixels at 96 per inch, drawn in those pixels, with
// a black filled rectangle over [x0, x1) x [y0, y1).
Bytes emfFile(int width, int height, int x0, int y0, int x1, int y1);

// The metafile helper process (pindle-metafile) started by `parent`, once there is one; 0 if
// none came within a minute.
pid_t metafileHelperOf(pid_t parent);

// A program run through the shell; returns the exit status.
int runCommand(const std::string& command);
// Whether a program is on the PATH.
bool haveProgram(const std::string& name);

}  // namespace pindle::filetest
