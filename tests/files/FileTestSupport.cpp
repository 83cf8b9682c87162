/*
 * Helpers for the file-format tests: a per-test scratch directory, raw byte reading and writing,
 * little-endian writers, builders for small BMP, icon, WMF and EMF files, loading of reference
 * pictures and channel-by-channel comparison, the corpus location, a /proc search for a helper
 * process, and shell command running. The builders share the put8/put16/put32 writers and give
 * whole files as byte vectors, which tests write out with writeBytes or read through the readers.
 * TempDir removes its directory, whatever permissions tests left on it, when it goes out of scope.
 */
#include "FileTestSupport.h"

#include <QImage>
#include <QString>

#include <dirent.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "files/QtPicture.h"

namespace pindle::filetest {

// The name joins the suite and test names with the process id, so different tests and concurrent
// runs get different directories.
TempDir::TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "pindle-files-";
    if (info) name += std::string(info->test_suite_name()) + "-" + info->name();
    // Test names can contain '/', which would make a nested path instead of one directory name.
    std::replace(name.begin(), name.end(), '/', '-');
    path_ = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    // Clears anything left at this path by an earlier run before creating it empty.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

// Only error_code overloads are used here, so the destructor never throws.
TempDir::~TempDir() {
    std::error_code ignored;
    // Make everything removable again (tests take permissions away).
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(path_))
        out.push_back(entry.path().filename().string());
    // Sorted so tests can compare against a fixed list whatever order the file system lists
    // entries in.
    std::sort(out.begin(), out.end());
    return out;
}

Bytes readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads raw bytes; a file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A fatal assertion here returns only from this helper; the calling test goes on unless it
    // checks for fatal failures.
    ASSERT_TRUE(out.good()) << file;
}

// put8 keeps the low 8 bits; put16 and put32 write little-endian, so put32(0x12345678) appends 78
// 56 34 12.
void put8(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
}
void put16(Bytes& b, unsigned v) {
    put8(b, v);
    put8(b, v >> 8);
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

Picture patternPicture(int width, int height, unsigned seed) {
    Picture p(width, height);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red rises across the picture and green down it; for width 3, x = 1 gives 1 * 255 / 2
            // = 127. A single column or row takes 128, which also avoids dividing by zero.
            const int r = width > 1 ? x * 255 / (width - 1) : 128;
            const int g = height > 1 ? y * 255 / (height - 1) : 128;
            // Blue mixes the diagonal with noise from the seeded generator, so the same seed
            // always gives the same picture.
            const int b = static_cast<int>(((x + y) * 7 + (rng() % 40)) & 0xFF);
            p.setPixel(x, y, rgb(r, g, b));
        }
    return p;
}

std::optional<fs::path> corpusDir() {
    const char* dir = std::getenv("PINDLE_CORPUS");
    // PINDLE_CORPUS overrides the build's default location.
    const fs::path path = dir != nullptr ? fs::path(dir) : fs::path(PINDLE_CORPUS_DEFAULT);
    // The bmp folder stands for the whole corpus; without it the corpus tests skip.
    if (!fs::is_directory(path / "bmp")) return std::nullopt;
    return path;
}

Picture loadReference(const fs::path& file) {
    const QImage image(QString::fromStdString(file.string()));
    // A file Qt cannot read gives an empty Picture, so a comparison fails instead of crashing;
    // files::fromQImageOnWhite does the conversion.
    if (image.isNull()) return Picture();
    return files::fromQImageOnWhite(image);
}

// Rows are read as 3 bytes per pixel into buffers sized from a's width, so both pictures must have
// the same size; the corpus tests check sizes before calling.
int maxChannelDifference(const Picture& a, const Picture& b) {
    int most = 0;
    std::vector<std::uint8_t> ra(static_cast<std::size_t>(a.width()) * 3);
    std::vector<std::uint8_t> rb(ra.size());
    for (int y = 0; y < a.height(); ++y) {
        a.readRow(y, 0, a.width(), ra.data());
        b.readRow(y, 0, b.width(), rb.data());
        // The bytes promote to int before subtracting, so abs sees negative differences.
        for (std::size_t i = 0; i < ra.size(); ++i) most = std::max(most, std::abs(ra[i] - rb[i]));
    }
    return most;
}

double meanChannelDifference(const Picture& a, const Picture& b) {
    double sum = 0;
    std::vector<std::uint8_t> ra(static_cast<std::size_t>(a.width()) * 3);
    std::vector<std::uint8_t> rb(ra.size());
    for (int y = 0; y < a.height(); ++y) {
        a.readRow(y, 0, a.width(), ra.data());
        b.readRow(y, 0, b.width(), rb.data());
        for (std::size_t i = 0; i < ra.size(); ++i) sum += std::abs(ra[i] - rb[i]);
    }
    // The sum is averaged over every channel of every pixel; an empty picture gives 0 instead of
    // dividing by zero.
    return a.isEmpty() ? 0 : sum / (3.0 * a.width() * a.height());
}

Bytes bmpFile(const BmpLayout& s) {
    Bytes info;
    put32(info, s.headerSize);
    // A 12-byte header takes the short layout with 16-bit width and height and no compression
    // fields.
    if (s.headerSize == 12) {
        put16(info, static_cast<unsigned>(s.width));
        put16(info, static_cast<unsigned>(s.height));
        put16(info, s.planes);
        put16(info, s.bits);
    } else {
        put32(info, static_cast<std::uint32_t>(s.width));
        put32(info, static_cast<std::uint32_t>(s.height));
        put16(info, s.planes);
        put16(info, s.bits);
        put32(info, s.compression);
        put32(info, static_cast<std::uint32_t>(s.pixels.size()));
        // 2835 pixels per metre is about 72 dots per inch.
        put32(info, 2835);
        put32(info, 2835);
        put32(info, s.coloursUsed);
        put32(info, 0);
        // Headers larger than 40 bytes carry the masks inside themselves, then are padded with
        // zeros to headerSize.
        for (std::size_t i = 0; s.headerSize > 40 && i < s.masks.size(); ++i)
            put32(info, s.masks[i]);
        info.resize(s.headerSize, 0);
    }
    // With a 40-byte header the masks follow the header, before the palette.
    if (s.headerSize == 40)
        for (std::uint32_t m : s.masks) put32(info, m);
    const std::uint32_t offBits =
        s.offBits.value_or(static_cast<std::uint32_t>(14 + info.size() + s.palette.size()));
    Bytes file = {'B', 'M'};
    put32(file, static_cast<std::uint32_t>(offBits + s.pixels.size()));
    put32(file, 0);
    put32(file, offBits);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), s.palette.begin(), s.palette.end());
    // Zeros fill the gap up to offBits; an offBits inside the header or palette leaves the pixels
    // right after the palette while the header still gives that offset.
    file.resize(std::max<std::size_t>(file.size(), offBits), 0);
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    return file;
}

Bytes packRows(const std::vector<std::vector<std::uint32_t>>& rowsTopDown, int bits) {
    Bytes out;
    // Rows are given top-down but written last row first, the order BMP stores them bottom-up.
    for (auto row = rowsTopDown.rbegin(); row != rowsTopDown.rend(); ++row) {
        Bytes packed;
        if (bits < 8) {
            packed.assign((row->size() * bits + 7) / 8, 0);
            for (std::size_t x = 0; x < row->size(); ++x) {
                const std::size_t bit = x * bits;
                // Below 8 bits the first pixel takes the highest bits: at 4 bits, x = 1 starts at
                // bit 4, shifts by 8 - 4 - 4 = 0 and fills the low half of byte 0.
                packed[bit / 8] |= static_cast<std::uint8_t>((*row)[x] << (8 - bits - bit % 8));
            }
        } else {
            for (std::uint32_t v : *row)
                for (int i = 0; i < bits / 8; ++i) put8(packed, v >> (8 * i));
        }
        // Each row is padded to a multiple of 4 bytes: three 4-bit pixels take 2 bytes, padded to
        // 4.
        packed.resize((packed.size() + 3) / 4 * 4, 0);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

Bytes iconFile(const std::vector<IconImage>& images) {
    std::vector<Bytes> data;
    for (const IconImage& im : images) {
        Bytes d;
        put32(d, 40);
        put32(d, static_cast<std::uint32_t>(im.width));
        // The height is doubled because the colour pixels and the 1-bit AND mask are counted
        // together.
        put32(d, static_cast<std::uint32_t>(im.height * 2));
        put16(d, 1);
        put16(d, static_cast<unsigned>(im.bits));
        put32(d, 0);
        put32(d, 0);
        put32(d, 0);
        put32(d, 0);
        put32(d, 0);
        put32(d, 0);
        if (im.bits == 8) {
            for (int i = 0; i < 256; ++i) {
                // 8-bit images always get 256 palette entries, missing ones zero, each written low
                // byte first with a zero fourth byte.
                const std::uint32_t c = i < static_cast<int>(im.palette.size()) ? im.palette[i] : 0;
                put8(d, c);
                put8(d, c >> 8);
                put8(d, c >> 16);
                put8(d, 0);
            }
        }
        std::vector<std::vector<std::uint32_t>> rows, mask;
        for (int y = 0; y < im.height; ++y) {
            rows.emplace_back(im.argb.begin() + y * im.width, im.argb.begin() + (y + 1) * im.width);
            std::vector<std::uint32_t> m(static_cast<std::size_t>(im.width), 0);
            // With no mask given every mask bit stays 0.
            for (int x = 0; x < im.width && !im.masked.empty(); ++x)
                m[static_cast<std::size_t>(x)] =
                    im.masked[static_cast<std::size_t>(y * im.width + x)];
            mask.push_back(m);
        }
        const Bytes pixels = packRows(rows, im.bits);
        const Bytes andMask = packRows(mask, 1);
        d.insert(d.end(), pixels.begin(), pixels.end());
        d.insert(d.end(), andMask.begin(), andMask.end());
        data.push_back(d);
    }
    Bytes file;
    put16(file, 0);
    put16(file, 1);
    put16(file, static_cast<unsigned>(images.size()));
    // Image data starts after the 6-byte directory header and 16 bytes per entry: with two images
    // the first begins at 38, the second at 38 plus the first's size.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The directory's one-byte size fields write 256 as 0.
        put8(file, images[i].width == 256 ? 0 : images[i].width);
        put8(file, images[i].height == 256 ? 0 : images[i].height);
        put8(file, 0);
        put8(file, 0);
        put16(file, 1);
        put16(file, static_cast<unsigned>(images[i].bits));
        put32(file, static_cast<std::uint32_t>(data[i].size()));
        put32(file, offset);
        offset += static_cast<std::uint32_t>(data[i].size());
    }
    for (const Bytes& d : data) file.insert(file.end(), d.begin(), d.end());
    return file;
}

void WmfRecords::add(unsigned function, const std::vector<unsigned>& params) {
    // The record size counts 16-bit words: the 4-byte size and 2-byte function make 3, plus one
    // per parameter. largestWords keeps the biggest for the header.
    put32(bytes, static_cast<std::uint32_t>(3 + params.size()));
    put16(bytes, function);
    for (unsigned p : params) put16(bytes, p);
    largestWords = std::max<std::uint32_t>(largestWords, 3 + static_cast<unsigned>(params.size()));
}

Bytes wmfFile(int width, int height, const WmfRecords& drawing, unsigned objects) {
    Bytes placeable;
    put32(placeable, 0x9AC6CDD7);
    put16(placeable, 0);
    put16(placeable, 0);
    put16(placeable, 0);
    // The bounding box is in kWmfUnits per pixel, with 1440 units per inch given next.
    put16(placeable, static_cast<unsigned>(width * kWmfUnits));
    put16(placeable, static_cast<unsigned>(height * kWmfUnits));
    put16(placeable, 1440);
    put32(placeable, 0);
    unsigned checksum = 0;
    // The checksum XORs the first ten 16-bit words, all of the placeable header before the
    // checksum itself.
    for (int i = 0; i < 10; ++i)
        checksum ^= static_cast<unsigned>(placeable[2 * i] | placeable[2 * i + 1] << 8);
    put16(placeable, checksum);

    WmfRecords records;
    records.add(0x0103, {8});                                        // SetMapMode(MM_ANISOTROPIC)
    records.add(0x020B, {0, 0});                                     // SetWindowOrg(0, 0)
    // Parameters are written last-first, as WMF records store them, so the extent gives height
    // before width.
    records.add(0x020C, {static_cast<unsigned>(height * kWmfUnits),  // SetWindowExt
                         static_cast<unsigned>(width * kWmfUnits)});
    records.bytes.insert(records.bytes.end(), drawing.bytes.begin(), drawing.bytes.end());
    records.largestWords = std::max(records.largestWords, drawing.largestWords);
    records.add(0x0000, {});  // EOF

    Bytes header;
    put16(header, 1);       // metafile type
    put16(header, 9);       // header words
    put16(header, 0x0300);  // version
    // The size is in 16-bit words and covers the 18-byte header as well as the records.
    put32(header, static_cast<std::uint32_t>((18 + records.bytes.size()) / 2));
    put16(header, objects);
    put32(header, records.largestWords);
    put16(header, 0);

    Bytes file = placeable;
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), records.bytes.begin(), records.bytes.end());
    return file;
}

Bytes wmfFile(int width, int height, int x0, int y0, int x1, int y1) {
    const auto u = [](int pixels) { return static_cast<unsigned>(pixels * kWmfUnits); };
    WmfRecords drawing;
    // A solid black brush with a null pen, so only the rectangle's fill is drawn; two objects are
    // created, matching the count passed on.
    drawing.add(0x02FC, {0, 0, 0, 0});                  // CreateBrushIndirect(solid black)
    drawing.add(0x012D, {0});                           // SelectObject(0)
    drawing.add(0x02FA, {5, 0, 0, 0, 0});               // CreatePenIndirect(null pen)
    drawing.add(0x012D, {1});                           // SelectObject(1)
    drawing.add(0x041B, {u(y1), u(x1), u(y0), u(x0)});  // Rectangle
    return wmfFile(width, height, drawing, 2);
}

Bytes wmfTextFile() {
    const auto u = [](int pixels) { return static_cast<unsigned>(pixels * kWmfUnits); };
    WmfRecords drawing;
    // The face name should not exist anywhere, so whatever renders the file has to fall back to
    // another font.
    std::vector<unsigned> font = {u(40), 0, 0, 0, 700, 0, 0, 0, 0};  // 40 pixels high, bold
    const std::string face = "No Such Face Anywhere";
    // The 32-byte face field is packed two characters per word, first character in the low byte,
    // zero-padded.
    for (std::size_t i = 0; i < 32; i += 2)
        font.push_back((i < face.size() ? static_cast<unsigned char>(face[i]) : 0u) |
                       (i + 1 < face.size() ? static_cast<unsigned char>(face[i + 1]) : 0u) << 8);
    drawing.add(0x02FB, font);                                               // CreateFontIndirect
    drawing.add(0x012D, {0});                                                // SelectObject(0)
    // TextOut gives the length 4, the string in two words, then y and x.
    drawing.add(0x0521, {4, 'H' | 'H' << 8, 'H' | 'H' << 8, u(10), u(10)});  // TextOut "HHHH"
    return wmfFile(200, 80, drawing, 1);
}

Bytes slowWmfFile(int lines) {
    WmfRecords drawing;
    // A pen 8 pixels wide, so that every line is some work to draw.
    drawing.add(0x02FA, {0, static_cast<unsigned>(8 * kWmfUnits), 0, 0, 0});  // CreatePenIndirect
    drawing.add(0x012D, {0});                                                 // SelectObject(0)
    for (int i = 0; i < lines; ++i) {
        // Each LineTo goes to x stepping 0 to 99 and y alternating 0 and 99, so every line crosses
        // the whole picture.
        const unsigned x = static_cast<unsigned>(i % 100 * kWmfUnits);
        drawing.add(0x0213, {static_cast<unsigned>(i % 2 * 99 * kWmfUnits), x});  // LineTo
    }
    return wmfFile(100, 100, drawing, 1);
}

Bytes emfFile(int width, int height, int x0, int y0, int x1, int y1) {
    Bytes records;
    auto record = [&records](std::uint32_t type, std::vector<std::uint32_t> params) {
        put32(records, type);
        // An EMF record's size is in bytes: type and size take 8, each parameter 4 more.
        put32(records, static_cast<std::uint32_t>(8 + 4 * params.size()));
        for (std::uint32_t p : params) put32(records, p);
    };
    record(39, {1, 0, 0x000000, 0});  // CreateBrushIndirect(1, solid black)
    record(37, {1});                  // SelectObject(1)
    record(37, {0x80000008});         // SelectObject(NULL_PEN)
    record(43, {static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0),
                static_cast<std::uint32_t>(x1), static_cast<std::uint32_t>(y1)});  // Rectangle
    // The end-of-file record gives no palette entries, the palette's offset 16 and its own size of
    // 20 bytes.
    record(14, {0, 16, 20});                                                       // EOF

    Bytes file;
    put32(file, 1);   // EMR_HEADER
    put32(file, 88);  // its size
    for (std::uint32_t v :
         {0u, 0u, static_cast<std::uint32_t>(width - 1), static_cast<std::uint32_t>(height - 1)})
        put32(file, v);  // bounds, device pixels, inclusive
    // At 96 pixels per inch a 100-pixel width gives 100 * 2540 / 96 = 2645 hundredths of a
    // millimetre.
    for (std::uint32_t v : {0u, 0u, static_cast<std::uint32_t>(width * 2540 / 96),
                            static_cast<std::uint32_t>(height * 2540 / 96)})
        put32(file, v);  // frame, hundredths of a millimetre
    put32(file, 0x464D4520);
    put32(file, 0x10000);
    put32(file, static_cast<std::uint32_t>(88 + records.size()));
    put32(file, 6);  // records, the header included
    // Two handles: slot 0 and the brush created at index 1.
    put16(file, 2);  // handles
    put16(file, 0);
    put32(file, 0);  // description
    put32(file, 0);
    put32(file, 0);    // palette entries
    put32(file, 960);  // reference device: 960 x 960 pixels, 254 x 254 mm (96 per inch)
    put32(file, 960);
    put32(file, 254);
    put32(file, 254);
    file.insert(file.end(), records.begin(), records.end());
    return file;
}

// The helper process started by `parent`, once there is one (0 if none came within 60 s).
pid_t metafileHelperOf(pid_t parent) {
    // Polls /proc every 5 ms until the deadline; a helper may not be running yet when this is
    // called.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (DIR* proc = ::opendir("/proc")) {
            while (const dirent* entry = ::readdir(proc)) {
                // Entries whose names are not numbers, such as "self", give 0 and are skipped.
                const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
                if (pid <= 0) continue;
                std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
                std::string line;
                std::getline(stat, line);
                // pid (comm) state ppid ...
                const std::size_t close = line.rfind(')');
                if (close == std::string::npos ||
                    line.find("(pindle-metafile)") == std::string::npos)
                    continue;
                // Skipping ") " leaves the state letter and then the parent id.
                std::istringstream rest(line.substr(close + 2));
                char state = 0;
                pid_t ppid = 0;
                rest >> state >> ppid;
                if (ppid == parent) {
                    ::closedir(proc);
                    return pid;
                }
            }
            ::closedir(proc);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

int runCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    // A shell that cannot be started, or a command ended by a signal, gives -1 instead of an exit
    // code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveProgram(const std::string& name) {
    // command -v is a shell builtin that succeeds only when the name can be run; its output is
    // discarded.
    return runCommand("command -v " + name + " >/dev/null 2>&1") == 0;
}

}  // namespace pindle::filetest
