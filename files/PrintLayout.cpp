/*
 * Places a picture on a page: doubled while both sides stay under half the page's, then centred.
 */
#include "files/PrintLayout.h"

namespace pindle {

PrintRect printPlacement(std::int64_t pageWidth, std::int64_t pageHeight, std::int64_t pictureWidth,
                         std::int64_t pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return {};
    std::int64_t w = pictureWidth;
    std::int64_t h = pictureHeight;
    const std::int64_t halfWidth = pageWidth / 2;
    const std::int64_t halfHeight = pageHeight / 2;
    // Page 1000 x 1000 with picture 100 x 50 goes 200 x 100, 400 x 200, then 800 x 400, at 100,
    // 300.
    while (h < halfHeight && w < halfWidth) {
        w *= 2;
        h *= 2;
    }
    return {(pageWidth - w) / 2, (pageHeight - h) / 2, w, h};
}

}  // namespace pindle
