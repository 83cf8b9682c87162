// GIF files through giflib: the first frame on the logical screen, a row at a time straight
// into the picture. What the frame does not cover, and its transparent pixels, are white.
#include <gif_lib.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "files/FileErrors.h"
#include "files/GifInput.h"
#include "files/Readers.h"

namespace pindle::files {

namespace {

// The transparent colour index a graphic control extension sets, or -1.
int transparentIndex(const GifByteType* block) {
    // Block: length 4, packed fields, delay (2 bytes), transparent index.
    if (block == nullptr || block[0] < 4) return -1;
    return (block[1] & 0x01) != 0 ? block[4] : -1;
}

}  // namespace

Picture readGif(ByteSource& source, const ReadLimits& limits) {
    GifInput input{&source};
    int error = 0;
    GifCloser file{DGifOpen(&input, readGifInput, &error)};
    if (file.gif == nullptr) damagedGif(error);
    GifFileType* gif = file.gif;

    // To the first image, noting the transparent colour on the way.
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) damagedGif(gif->Error);
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type == TERMINATE_RECORD_TYPE) throw FileError("Damaged GIF file: no picture in it");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) damagedGif(gif->Error);
            if (code == GRAPHICS_EXT_FUNC_CODE) transparent = transparentIndex(block);
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) damagedGif(gif->Error);
        }
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) damagedGif(gif->Error);
    const GifImageDesc& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0) throw FileError("Damaged GIF file: an empty frame");
    // The logical screen; a file that leaves it out gets the frame's extent.
    const int width = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
    const int height = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
    checkPictureSize(width, height, limits);
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr)
        throw FileError("Damaged GIF file: no colour table");

    Picture picture(width, height);
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    // The part of each frame row on the screen.
    const int x0 = std::max(0, frame.Left);
    const int x1 = std::min(width, frame.Left + frame.Width);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(std::max(0, x1 - x0)) * 3);
    auto place = [&](int row) {
        const int y = frame.Top + row;
        if (y < 0 || y >= height || x1 <= x0) return;
        for (int x = x0; x < x1; ++x) {
            const int index = line[static_cast<std::size_t>(x - frame.Left)];
            std::uint8_t* p = &rgb[static_cast<std::size_t>(x - x0) * 3];
            if (index == transparent || index >= map->ColorCount) {
                p[0] = p[1] = p[2] = 255;
            } else {
                p[0] = map->Colors[index].Red;
                p[1] = map->Colors[index].Green;
                p[2] = map->Colors[index].Blue;
            }
        }
        picture.writeRow(y, x0, x1 - x0, rgb.data());
    };
    auto readLine = [&] {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) damagedGif(gif->Error);
    };
    if (frame.Interlace) {
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = kStart[pass]; row < frame.Height; row += kStep[pass]) {
                readLine();
                place(row);
            }
    } else {
        for (int row = 0; row < frame.Height; ++row) {
            readLine();
            place(row);
        }
    }
    return picture;
}

}  // namespace pindle::files
