// Hostile files through pindle-batch, as a user's script would feed them: files that claim a
// large picture and hold little or broken data. The batch tool's peak resident memory
// (measured by the kernel for the child process) stays within 1.5 times the picture the file
// declares, over what converting a one-pixel picture takes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BmpHeader.h"
#include "PngIcon.h"
#include "ResidentMemory.h"
#include "files/Writers.h"
#include "picture/Picture.h"

namespace pindle {
namespace {

using namespace test;
namespace fs = std::filesystem;

struct Outcome {
    int status = -1;        // exit status, -1 when the tool did not exit normally
    std::int64_t peak = 0;  // peak resident bytes
};

// Runs pindle-batch IN OUT, its output thrown away, under GNU time, which reports the peak
// the kernel measured for it. (The kernel's figure for a child forked from this process
// would start from this process's own peak: a fork copies it, and exec keeps the larger.)
Outcome runBatch(const fs::path& in, const fs::path& out, const fs::path& peakFile) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::FILE* null = std::fopen("/dev/null", "w");
        if (null != nullptr) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        execl("/usr/bin/time", "time", "-f", "%M", "-o", peakFile.c_str(), PINDLE_BATCH, in.c_str(),
              out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Outcome o;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return o;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream report(peakFile);
    std::string line, last;
    while (std::getline(report, line))
        if (!line.empty()) last = line;  // an abnormal end is reported on a line before
    o.peak = last.empty() ? -1 : std::stoll(last) * 1024;
    return o;
}

// A BMP's headers, `colours` colours, then `data`.
Bytes bmp(int width, int height, int bits, int compression, int colours, const Bytes& data) {
    Bytes b = bmpHeader(width, height, bits, compression, colours, data.size());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A JPEG of one grey, `size` pixels square, cut to `keep` of its length.
Bytes cutJpeg(int size, double keep) {
    Picture grey(size, size);
    const TileGrid& grid = grey.grid();
    for (int ty = 0; ty < grid.down(); ++ty)
        for (int tx = 0; tx < grid.across(); ++tx) {
            std::uint8_t* p = grey.writableTilePixels(tx, ty);
            for (std::size_t i = 0; i < grid.tilePixels(tx, ty) * 3; ++i)
                p[i] = static_cast<std::uint8_t>(90 + (i * 7 + tx * 13 + ty * 5) % 40);
        }
    char* data = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&data, &length);
    files::writeJpeg(grey, out);
    std::fclose(out);
    Bytes bytes(data, data + static_cast<std::size_t>(static_cast<double>(length) * keep));
    std::free(data);
    return bytes;
}

// A photo-like PPM (smooth shading with a grain), `size` pixels square.
void savePpm(const fs::path& file, int size) {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << size << " " << size << "\n255\n";
    std::vector<char> row(static_cast<std::size_t>(size) * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const unsigned grain = (static_cast<unsigned>(x) * 2654435761u ^ y * 40503u) >> 28;
            row[x * 3u] = static_cast<char>(x * 255 / size + grain);
            row[x * 3u + 1] = static_cast<char>(y * 255 / size);
            row[x * 3u + 2] = static_cast<char>((x + y) / 32 + grain);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

void save(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class BatchPeakMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pindle-batch-peak-" + std::to_string(getpid()));
        fs::create_directories(dir);
        save(dir / "one.bmp", bmp(1, 1, 24, 0, 0, Bytes(4, 0)));
        if (access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "GNU time is not installed";
        const Outcome base = runBatch(dir / "one.bmp", dir / "one.ppm", dir / "peak");
        ASSERT_EQ(base.status, 0);
        baseline = base.peak;
    }
    void TearDown() override { fs::remove_all(dir); }
    void measure(const std::string& name, const fs::path& file, double declared, double bound);

    fs::path dir;
    std::int64_t baseline = 0;
};

TEST_F(BatchPeakMemory, HostileFilesStayWithinTheirDeclaredPicture) {
    struct Case {
        const char* name;
        const char* file;
        Bytes bytes;
        double declared;  // the picture the file claims, 3 bytes a pixel
    };
    // Run-length data that ends the picture after one run: the rest of it is never drawn.
    Bytes oneRun = {255, 0x12, 0, 1};
    // Uncompressed rows of which only the first few kilobytes are there.
    Bytes fewRows(4096, 0x40);
    std::vector<Case> cases;
    cases.push_back({"RLE4, 4,000,000 x 10, one run", "wide.bmp",
                     bmp(4000000, 10, 4, 2, 16, oneRun), 3.0 * 4000000 * 10});
    cases.push_back(
        {"RLE8, 2^26 x 1, one run", "row.bmp", bmp(1 << 26, 1, 8, 1, 4, oneRun), 3.0 * (1 << 26)});
    cases.push_back({"24-bit, 8192 x 8192, 4 KB of rows", "cut.bmp",
                     bmp(8192, 8192, 24, 0, 0, fewRows), 3.0 * 8192 * 8192});
    cases.push_back({"JPEG, 8192 x 8192, cut at a third", "cut.jpg", cutJpeg(8192, 1.0 / 3),
                     3.0 * 8192 * 8192});
    // An icon's PNG image, whole and with its pixel data cut short (the directory gives the
    // bytes that are there).
    const Bytes icon = pngIcon(8192, 8192, 8, false);
    Bytes cutIcon(icon.begin(), icon.begin() + static_cast<std::ptrdiff_t>(icon.size() / 3));
    for (int i = 0; i < 4; ++i)
        cutIcon[14 + i] = static_cast<std::uint8_t>((cutIcon.size() - 22) >> (8 * i));
    cases.push_back({"icon, PNG 8192 x 8192", "png.ico", icon, 3.0 * 8192 * 8192});
    cases.push_back(
        {"icon, PNG 8192 x 8192 cut at a third", "cut.ico", cutIcon, 3.0 * 8192 * 8192});
    for (const Case& c : cases) {
        save(dir / c.file, c.bytes);
        measure(c.name, dir / c.file, c.declared, 1.5);
    }
}

// Progressive JPEG files are decoded through buffers of every DCT coefficient (2 bytes each)
// before the first row comes out: for 4:2:0 colour as much as the picture, for 4:4:4 twice
// it. The buffers are handed back as the picture is made, so the peak is whichever is larger,
// not their sum.
TEST_F(BatchPeakMemory, ProgressiveJpegHoldsItsCoefficientsOrItsPictureNotBoth) {
    if (std::system("command -v cjpeg >/dev/null") != 0) GTEST_SKIP() << "cjpeg is not installed";
    constexpr int kSize = 4096;
    const double picture = 3.0 * kSize * kSize;
    savePpm(dir / "photo.ppm", kSize);
    struct Case {
        const char* name;
        const char* sampling;
        double bound;  // times the picture
    };
    for (const Case& c :
         {Case{"progressive 4:2:0", "2x2", 1.1}, Case{"progressive 4:2:2", "2x1", 1.45},
          Case{"progressive 4:4:4", "1x1", 2.1}}) {
        const fs::path jpeg = dir / "photo.jpg";
        const std::string command = std::string("cjpeg -progressive -quality 90 -sample ") +
                                    c.sampling + " " + (dir / "photo.ppm").string() + " > " +
                                    jpeg.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        measure(c.name, jpeg, picture, c.bound);
        // Cut short, the missing coefficients are still held, as zeros.
        fs::resize_file(jpeg, fs::file_size(jpeg) / 3);
        measure(std::string(c.name) + ", cut at a third", jpeg, picture, c.bound);
    }
}

// A camera's photo turned a quarter by its EXIF orientation, or with a colour profile: the
// decoder places its rows upright as they come and the colours are converted in place, so
// neither holds a second picture.
TEST_F(BatchPeakMemory, TurnedOrProfiledPhotoHoldsOnePicture) {
    if (std::system("command -v cjpeg >/dev/null") != 0) GTEST_SKIP() << "cjpeg is not installed";
    constexpr int kSize = 4096;
    savePpm(dir / "photo.ppm", kSize);
    const std::string command =
        "cjpeg -quality 90 " + (dir / "photo.ppm").string() + " > " + (dir / "plain.jpg").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir / "plain.jpg", std::ios::binary);
    const Bytes plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto withSegment = [&](Bytes segment) {
        segment[2] = static_cast<std::uint8_t>((segment.size() - 2) >> 8);
        segment[3] = static_cast<std::uint8_t>(segment.size() - 2);
        // The start marker, the segment, the rest.
        Bytes out(plain.size() + segment.size());
        std::copy(plain.begin(), plain.begin() + 2, out.begin());
        std::copy(segment.begin(), segment.end(), out.begin() + 2);
        std::copy(plain.begin() + 2, plain.end(),
                  out.begin() + 2 + static_cast<std::ptrdiff_t>(segment.size()));
        return out;
    };
    // "Exif\0\0", a little-endian TIFF header, IFD0 with the orientation 6 alone.
    save(dir / "turned.jpg",
         withSegment({0xFF, 0xE1, 0,    0, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1,
                      0,    0x12, 0x01, 3, 0,   1,   0,   0,   0, 6, 0,   0,   0,  0, 0, 0, 0}));
    measure("turned a quarter", dir / "turned.jpg", 3.0 * kSize * kSize, 1.1);
    const char* corpus = std::getenv("PINDLE_CORPUS");
    const fs::path profile = fs::path(corpus ? corpus : PINDLE_CORPUS_DEFAULT) / "photos" / "icc" /
                             "profiles" / "DisplayP3-v4.icc";
    if (!fs::exists(profile)) GTEST_SKIP() << "the shared corpus is not on this machine";
    std::ifstream icc(profile, std::ios::binary);
    Bytes segment = {0xFF, 0xE2, 0,   0,   'I', 'C', 'C', '_', 'P',
                     'R',  'O',  'F', 'I', 'L', 'E', 0,   1,   1};
    segment.insert(segment.end(), std::istreambuf_iterator<char>(icc),
                   std::istreambuf_iterator<char>());
    save(dir / "profiled.jpg", withSegment(segment));
    measure("Display P3", dir / "profiled.jpg", 3.0 * kSize * kSize, 1.1);
}

// Converts `file` with pindle-batch and checks its peak over the baseline against `bound`
// times the declared picture (3 bytes a pixel) and a few megabytes.
void BatchPeakMemory::measure(const std::string& name, const fs::path& file, double declared,
                              double bound) {
    const Outcome o = runBatch(file, dir / "out.ppm", dir / "peak");
    fs::remove(dir / "out.ppm");
    const std::int64_t used = o.peak - baseline;
    std::printf(
        "%-42s %9ju bytes: exit %d, declared %7.1f MB, peak over baseline %7.1f MB (%.3f)\n",
        name.c_str(), static_cast<std::uintmax_t>(fs::file_size(file)), o.status,
        declared / kMegabyte, used / kMegabyte, used / declared);
    EXPECT_TRUE(o.status == 0 || o.status == 2) << name << ": exit " << o.status;
    EXPECT_LE(used, bound * declared + 8 * kMegabyte) << name;
}

}  // namespace
}  // namespace pindle
