#include "mirror/FrameConversion.h"

#include <QVideoFrameFormat>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pindle::mirror {

Picture pictureFromImage(const QImage& image, bool mirrored) {
    if (image.isNull()) return {};
    // RGB888 rows are the picture's own byte order; most frames come as 32-bit RGB, which this
    // converts in one pass.
    const QImage rgb = image.format() == QImage::Format_RGB888
                           ? image
                           : image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width(), height = rgb.height();
    Picture out(width, height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = rgb.constScanLine(y);
        if (!mirrored) {
            out.writeRow(y, 0, width, line);
            continue;
        }
        for (int x = 0; x < width; ++x)
            std::copy_n(line + static_cast<std::size_t>(width - 1 - x) * 3, 3, &row[x * 3]);
        out.writeRow(y, 0, width, row.data());
    }
    return out;
}

namespace {

// Y'CbCr to RGB in 16-bit fixed point: the matrix of the frame's colour space, for video or
// full range.
struct YuvMatrix {
    int lumaOffset, lumaScale;  // R = (lumaScale (Y - lumaOffset) + ...) >> 16
    int redFromV, greenFromU, greenFromV, blueFromU;
};

YuvMatrix matrixOf(const QVideoFrameFormat& format) {
    const bool bt709 = format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709;
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    // Kr, Kb of BT.601 (0.299, 0.114) or BT.709 (0.2126, 0.0722).
    const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114, kg = 1 - kr - kb;
    const double luma = full ? 1.0 : 255.0 / 219.0, chroma = full ? 1.0 : 255.0 / 224.0;
    auto fixed = [](double v) { return static_cast<int>(std::lround(v * 65536)); };
    return {full ? 0 : 16,
            fixed(luma),
            fixed(2 * (1 - kr) * chroma),
            fixed(2 * (1 - kb) * kb / kg * chroma),
            fixed(2 * (1 - kr) * kr / kg * chroma),
            fixed(2 * (1 - kb) * chroma)};
}

std::uint8_t clamped(int v) {
    return static_cast<std::uint8_t>(std::clamp(v >> 16, 0, 255));
}

// One row of 4:2:0 samples into RGB: `u` and `v` step by `chromaStep` bytes per two pixels.
void yuvRow(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int chromaStep,
            int width, const YuvMatrix& m, bool mirrored, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const int luma = m.lumaScale * (y[x] - m.lumaOffset) + (1 << 15);
        const int cb = u[(x >> 1) * chromaStep] - 128, cr = v[(x >> 1) * chromaStep] - 128;
        std::uint8_t* o = out + static_cast<std::size_t>(mirrored ? width - 1 - x : x) * 3;
        o[0] = clamped(luma + m.redFromV * cr);
        o[1] = clamped(luma - m.greenFromU * cb - m.greenFromV * cr);
        o[2] = clamped(luma + m.blueFromU * cb);
    }
}

}  // namespace

// The decoders' usual 4:2:0 layouts are converted here, in one pass with the mirroring: Qt's
// own conversion goes through OpenGL where the platform has it, which on a desktop without a
// graphics card (a software renderer) took most of a frame's time. Other formats go through
// Qt's conversion.
Picture pictureFromVideoFrame(const QVideoFrame& frame, bool mirrored) {
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const bool nv =
        format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
    const bool planar =
        format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12;
    if (!nv && !planar) return pictureFromImage(frame.toImage(), mirrored);
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly)) return {};
    const int width = mapped.width(), height = mapped.height();
    const YuvMatrix m = matrixOf(mapped.surfaceFormat());
    Picture out(width, height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* luma =
            mapped.bits(0) + static_cast<std::size_t>(y) * mapped.bytesPerLine(0);
        const int cy = y / 2;
        if (nv) {
            const std::uint8_t* uv =
                mapped.bits(1) + static_cast<std::size_t>(cy) * mapped.bytesPerLine(1);
            const bool uFirst = format == QVideoFrameFormat::Format_NV12;
            yuvRow(luma, uFirst ? uv : uv + 1, uFirst ? uv + 1 : uv, 2, width, m, mirrored,
                   row.data());
        } else {
            const int uPlane = format == QVideoFrameFormat::Format_YUV420P ? 1 : 2;
            const std::uint8_t* u =
                mapped.bits(uPlane) + static_cast<std::size_t>(cy) * mapped.bytesPerLine(uPlane);
            const std::uint8_t* v = mapped.bits(3 - uPlane) +
                                    static_cast<std::size_t>(cy) * mapped.bytesPerLine(3 - uPlane);
            yuvRow(luma, u, v, 1, width, m, mirrored, row.data());
        }
        out.writeRow(y, 0, width, row.data());
    }
    mapped.unmap();
    return out;
}

QImage imageFromPicture(const Picture& picture) {
    QImage out(picture.width(), picture.height(), QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        picture.readRow(y, 0, picture.width(), out.scanLine(y));
    return out;
}

}  // namespace pindle::mirror
