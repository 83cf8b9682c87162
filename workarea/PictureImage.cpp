/*
 * Converts between the editor's Picture and RGB888 QImages, copying pixels row by row through
 * readRow and writeRow at 3 bytes per pixel. pictureArea copies a clipped rectangle for drawing.
 * viewArea renders a view rectangle at a scale in one of three ways: it copies directly at 1:1,
 * point-samples with pictureOfView when enlarging, and averages blocks from viewBlockStart when
 * reducing. pictureFromImage goes the other way, writing each scan line of the converted image
 * into a new picture.
 */
#include "workarea/PictureImage.h"

#include <cstdint>
#include <vector>

namespace pindle {

QImage pictureArea(const Picture& picture, const QRect& area) {
    const QRect r = area.intersected(QRect(0, 0, picture.width(), picture.height()));
    if (r.isEmpty()) return {};
    QImage image(r.size(), QImage::Format_RGB888);
    for (int y = 0; y < r.height(); ++y)
        picture.readRow(r.top() + y, r.left(), r.width(), image.scanLine(y));
    return image;
}

QImage viewArea(const Picture& picture, const QRect& viewRect, double scale) {
    if (scale == 1.0) {
        QImage image(viewRect.size(), QImage::Format_RGB888);
        image.fill(Qt::black);
        const QRect r = viewRect.intersected(QRect(0, 0, picture.width(), picture.height()));
        for (int y = r.top(); y <= r.bottom(); ++y)
            picture.readRow(y, r.left(), r.width(),
                            image.scanLine(y - viewRect.top()) + 3 * (r.left() - viewRect.left()));
        return image;
    }
    QImage image(viewRect.size(), QImage::Format_RGB888);
    image.fill(Qt::black);
    if (viewRect.isEmpty() || picture.isEmpty()) return image;
    const int w = viewRect.width();
    // Enlarged: the picture column under each view column; reduced: the picture columns each
    // view column covers, [first[i], first[i + 1]).
    std::vector<int> first(static_cast<std::size_t>(w) + 1);
    // With w view columns, first holds w + 1 entries, each clamped into [0, width]. At scale 0.5,
    // viewBlockStart(i) is 2i, so view column 1 covers picture columns [2, 4). At scale 2, view
    // column 3 shows picture column floor(3.5 / 2) = 1.
    for (int i = 0; i <= w; ++i)
        first[i] = std::clamp(scale > 1.0 ? pictureOfView(viewRect.left() + i, scale)
                                          : viewBlockStart(viewRect.left() + i, scale),
                              0, picture.width());
    const int x0 = first[0];
    // When enlarging, first[w] can equal first[w - 1]. Taking first[w - 1] + 1 makes the read span
    // include the last view column's pixel.
    const int x1 = std::max(first[w], std::min(first[w - 1] + 1, picture.width()));
    if (x1 <= x0) return image;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(x1 - x0) * 3);
    if (scale > 1.0) {
        // The last picture row read is kept. At scale 4, each picture row is read once for its
        // four view rows.
        int shownRow = -1;
        for (int v = 0; v < viewRect.height(); ++v) {
            const int y = pictureOfView(viewRect.top() + v, scale);
            if (y < 0 || y >= picture.height()) continue;
            if (y != shownRow) picture.readRow(y, x0, x1 - x0, row.data());
            shownRow = y;
            std::uint8_t* out = image.scanLine(v);
            for (int i = 0; i < w; ++i) {
                const int x = first[i];
                // View columns whose picture column lies at or past the width keep the black fill.
                if (x >= picture.width() || first[i] < x0) continue;
                const std::uint8_t* in = row.data() + 3 * (x - x0);
                out[3 * i] = in[0];
                out[3 * i + 1] = in[1];
                out[3 * i + 2] = in[2];
            }
        }
        return image;
    }
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(w) * 3);
    for (int v = 0; v < viewRect.height(); ++v) {
        const int top = std::clamp(viewBlockStart(viewRect.top() + v, scale), 0, picture.height());
        const int bottom =
            std::clamp(viewBlockStart(viewRect.top() + v + 1, scale), 0, picture.height());
        // This is the block's height in picture rows. A view row whose block starts at the
        // picture's height gets 0 and stays black.
        const int rows = std::max(bottom, std::min(top + 1, picture.height())) - top;
        if (rows <= 0) continue;
        std::fill(sums.begin(), sums.end(), 0u);
        for (int y = top; y < top + rows; ++y) {
            picture.readRow(y, x0, x1 - x0, row.data());
            for (int i = 0; i < w; ++i) {
                // The same one-column floor as x1 gives each view column at least one picture
                // column inside the read span.
                const int end = std::max(first[i + 1], std::min(first[i] + 1, x1));
                for (int x = first[i]; x < end; ++x) {
                    const std::uint8_t* in = row.data() + 3 * (x - x0);
                    sums[3 * i] += in[0];
                    sums[3 * i + 1] += in[1];
                    sums[3 * i + 2] += in[2];
                }
            }
        }
        std::uint8_t* out = image.scanLine(v);
        for (int i = 0; i < w; ++i) {
            const int columns = std::max(first[i + 1], std::min(first[i] + 1, x1)) - first[i];
            if (columns <= 0) continue;
            const std::uint32_t n = static_cast<std::uint32_t>(columns * rows);
            for (int c = 0; c < 3; ++c)
                out[3 * i + c] = static_cast<std::uint8_t>((sums[3 * i + c] + n / 2) / n);
        }
    }
    return image;
}

Picture pictureFromImage(const QImage& image) {
    // Converting first gives any source format the 3-byte rows that writeRow takes, so alpha is
    // dropped.
    const QImage rgbImage = image.convertToFormat(QImage::Format_RGB888);
    Picture picture(rgbImage.width(), rgbImage.height());
    for (int y = 0; y < rgbImage.height(); ++y)
        picture.writeRow(y, 0, rgbImage.width(), rgbImage.constScanLine(y));
    return picture;
}

}  // namespace pindle
