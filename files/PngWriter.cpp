// PNG files through libpng: 8-bit RGB, a row at a time from the picture.
#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "files/FileErrors.h"
#include "files/Writers.h"

namespace pindle::files {

namespace {

// Passed to libpng as its error pointer. `error` keeps the first message libpng reports, so the
// FileError names the original cause rather than a later consequence.
struct Context {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string error;
};

// Must not return to libpng. It records the message only if none is stored yet, then jumps back to
// the setjmp in writeRows.
extern "C" void onPngWriteError(png_structp png, png_const_charp message) {
    auto* c = static_cast<Context*>(png_get_error_ptr(png));
    if (c != nullptr && c->error.empty()) c->error = message;
    png_longjmp(png, 1);
}
// Warnings are ignored; only errors stop the write.
extern "C" void onPngWriteWarning(png_structp, png_const_charp) {}

// Keeps nothing with a destructor on its stack: a libpng error returns to its setjmp.
bool writeRows(Context& c, const Picture& picture, std::FILE* out, std::uint8_t* row) {
    // A libpng error longjmps back here with a nonzero value, so the function returns false and
    // writePng reports the stored message.
    if (setjmp(png_jmpbuf(c.png))) return false;
    png_init_io(c.png, out);
    // RGB with 8 bits per sample and no interlacing matches the 3 bytes per pixel that readRow
    // gives.
    png_set_IHDR(c.png, c.info, static_cast<png_uint_32>(picture.width()),
                 static_cast<png_uint_32>(picture.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(c.png, c.info);
    for (int y = 0; y < picture.height(); ++y) {
        picture.readRow(y, 0, picture.width(), row);
        png_write_row(c.png, row);
    }
    png_write_end(c.png, c.info);
    return true;
}

}  // namespace

void writePng(const Picture& picture, std::FILE* out) {
    if (picture.isEmpty()) throw EmptyPictureError();
    Context c;
    c.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &c, onPngWriteError, onPngWriteWarning);
    if (c.png == nullptr) throw std::bad_alloc();
    c.info = png_create_info_struct(c.png);
    // Only the write struct exists yet, so no info struct is passed to be freed.
    if (c.info == nullptr) {
        png_destroy_write_struct(&c.png, nullptr);
        throw std::bad_alloc();
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width()) * 3);
    const bool written = writeRows(c, picture, out, row.data());
    // Both libpng structs are freed whether or not writing succeeded, before any throw, because
    // nothing else owns them.
    png_destroy_write_struct(&c.png, &c.info);
    if (!written) throw FileError("The PNG file cannot be written: " + c.error);
}

}  // namespace pindle::files
