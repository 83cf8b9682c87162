/*
 * Makes the pictures and data the face tests share: it finds the corpus, reads the marked
 * astronaut portrait, keeps one detector for every test, and builds turned, framed, cropped, noise
 * and gradient pictures. Most pictures are built one row at a time from a buffer of 3 bytes per
 * pixel passed to writeRow. facesCorpus gives nothing when astronaut.png is absent, and
 * astronaut() dereferences its result without a check, so tests must check facesCorpus() before
 * calling it.
 */
#include "FaceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <vector>

#include "batch/BatchFiles.h"

namespace pindle::facetest {

// PINDLE_CORPUS overrides the build's default folder; the corpus counts as present only if its
// faces folder holds astronaut.png as a regular file.
std::optional<fs::path> facesCorpus() {
    const char* dir = std::getenv("PINDLE_CORPUS");
    const fs::path path =
        (dir != nullptr ? fs::path(dir) : fs::path(PINDLE_CORPUS_DEFAULT)) / "faces";
    if (!fs::is_regular_file(path / "astronaut.png")) return std::nullopt;
    return path;
}

namespace {

// The [x, y] after "name": in points.json.
faces::Point markedPoint(const std::string& json, const std::string& name) {
    // Captures the first two runs of digits, minus signs and dots inside the brackets after the
    // quoted name; only the first match in the file is used.
    const std::regex pattern("\"" + name + "\"\\s*:\\s*\\[\\s*([-0-9.]+)\\s*,\\s*([-0-9.]+)");
    std::smatch m;
    // A missing name is a non-fatal test failure, and the point then falls back to a default
    // Point, because a failed search leaves the match empty.
    if (!std::regex_search(json, m, pattern)) ADD_FAILURE() << "no " << name << " in points.json";
    return m.empty() ? faces::Point{} : faces::Point{std::stod(m[1]), std::stod(m[2])};
}

}  // namespace

// Reads only the eyes, nose and mouth; the ears, box, score and roll of the marked face keep their
// defaults.
MarkedPortrait astronaut() {
    const fs::path dir = *facesCorpus();
    MarkedPortrait p;
    p.picture = batch::readPictureFile((dir / "astronaut.png").string());
    std::ifstream in(dir / "points.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    p.marked.points[faces::kRightEye] = markedPoint(json, "right_eye");
    p.marked.points[faces::kLeftEye] = markedPoint(json, "left_eye");
    p.marked.points[faces::kNose] = markedPoint(json, "nose");
    p.marked.points[faces::kMouth] = markedPoint(json, "mouth");
    return p;
}

// Built on the first call and then reused by every test in the run, so the networks are loaded
// once.
faces::Detector& sharedDetector() {
    static faces::Detector detector{fs::path(PINDLE_MODELS_DIR)};
    return detector;
}

// The result is h wide and w high: input column x becomes output row x, and input row y goes to
// output column h - 1 - y. For a 512-high picture, the top pixel (x, 0) lands at (511, x) on the
// right edge.
Picture turnedClockwise(const Picture& picture) {
    const int w = picture.width(), h = picture.height();
    Picture out(h, w);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    std::vector<std::uint8_t> outRow(static_cast<std::size_t>(h) * 3);
    // Output row x' = x holds the input column x, bottom to top.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const Colour c = picture.pixel(x, y);
            std::uint8_t* o = &outRow[static_cast<std::size_t>(h - 1 - y) * 3];
            o[0] = static_cast<std::uint8_t>(redOf(c));
            o[1] = static_cast<std::uint8_t>(greenOf(c));
            o[2] = static_cast<std::uint8_t>(blueOf(c));
        }
        out.writeRow(x, 0, h, outRow.data());
    }
    return out;
}

// Works in continuous coordinates, so it uses height with no minus one. For height 512, a pixel
// centre at y = 0.5 maps to x 511.5, which is the centre of column 511, matching the picture
// version.
faces::Point turnedClockwise(faces::Point p, int height) {
    return {height - p.y, p.x};
}

// Each output pixel centre is mapped back into the source's pixel-index space. Anything beyond the
// source's outer pixel edges is grey 128. Inside, the colour is bilinear, with indices and
// fractions clamped at the border. For example, with scale 2 and left 0, output x = 0 gives sx =
// -0.25: x0 clamps to 0 and fx to 0, so the edge pixel is repeated.
Picture placedInFrame(const Picture& picture, double scale, int left, int top, int width,
                      int height) {
    Picture out(width, height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    const int w = picture.width(), h = picture.height();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* o = &row[static_cast<std::size_t>(x) * 3];
            const double sx = (x + 0.5 - left) / scale - 0.5;
            const double sy = (y + 0.5 - top) / scale - 0.5;
            if (sx < -0.5 || sy < -0.5 || sx > w - 0.5 || sy > h - 0.5) {
                o[0] = o[1] = o[2] = 128;
                continue;
            }
            const int x0 = std::clamp(static_cast<int>(std::floor(sx)), 0, w - 1);
            const int y0 = std::clamp(static_cast<int>(std::floor(sy)), 0, h - 1);
            const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
            const double fx = std::clamp(sx - x0, 0.0, 1.0), fy = std::clamp(sy - y0, 0.0, 1.0);
            const Colour c00 = picture.pixel(x0, y0), c10 = picture.pixel(x1, y0);
            const Colour c01 = picture.pixel(x0, y1), c11 = picture.pixel(x1, y1);
            auto mix = [&](int (*channel)(Colour)) {
                const double top0 = channel(c00) * (1 - fx) + channel(c10) * fx;
                const double bottom = channel(c01) * (1 - fx) + channel(c11) * fx;
                return static_cast<std::uint8_t>(std::lround(top0 * (1 - fy) + bottom * fy));
            };
            o[0] = mix(redOf);
            o[1] = mix(greenOf);
            o[2] = mix(blueOf);
        }
        out.writeRow(y, 0, width, row.data());
    }
    return out;
}

// Copies the region whose top-left corner is (left, top) one row at a time through readRow.
Picture cropped(const Picture& picture, int left, int top, int width, int height) {
    Picture out(width, height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        picture.readRow(top + y, left, width, row.data());
        out.writeRow(y, 0, width, row.data());
    }
    return out;
}

// A fixed seed gives the same noise on every run, with each byte taken from the low 8 bits of one
// draw.
Picture noise(int width, int height, unsigned seed) {
    Picture out(width, height);
    std::mt19937 random(seed);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (auto& b : row) b = static_cast<std::uint8_t>(random() & 0xff);
        out.writeRow(y, 0, width, row.data());
    }
    return out;
}

// Red rises with x, green with y and blue along the diagonal. Integer division keeps each value
// below 255: with width 800, x = 799 gives red 254.
Picture gradients(int width, int height) {
    Picture out(width, height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<std::uint8_t>(255 * x / width);
            row[x * 3 + 1] = static_cast<std::uint8_t>(255 * y / height);
            row[x * 3 + 2] = static_cast<std::uint8_t>(255 * (x + y) / (width + height));
        }
        out.writeRow(y, 0, width, row.data());
    }
    return out;
}

}  // namespace pindle::facetest
