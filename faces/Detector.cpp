#include "faces/Detector.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <utility>

#include "faces/Decoding.h"
#include "faces/Downscale.h"

namespace pindle::faces {

namespace {

// The first pass looks for faces on a copy whose longer side is at most this.
constexpr int kWorkingSide = 1024;
constexpr int kBackInput = 256;
constexpr int kFrontInput = 128;
// A candidate of the first pass is looked at again; the second pass decides. A face the first
// pass is sure of needs less of the second: a face turned a little or seen from above (a sports
// photo) scores about 0.9 in the first pass and 0.7 in the second, where nothing in the corpus
// photos without faces scored above 0.75 in the first or 0.55 in the second.
constexpr double kCandidateScore = 0.5;
// Small faces (3 % of the picture's width, 8 pixels in the first network's input) score 0.45
// to 0.7 there: a candidate box under an eighth of the input's side is looked at from 0.4.
constexpr double kSmallCandidateScore = 0.4;
constexpr double kSmallCandidateSide = 1.0 / 8;
// A small candidate of at least this score is a hint that small faces may be about: the first
// pass then looks again, tile by tile (tiledFirstPass).
constexpr double kFaintScore = 0.2;
constexpr double kFaceScore = 0.75;
constexpr double kSureCandidateScore = 0.8;
constexpr double kSureFaceScore = 0.62;
// The most candidates looked at again, best first: each costs two runs of the 128 network.
constexpr std::size_t kMostCandidates = 16;
constexpr double kSuppressionOverlap = 0.3;
// The second pass sees a square of 2.5 times the first pass's box around it, turned so that
// the eyes are level; its face must lie near the square's centre.
constexpr double kCropFactor = 2.5;
constexpr double kCentreTolerance = 0.15;
constexpr double kMouthLift = 0.04;

// A small copy of a region of the picture (longer side at most maxSide) as an RGB matrix:
// nearest neighbour down to four times `finalSide` (the most the network will see of it),
// then area averaging; picking pixels that far apart first changes little that the network
// sees after the averaging, and saves reading most of a large photo.
cv::Mat smallCopy(const Picture& picture, const Region& region, int maxSide, int finalSide) {
    const Size wanted = fittedSize(region.width, region.height, maxSide);
    const Size near = fittedSize(region.width, region.height, std::max(maxSide, 4 * finalSide));
    RgbImage sampled = sampleNearest(picture, region, near);
    const cv::Mat view(sampled.height, sampled.width, CV_8UC3, sampled.pixels.data());
    cv::Mat out;
    if (near.width == wanted.width && near.height == wanted.height)
        out = view.clone();
    else
        cv::resize(view, out, cv::Size(wanted.width, wanted.height), 0, 0, cv::INTER_AREA);
    return out;
}

const std::vector<cv::String>& outputNames() {
    static const std::vector<cv::String> names = {"Identity:0", "Identity_1:0", "Identity_2:0",
                                                  "Identity_3:0"};
    return names;
}

// Runs a network on a square RGB input of its size; every candidate scoring at least
// `threshold`, in input units, before overlapping ones are merged.
std::vector<Candidate> allCandidates(cv::dnn::Net& net, const cv::Mat& square, int size,
                                     double threshold) {
    cv::Mat input;
    square.convertTo(input, CV_32FC3, 1.0 / 127.5, -1.0);  // [0, 255] to [-1, 1]
    // NHWC: the interleaved float matrix is that layout already.
    const int dims[] = {1, size, size, 3};
    net.setInput(cv::Mat(4, dims, CV_32F, input.ptr<float>()));
    std::vector<cv::Mat> outputs;
    net.forward(outputs, outputNames());
    const std::size_t expected[] = {kFineAnchors, kCoarseAnchors,
                                    kFineAnchors * kRegressorsPerAnchor,
                                    kCoarseAnchors * kRegressorsPerAnchor};
    for (std::size_t i = 0; i < 4; ++i)
        if (outputs.size() != 4 || outputs[i].total() != expected[i] ||
            outputs[i].type() != CV_32F || !outputs[i].isContinuous())
            throw ModelError("the face network gave output of an unexpected shape");
    const NetworkOutput output{outputs[0].ptr<float>(), outputs[1].ptr<float>(),
                               outputs[2].ptr<float>(), outputs[3].ptr<float>()};
    return decodeCandidates(output, size, threshold);
}

// The same, overlapping candidates merged, best first.
std::vector<Candidate> runNetwork(cv::dnn::Net& net, const cv::Mat& square, int size,
                                  double threshold) {
    return suppressOverlaps(allCandidates(net, square, size, threshold), kSuppressionOverlap);
}

// Every coordinate of a candidate through a mapping of points, the size scaled.
template <typename Map>
Candidate mapped(const Candidate& c, Map map, double sizeScale, bool swapSides) {
    Candidate out = c;
    out.centre = map(c.centre);
    for (Point& p : out.points) p = map(p);
    out.width = (swapSides ? c.height : c.width) * sizeScale;
    out.height = (swapSides ? c.width : c.height) * sizeScale;
    return out;
}

// A first pass on an RGB image: letterboxed to a square, a network of input size `size`;
// candidates in the image's pixels.
std::vector<Candidate> firstPass(cv::dnn::Net& net, int size, const cv::Mat& image,
                                 bool* faintSmall = nullptr) {
    const int side = std::max(image.cols, image.rows);
    const int left = (side - image.cols) / 2;
    const int top = (side - image.rows) / 2;
    cv::Mat square(side, side, CV_8UC3, cv::Scalar(0, 0, 0));
    image.copyTo(square(cv::Rect(left, top, image.cols, image.rows)));
    cv::Mat input;
    cv::resize(square, input, cv::Size(size, size), 0, 0,
               side > size ? cv::INTER_AREA : cv::INTER_LINEAR);
    // The candidates that score kCandidateScore, then the small ones below it that overlap
    // none of those, each merged among themselves.
    std::vector<Candidate> strong, small;
    for (const Candidate& c : allCandidates(net, input, size, kFaintScore)) {
        if (faintSmall && std::max(c.width, c.height) < kSmallCandidateSide) *faintSmall = true;
        if (c.score < kSmallCandidateScore) continue;
        if (c.score >= kCandidateScore)
            strong.push_back(c);
        else if (std::max(c.width, c.height) < kSmallCandidateSide)
            small.push_back(c);
    }
    std::vector<Candidate> candidates = suppressOverlaps(strong, kSuppressionOverlap);
    const std::size_t strongCount = candidates.size();
    for (const Candidate& c : suppressOverlaps(small, kSuppressionOverlap))
        if (std::none_of(candidates.begin(), candidates.begin() + strongCount,
                         [&](const Candidate& s) { return overlap(s, c) > kSuppressionOverlap; }))
            candidates.push_back(c);
    std::vector<Candidate> found;
    for (const Candidate& c : candidates)
        found.push_back(mapped(
            c,
            [&](Point p) {
                return Point{p.x * side - left, p.y * side - top};
            },
            side, false));
    return found;
}

// A face of 3 % of the picture's width is 8 of the first pass's 256 input pixels wide and,
// turned a little or near the picture's edge, can score 0.3 there. A second look at the working
// copy in overlapping tiles of kTileShare of its longer side sees small faces half as large
// again (two runs of the network on a photo of 3:2, four on a square one).
// Only the small candidates of a tile are kept (larger faces are the whole pass's), in the
// working copy's pixels, those of overlapping tiles merged.
constexpr double kTileShare = 2.0 / 3;

std::vector<Candidate> tiledFirstPass(cv::dnn::Net& back, const cv::Mat& working) {
    const int longer = std::max(working.cols, working.rows);
    const int tile = static_cast<int>(std::lround(kTileShare * longer));
    // A side longer than a tile has two, at its ends; they overlap by at least half a tile,
    // more than any small face.
    auto origins = [tile](int length) {
        return length <= tile ? std::vector<int>{0} : std::vector<int>{0, length - tile};
    };
    const double smallSide = kSmallCandidateSide * longer;
    std::vector<Candidate> found;
    for (int top : origins(working.rows))
        for (int left : origins(working.cols)) {
            const cv::Rect area(left, top, std::min(tile, working.cols - left),
                                std::min(tile, working.rows - top));
            for (const Candidate& c : firstPass(back, kBackInput, working(area)))
                if (std::max(c.width, c.height) < smallSide)
                    found.push_back(mapped(
                        c,
                        [&](Point p) {
                            return Point{p.x + left, p.y + top};
                        },
                        1.0, false));
        }
    return suppressOverlaps(found, kSuppressionOverlap);
}

// The first pass on the copy turned by a quarter either way, for faces lying on their side
// (a photo whose orientation was lost). It runs only when the upright pass confirmed no
// face, and with the 128 network, a quarter of the 256 network's work: faces that lie on
// their side are mostly portraits that fill much of the picture, which it finds. Candidates
// in the upright copy's pixels.
std::vector<Candidate> turnedFirstPass(cv::dnn::Net& front, const cv::Mat& working) {
    std::vector<Candidate> found;
    const double w = working.cols, h = working.rows;
    cv::Mat turned;
    cv::rotate(working, turned, cv::ROTATE_90_CLOCKWISE);
    for (const Candidate& c : firstPass(front, kFrontInput, turned))
        found.push_back(mapped(
            c,
            [&](Point p) {
                return Point{p.y, h - p.x};
            },
            1.0, true));
    cv::rotate(working, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
    for (const Candidate& c : firstPass(front, kFrontInput, turned))
        found.push_back(mapped(
            c,
            [&](Point p) {
                return Point{w - p.y, p.x};
            },
            1.0, true));
    return found;
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// The best candidate whose centre lies near the middle of the square, if any.
std::optional<Candidate> centralFace(const std::vector<Candidate>& found) {
    std::optional<Candidate> best;
    for (const Candidate& f : found)
        if (std::fabs(f.centre.x - 0.5) <= kCentreTolerance &&
            std::fabs(f.centre.y - 0.5) <= kCentreTolerance && (!best || f.score > best->score))
            best = f;
    return best;
}

// A candidate of the mirrored square in the square's units: x mirrored, the person's right
// and left exchanged.
Candidate mirrored(const Candidate& c) {
    Candidate out = c;
    auto flip = [](Point p) { return Point{1 - p.x, p.y}; };
    out.centre = flip(c.centre);
    for (int p = 0; p < kFacePointCount; ++p) out.points[p] = flip(c.points[p]);
    std::swap(out.points[kRightEye], out.points[kLeftEye]);
    std::swap(out.points[kRightEar], out.points[kLeftEar]);
    return out;
}

Point midpoint(Point a, Point b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// The second pass: the 128 network on the square of kCropFactor times the candidate's box
// around its centre, turned so that its eyes are level, taken from the picture itself. The
// candidate is in picture pixels; the face, if the network confirms it, too.
bool secondPass(cv::dnn::Net& net, const Picture& picture, const Candidate& c, double threshold,
                Face& face, bool withMirror = true) {
    const Point& right = c.points[kRightEye];
    const Point& left = c.points[kLeftEye];
    const double angle = std::atan2(left.y - right.y, left.x - right.x);
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    const double side = kCropFactor * std::max(c.width, c.height);
    // A box that is no face's (nothing, or far larger than the picture) is dropped before
    // its pixel region is worked out in ints.
    const double largest = std::max(picture.width(), picture.height());
    if (!(side >= 1 && side <= 8 * largest) || !(std::fabs(c.centre.x) <= 4 * largest) ||
        !(std::fabs(c.centre.y) <= 4 * largest))
        return false;

    // The picture's pixels under the turned square.
    const double reach = side / 2 * (std::fabs(cosA) + std::fabs(sinA));
    Region region;
    region.left = static_cast<int>(std::floor(c.centre.x - reach));
    region.top = static_cast<int>(std::floor(c.centre.y - reach));
    region.width = static_cast<int>(std::ceil(c.centre.x + reach)) - region.left;
    region.height = static_cast<int>(std::ceil(c.centre.y + reach)) - region.top;
    // The region at the square's own resolution (area-averaged), so that turning it into
    // the square does not thin it out.
    const int sourceSide = static_cast<int>(std::ceil(kFrontInput * 2 * reach / side)) + 2;
    const cv::Mat source = smallCopy(picture, region, sourceSide, sourceSide);
    const double qx = static_cast<double>(source.cols) / region.width;
    const double qy = static_cast<double>(source.rows) / region.height;

    // Square point (u, v) (continuous, 0..128) is picture point
    //   centre + R(angle) * (a (u - 64), a (v - 64)),  a = side / 128,
    // and source pixel index ((x - left) qx - 0.5, (y - top) qy - 0.5); pixel index i of the
    // square is the point i + 0.5.
    const double a = side / kFrontInput;
    const double half = kFrontInput / 2.0 - 0.5;
    const double ox = c.centre.x - region.left - a * (cosA * half - sinA * half);
    const double oy = c.centre.y - region.top - a * (sinA * half + cosA * half);
    const cv::Matx23d toSource(qx * a * cosA, -qx * a * sinA, qx * ox - 0.5,  //
                               qy * a * sinA, qy * a * cosA, qy * oy - 0.5);
    cv::Mat square;
    cv::warpAffine(source, square, toSource, cv::Size(kFrontInput, kFrontInput),
                   cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                   cv::Scalar(0, 0, 0));

    // The network on the square and on its mirror image; the mirror's points, mirrored back
    // and with right and left exchanged, are averaged with the square's: that halves the
    // network's lean to one side.
    std::optional<Candidate> best = centralFace(runNetwork(net, square, kFrontInput, threshold));
    if (!best) return false;
    cv::Mat mirror;
    if (withMirror) cv::flip(square, mirror, 1);
    if (std::optional<Candidate> m =
            withMirror ? centralFace(runNetwork(net, mirror, kFrontInput, kFaceScore))
                       : std::nullopt) {
        const Candidate back = mirrored(*m);
        best->centre = midpoint(best->centre, back.centre);
        best->width = (best->width + back.width) / 2;
        best->height = (best->height + back.height) / 2;
        for (int p = 0; p < kFacePointCount; ++p)
            best->points[p] = midpoint(best->points[p], back.points[p]);
        best->score = std::min(best->score, back.score);
    }

    // The network's mouth point lies lower than the middle of the lips where people mark the
    // mouth's centre: 5 to 9 % of the eye distance on the corpus portrait in every placement.
    // Moved up by kMouthLift eye distances, along the face (the square's rows are level).
    const Point& rightEye = best->points[kRightEye];
    const Point& leftEye = best->points[kLeftEye];
    best->points[kMouth].y -=
        kMouthLift * std::hypot(leftEye.x - rightEye.x, leftEye.y - rightEye.y);

    auto toPicture = [&](Point p) {
        const double u = (p.x - 0.5) * side, v = (p.y - 0.5) * side;
        return Point{c.centre.x + cosA * u - sinA * v, c.centre.y + sinA * u + cosA * v};
    };
    const Point centre = toPicture(best->centre);
    face.width = best->width * side;
    face.height = best->height * side;
    face.x = centre.x - face.width / 2;
    face.y = centre.y - face.height / 2;
    face.score = best->score;
    for (int p = 0; p < kFacePointCount; ++p) face.points[p] = toPicture(best->points[p]);
    face.roll = degrees(std::atan2(face.points[kLeftEye].y - face.points[kRightEye].y,
                                   face.points[kLeftEye].x - face.points[kRightEye].x));
    return true;
}

double boxOverlap(const Face& a, const Face& b) {
    Candidate ca, cb;
    ca.centre = {a.x + a.width / 2, a.y + a.height / 2};
    ca.width = a.width;
    ca.height = a.height;
    cb.centre = {b.x + b.width / 2, b.y + b.height / 2};
    cb.width = b.width;
    cb.height = b.height;
    return overlap(ca, cb);
}

}  // namespace

struct Detector::Networks {
    cv::dnn::Net back;
    cv::dnn::Net front;
};

Detector::Detector(std::filesystem::path modelFolder) : folder_(std::move(modelFolder)) {}

Detector::~Detector() = default;

void Detector::load() {
    if (networks_) return;
    auto read = [&](const char* name) {
        const std::filesystem::path file = folder_ / name;
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            throw ModelError("face network not found: " + file.string());
        try {
            cv::dnn::Net net = cv::dnn::readNetFromONNX(file.string());
            if (net.empty()) throw ModelError("face network is empty: " + file.string());
            net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
            net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
            return net;
        } catch (const cv::Exception&) {
            throw ModelError("face network cannot be read: " + file.string());
        }
    };
    auto networks = std::make_unique<Networks>();
    networks->back = read(kBackNetworkFile);
    networks->front = read(kFrontNetworkFile);
    networks_ = std::move(networks);
}

std::vector<Face> Detector::detect(const Picture& picture) {
    load();
    if (picture.isEmpty()) return {};
    try {
        const Region whole{0, 0, picture.width(), picture.height()};
        const cv::Mat working = smallCopy(picture, whole, kWorkingSide, kBackInput);
        const double sx = static_cast<double>(picture.width()) / working.cols;
        const double sy = static_cast<double>(picture.height()) / working.rows;

        // Each candidate confirmed (or not) by the second pass, in picture pixels. An upright
        // candidate that the first pass was sure of and the second pass only nearly confirms
        // is a doubtful face: it is kept, after the faces confirmed outright (whose scores are
        // higher), but does not keep the turned pass from running.
        std::vector<Face> faces, doubtful;
        auto confirm = [&](const std::vector<Candidate>& candidates, bool upright) {
            // Candidates come best first.
            const std::size_t count = std::min(candidates.size(), kMostCandidates);
            for (const Candidate& c : std::span(candidates).first(count)) {
                const Candidate inPicture = mapped(
                    c,
                    [&](Point p) {
                        return Point{p.x * sx, p.y * sy};
                    },
                    std::max(sx, sy), false);
                Face face;
                if (secondPass(networks_->front, picture, inPicture, kFaceScore, face))
                    faces.push_back(face);
                else if (upright && c.score >= kSureCandidateScore &&
                         secondPass(networks_->front, picture, inPicture, kSureFaceScore, face))
                    doubtful.push_back(face);
            }
        };
        bool faintSmall = false;
        const std::vector<Candidate> upright =
            firstPass(networks_->back, kBackInput, working, &faintSmall);
        confirm(upright, true);
        // The tiles' candidates that are none of the whole pass's, looked at as upright ones.
        if (faintSmall) {
            std::vector<Candidate> small;
            for (const Candidate& c : tiledFirstPass(networks_->back, working))
                if (std::none_of(upright.begin(), upright.end(), [&](const Candidate& w) {
                        return overlap(w, c) > kSuppressionOverlap;
                    }))
                    small.push_back(c);
            confirm(small, true);
        }
        if (faces.empty()) confirm(turnedFirstPass(networks_->front, working), false);
        faces.insert(faces.end(), doubtful.begin(), doubtful.end());
        // Two candidates can lead to the same face: the better one stays.
        std::stable_sort(faces.begin(), faces.end(),
                         [](const Face& a, const Face& b) { return a.score > b.score; });
        std::vector<Face> kept;
        for (const Face& f : faces)
            if (std::none_of(kept.begin(), kept.end(),
                             [&](const Face& k) { return boxOverlap(k, f) > kSuppressionOverlap; }))
                kept.push_back(f);
        return kept;
    } catch (const cv::Exception& e) {
        throw ModelError(std::string("finding faces failed: ") + e.what());
    }
}

std::optional<Face> Detector::refine(const Picture& picture, const Face& guide, bool withMirror) {
    load();
    if (picture.isEmpty()) return std::nullopt;
    Candidate c;
    c.centre = {guide.x + guide.width / 2, guide.y + guide.height / 2};
    c.width = guide.width;
    c.height = guide.height;
    c.points = guide.points;
    c.score = guide.score;
    try {
        Face face;
        if (!secondPass(networks_->front, picture, c, kFaceScore, face, withMirror))
            return std::nullopt;
        return face;
    } catch (const cv::Exception& e) {
        throw ModelError(std::string("following a face failed: ") + e.what());
    }
}

}  // namespace pindle::faces
