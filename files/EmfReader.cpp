// Enhanced metafiles (EMF): libemf2svg turns the records into SVG, Qt's SVG renderer draws it.
// Run in the metafile helper, never in the program (MetafileDrawing.h).
#include <emf2svg.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "files/FileErrors.h"
#include "files/MetafileDrawing.h"

namespace pindle::files {

namespace {

constexpr std::uint32_t kEmfHeaderRecord = 1;
constexpr std::uint32_t kEmfEndRecord = 14;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::size_t kEmfHeaderBytes = 88;
// The drawing is rendered in bands of at most this many pixels, so a large picture does
// not need a second full-size copy.
constexpr std::int64_t kBandPixels = std::int64_t{16} << 20;

// The frame is in hundredths of a millimetre.
std::int64_t framePixels(std::int64_t hundredthsOfMm) {
    return std::llround(static_cast<double>(hundredthsOfMm) * 96.0 / 2540.0);
}

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

}  // namespace

void drawEmf(const std::vector<std::uint8_t>& data, const ReadLimits& limits, RowSink& sink) {
    if (data.empty()) throw FileError("The file is empty");
    if (data.size() < kEmfHeaderBytes) throw FileError("The EMF file is truncated");
    const std::uint8_t* p = data.data();
    if (le32(p) != kEmfHeaderRecord || le32(p + 40) != kEmfSignature)
        throw FileError("Not an EMF file");
    const std::uint32_t headerSize = le32(p + 4);
    if (headerSize < kEmfHeaderBytes || headerSize > data.size())
        throw FileError("Damaged EMF file: bad header size");
    // The records must chain to the end record inside the file; a cut file is reported
    // as such rather than drawn in part.
    for (std::size_t at = 0;;) {
        if (data.size() - at < 8) throw FileError("The EMF file is truncated");
        const std::uint32_t type = le32(p + at);
        const std::uint32_t size = le32(p + at + 4);
        if (size < 8 || size % 4 != 0) throw FileError("Damaged EMF file: bad record size");
        if (size > data.size() - at) throw FileError("The EMF file is truncated");
        if (type == kEmfEndRecord) break;
        at += size;
    }
    const std::int64_t left = le32s(p + 24);
    const std::int64_t top = le32s(p + 28);
    const std::int64_t right = le32s(p + 32);
    const std::int64_t bottom = le32s(p + 36);
    if (right < left || bottom < top) throw FileError("Damaged EMF file: bad picture frame");
    const std::int64_t width = framePixels(right - left);
    const std::int64_t height = framePixels(bottom - top);
    checkPictureSize(width, height, limits);
    if (width == 0 || height == 0) throw FileError("The metafile has no size");
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        throw FileError("Drawing an EMF file needs the graphical environment");

    generatorOptions options{};
    options.nameSpace = nullptr;  // plain element names: Qt's SVG reader wants them
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = static_cast<double>(width);
    options.imgHeight = static_cast<double>(height);
    char* svgText = nullptr;
    std::size_t svgLength = 0;
    // libemf2svg takes the records as writable memory: it gets a copy of its own.
    std::vector<std::uint8_t> records = data;
    const int converted = emf2svg(reinterpret_cast<char*>(records.data()), records.size(), &svgText,
                                  &svgLength, &options);
    records = {};
    std::unique_ptr<char, FreeDeleter> svgOwner(svgText);
    if (converted == 0 || svgText == nullptr || svgLength == 0)
        throw FileError("Damaged EMF file: its records cannot be read");
    QSvgRenderer renderer(QByteArray(svgText, static_cast<qsizetype>(svgLength)));
    svgOwner.reset();
    if (!renderer.isValid()) throw FileError("Damaged EMF file: its drawing cannot be read");

    // libemf2svg fits the drawing into the frame's size, keeping its proportions.
    const QRectF drawing(0, 0, std::min<double>(renderer.viewBoxF().width(), width),
                         std::min<double>(renderer.viewBoxF().height(), height));
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    sink.start(w, h);
    const int bandRows = static_cast<int>(std::clamp<std::int64_t>(kBandPixels / width, 1, height));
    QImage band(w, bandRows, QImage::Format_RGB32);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    if (band.isNull()) throw std::bad_alloc();
    for (int y0 = 0; y0 < h; y0 += bandRows) {
        band.fill(Qt::white);
        {
            QPainter painter(&band);
            painter.translate(0, -y0);
            renderer.render(&painter, drawing);
        }
        for (int r = 0; r < bandRows && y0 + r < h; ++r) {
            const QRgb* in = reinterpret_cast<const QRgb*>(band.constScanLine(r));
            for (int x = 0; x < w; ++x) {
                row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(qRed(in[x]));
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(qBlue(in[x]));
            }
            sink.row(y0 + r, row.data());
        }
    }
}

}  // namespace pindle::files
