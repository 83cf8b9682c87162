#include "batch/BatchFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "picture/PictureLimits.h"

namespace pindle::batch {

namespace {

std::string lowerExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(path + ": cannot open the file");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

Picture readPpm(const std::string& path, const std::vector<std::uint8_t>& data) {
    std::size_t pos = 0;
    auto token = [&]() -> std::string {
        while (pos < data.size()) {
            if (data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n') ++pos;
            } else if (std::isspace(data[pos])) {
                ++pos;
            } else {
                break;
            }
        }
        std::string t;
        while (pos < data.size() && !std::isspace(data[pos]) && data[pos] != '#')
            t += static_cast<char>(data[pos++]);
        return t;
    };
    if (token() != "P6") throw FileError(path + ": not a binary PPM (P6) file");
    long long w = 0, h = 0, maxval = 0;
    try {
        w = std::stoll(token());
        h = std::stoll(token());
        maxval = std::stoll(token());
    } catch (const std::exception&) {
        throw FileError(path + ": damaged PPM header");
    }
    if (maxval != 255) throw FileError(path + ": only PPM files with maxval 255 are read");
    if (w < 0 || h < 0) throw FileError(path + ": damaged PPM header");
    if (!pictureSizeAllowed(w, h)) throw PictureTooLarge(w, h);
    ++pos;  // the single white space after maxval
    const std::size_t need = static_cast<std::size_t>(w * h * 3);
    if (data.size() < pos || data.size() - pos < need)
        throw FileError(path + ": truncated PPM file");
    Picture picture(static_cast<int>(w), static_cast<int>(h));
    for (int y = 0; y < h; ++y)
        picture.writeRow(y, 0, static_cast<int>(w),
                         data.data() + pos + static_cast<std::size_t>(y * w * 3));
    return picture;
}

Picture readBmp24(const std::string& path, const std::vector<std::uint8_t>& data) {
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M')
        throw FileError(path + ": not a BMP file");
    const std::uint32_t offset = le32(data, 10);
    const std::uint32_t headerSize = le32(data, 14);
    if (headerSize < 40) throw FileError(path + ": unsupported BMP header");
    const std::int32_t w = static_cast<std::int32_t>(le32(data, 18));
    const std::int32_t hRaw = static_cast<std::int32_t>(le32(data, 22));
    const std::uint16_t bits = le16(data, 28);
    const std::uint32_t compression = le32(data, 30);
    if (bits != 24 || compression != 0)
        throw FileError(path + ": only uncompressed 24-bit BMP files are read here");
    if (w < 0 || hRaw == INT32_MIN) throw FileError(path + ": damaged BMP header");
    const bool topDown = hRaw < 0;
    const std::int64_t h = topDown ? -static_cast<std::int64_t>(hRaw) : hRaw;
    if (!pictureSizeAllowed(w, h)) throw PictureTooLarge(w, h);
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    if (offset > data.size() ||
        (stride != 0 && (data.size() - offset) / stride < static_cast<std::size_t>(h)))
        throw FileError(path + ": truncated BMP file");
    Picture picture(w, static_cast<int>(h));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    for (std::int64_t y = 0; y < h; ++y) {
        const std::int64_t fileRow = topDown ? y : h - 1 - y;
        const std::uint8_t* src = data.data() + offset + static_cast<std::size_t>(fileRow) * stride;
        for (int x = 0; x < w; ++x) {
            row[static_cast<std::size_t>(x) * 3] = src[x * 3 + 2];
            row[static_cast<std::size_t>(x) * 3 + 1] = src[x * 3 + 1];
            row[static_cast<std::size_t>(x) * 3 + 2] = src[x * 3];
        }
        picture.writeRow(static_cast<int>(y), 0, w, row.data());
    }
    return picture;
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void writeAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw FileError(path + ": cannot write the file");
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            throw FileError(path + ": cannot write the file");
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw FileError(path + ": cannot write the file");
    }
}

}  // namespace

Picture readPictureFile(const std::string& path) {
    const std::vector<std::uint8_t> data = readAll(path);
    const std::string ext = lowerExtension(path);
    if (ext == ".ppm") return readPpm(path, data);
    if (ext == ".bmp") return readBmp24(path, data);
    throw FileError(path + ": unsupported file type");
}

void writePictureFile(const std::string& path, const Picture& picture) {
    const std::string ext = lowerExtension(path);
    const int w = picture.width();
    const int h = picture.height();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    std::vector<std::uint8_t> bytes;
    if (ext == ".ppm") {
        const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        bytes.assign(header.begin(), header.end());
        for (int y = 0; y < h; ++y) {
            picture.readRow(y, 0, w, row.data());
            bytes.insert(bytes.end(), row.begin(), row.end());
        }
    } else if (ext == ".bmp") {
        const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
        const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(h);
        bytes = {'B', 'M'};
        put32(bytes, 54 + imageSize);
        put32(bytes, 0);
        put32(bytes, 54);
        put32(bytes, 40);
        put32(bytes, static_cast<std::uint32_t>(w));
        put32(bytes, static_cast<std::uint32_t>(h));
        put16(bytes, 1);
        put16(bytes, 24);
        put32(bytes, 0);
        put32(bytes, imageSize);
        put32(bytes, 0);
        put32(bytes, 0);
        put32(bytes, 0);
        put32(bytes, 0);
        for (int y = h - 1; y >= 0; --y) {
            picture.readRow(y, 0, w, row.data());
            for (int x = 0; x < w; ++x) {
                bytes.push_back(row[static_cast<std::size_t>(x) * 3 + 2]);
                bytes.push_back(row[static_cast<std::size_t>(x) * 3 + 1]);
                bytes.push_back(row[static_cast<std::size_t>(x) * 3]);
            }
            for (std::uint32_t pad = static_cast<std::uint32_t>(w) * 3; pad < stride; ++pad)
                bytes.push_back(0);
        }
    } else {
        throw FileError(path + ": unsupported file type (use .ppm or .bmp)");
    }
    writeAll(path, bytes);
}

}  // namespace pindle::batch
