// Finding faces with the real networks: the corpus portrait as it is, turned, scaled into a
// large frame and twice side by side, with its points within a share of the eye distance of
// the hand-marked ones; and no face where there is none.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <string>

#include "FaceTestSupport.h"
#include "batch/BatchFiles.h"
#include "faces/Detector.h"
#include "faces/ModelFolder.h"

namespace pindle::faces {
namespace {

using facetest::astronaut;
using facetest::sharedDetector;

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The found face's eyes within 5 % and its nose and mouth within 10 % of the marked eye
// distance from the marked points.
void expectPointsNear(const Face& found, const Face& marked, const std::string& what) {
    const double d = marked.eyeDistance();
    struct Limit {
        FacePoint point;
        const char* name;
        double share;
    };
    for (const Limit& l : {Limit{kRightEye, "right eye", 0.05}, Limit{kLeftEye, "left eye", 0.05},
                           Limit{kNose, "nose", 0.10}, Limit{kMouth, "mouth", 0.10}}) {
        const double off = distance(found.point(l.point), marked.point(l.point));
        EXPECT_LE(off, l.share * d)
            << what << ": " << l.name << " at (" << found.point(l.point).x << ", "
            << found.point(l.point).y << "), marked (" << marked.point(l.point).x << ", "
            << marked.point(l.point).y << "), " << 100 * off / d << " % of the eye distance";
    }
}

Face mappedFace(const Face& f, const std::function<Point(Point)>& map) {
    Face out = f;
    for (Point& p : out.points) p = map(p);
    return out;
}

class PortraitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!facetest::facesCorpus()) GTEST_SKIP() << "no corpus on this machine";
        portrait_ = astronaut();
    }
    facetest::MarkedPortrait portrait_;
};

TEST_F(PortraitTest, FindsThePortraitsFaceWithItsPoints) {
    const std::vector<Face> faces = sharedDetector().detect(portrait_.picture);
    ASSERT_EQ(faces.size(), 1u);
    const Face& f = faces[0];
    expectPointsNear(f, portrait_.marked, "upright");
    EXPECT_GE(f.score, 0.75);
    EXPECT_LE(f.score, 1.0);
    EXPECT_NEAR(f.roll, 1.4, 5.0);  // the marked eyes lie 1.4 degrees off level
    // The box holds the eyes, nose and mouth.
    for (FacePoint p : {kRightEye, kLeftEye, kNose, kMouth}) {
        EXPECT_GT(f.point(p).x, f.x);
        EXPECT_LT(f.point(p).x, f.x + f.width);
        EXPECT_GT(f.point(p).y, f.y);
        EXPECT_LT(f.point(p).y, f.y + f.height);
    }
    // The person's right eye is on the picture's left.
    EXPECT_LT(f.point(kRightEye).x, f.point(kLeftEye).x);
    EXPECT_LT(f.point(kRightEar).x, f.point(kLeftEar).x);
}

TEST_F(PortraitTest, SameFacesEveryTime) {
    const std::vector<Face> first = sharedDetector().detect(portrait_.picture);
    Detector another{std::filesystem::path(PINDLE_MODELS_DIR)};
    const std::vector<Face> second = another.detect(portrait_.picture);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        for (int p = 0; p < kFacePointCount; ++p) {
            EXPECT_EQ(first[i].points[p].x, second[i].points[p].x);
            EXPECT_EQ(first[i].points[p].y, second[i].points[p].y);
        }
}

// The reader does not apply EXIF orientation on this branch yet, so the picture itself is
// turned: the face lies on its side, which the upright networks do not see at first.
TEST_F(PortraitTest, FindsAFaceLyingOnItsSide) {
    const int height = portrait_.picture.height();
    const Picture turned = facetest::turnedClockwise(portrait_.picture);
    const std::vector<Face> faces = sharedDetector().detect(turned);
    ASSERT_EQ(faces.size(), 1u);
    expectPointsNear(
        faces[0],
        mappedFace(portrait_.marked, [&](Point p) { return facetest::turnedClockwise(p, height); }),
        "turned clockwise");
    EXPECT_NEAR(faces[0].roll, 90, 8);
}

TEST_F(PortraitTest, FindsTheFaceScaledIntoALargeFrame) {
    // 512 x 512 scaled to 3900 x 3900 at (1100, 50) in 6000 x 4000.
    const double scale = 3900.0 / 512;
    const Picture framed = facetest::placedInFrame(portrait_.picture, scale, 1100, 50, 6000, 4000);
    const std::vector<Face> faces = sharedDetector().detect(framed);
    ASSERT_EQ(faces.size(), 1u);
    expectPointsNear(faces[0],
                     mappedFace(portrait_.marked,
                                [&](Point p) {
                                    return Point{1100 + p.x * scale, 50 + p.y * scale};
                                }),
                     "in a 6000 x 4000 frame");
}

TEST_F(PortraitTest, FindsAFaceThatFillsThePicture) {
    // 100 x 100 pixels from (175, 70): the face's box is larger than the picture.
    const Picture crop = facetest::cropped(portrait_.picture, 175, 70, 100, 100);
    const std::vector<Face> faces = sharedDetector().detect(crop);
    ASSERT_EQ(faces.size(), 1u);
    expectPointsNear(faces[0],
                     mappedFace(portrait_.marked,
                                [](Point p) {
                                    return Point{p.x - 175, p.y - 70};
                                }),
                     "filling the picture");
}

TEST_F(PortraitTest, FindsBothOfTwoCopiesSideBySide) {
    Picture pair(1024, 512);
    std::vector<std::uint8_t> row(512 * 3);
    for (int y = 0; y < 512; ++y) {
        portrait_.picture.readRow(y, 0, 512, row.data());
        pair.writeRow(y, 0, 512, row.data());
        pair.writeRow(y, 512, 512, row.data());
    }
    std::vector<Face> faces = sharedDetector().detect(pair);
    ASSERT_EQ(faces.size(), 2u);
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.x < b.x; });
    expectPointsNear(faces[0], portrait_.marked, "left copy");
    expectPointsNear(faces[1],
                     mappedFace(portrait_.marked,
                                [](Point p) {
                                    return Point{p.x + 512, p.y};
                                }),
                     "right copy");
}

// Bilinear colour of the picture at continuous point (x, y) (pixel centres at + 0.5), or
// nothing outside it.
std::optional<std::array<double, 3>> colourAt(const Picture& p, double x, double y) {
    const double sx = x - 0.5, sy = y - 0.5;
    if (sx < 0 || sy < 0 || sx > p.width() - 1 || sy > p.height() - 1) return std::nullopt;
    const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
    const int x1 = std::min(x0 + 1, p.width() - 1), y1 = std::min(y0 + 1, p.height() - 1);
    const double fx = sx - x0, fy = sy - y0;
    std::array<double, 3> out{};
    int (*channels[])(Colour) = {redOf, greenOf, blueOf};
    for (int c = 0; c < 3; ++c) {
        const auto ch = channels[c];
        out[c] = (ch(p.pixel(x0, y0)) * (1 - fx) + ch(p.pixel(x1, y0)) * fx) * (1 - fy) +
                 (ch(p.pixel(x0, y1)) * (1 - fx) + ch(p.pixel(x1, y1)) * fx) * fy;
    }
    return out;
}

// A small photo: the corpus landscape scaled to `width` pixels wide, with the portrait scaled
// by `scale` and turned by `degrees` (clockwise on screen) around its centre, placed with its
// centre at `at`. Each pixel averages 4 x 4 samples, as a camera would. Also returns where the
// portrait's marked points went.
std::pair<Picture, Face> smallFaceInLandscape(const facetest::MarkedPortrait& portrait, int width,
                                              double scale, double degrees, Point at) {
    const std::filesystem::path file =
        facetest::facesCorpus()->parent_path() / "photos" / "orientation" / "Landscape_1.jpg";
    const Picture landscape = batch::readPictureFile(file.string());
    const double toLandscape = static_cast<double>(landscape.width()) / width;
    const int height = static_cast<int>(std::lround(landscape.height() / toLandscape));
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const double half = portrait.picture.width() / 2.0;
    // Picture point to portrait point: back around the centre, then unscaled.
    auto toPortrait = [&](double x, double y) {
        const double u = x - at.x, v = y - at.y;
        return Point{half + (c * u + s * v) / scale, half + (-s * u + c * v) / scale};
    };
    Picture out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::array<double, 3> sum{};
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const double px = x + (i + 0.5) / 4, py = y + (j + 0.5) / 4;
                    const Point q = toPortrait(px, py);
                    auto colour = colourAt(portrait.picture, q.x, q.y);
                    if (!colour) colour = colourAt(landscape, px * toLandscape, py * toLandscape);
                    if (!colour) colour = std::array<double, 3>{128, 128, 128};
                    for (int k = 0; k < 3; ++k) sum[k] += (*colour)[k] / 16;
                }
            out.setPixel(
                x, y,
                rgb(static_cast<int>(std::lround(sum[0])), static_cast<int>(std::lround(sum[1])),
                    static_cast<int>(std::lround(sum[2]))));
        }
    Face placed = mappedFace(portrait.marked, [&](Point p) {
        const double u = (p.x - half) * scale, v = (p.y - half) * scale;
        return Point{at.x + c * u - s * v, at.y + s * u + c * v};
    });
    return {std::move(out), placed};
}

// A face of 3 % of a photo's width (its eyes 6 or 7 pixels apart in a small photo), turned a
// little either way, is found where it is, and nothing else in the landscape around it; also
// near the top edge, where a player's face in a sports photo often is.
TEST_F(PortraitTest, FindsASmallFaceTurnedALittle) {
    struct Case {
        int width;
        double faceShare, degrees, centreY;
    };
    for (const Case& c :
         {Case{548, 0.03, 15, 120}, Case{548, 0.05, -10, 120}, Case{1200, 0.03, 12, 120},
          Case{1200, 0.03, -12, 120}, Case{1800, 0.03, -12, 120}, Case{1800, 0.03, -15, 120},
          Case{3000, 0.03, -12, 660}}) {
        SCOPED_TRACE(std::to_string(c.width) + " wide, face " + std::to_string(c.faceShare) +
                     ", turned " + std::to_string(c.degrees) + ", centre at " +
                     std::to_string(c.centreY));
        // The portrait's face box is 105 of its 512 pixels wide.
        const double scale = c.faceShare * c.width / 105;
        const auto [photo, placed] =
            smallFaceInLandscape(portrait_, c.width, scale, c.degrees, {0.6 * c.width, c.centreY});
        const std::vector<Face> faces = sharedDetector().detect(photo);
        ASSERT_EQ(faces.size(), 1u);
        const double d = placed.eyeDistance();
        for (FacePoint p : {kRightEye, kLeftEye, kNose, kMouth})
            EXPECT_LE(distance(faces[0].point(p), placed.point(p)), 0.25 * d) << p;
        EXPECT_NEAR(faces[0].roll, c.degrees + 1.4, 8);
    }
}

// A small real photo (128 x 128) and the same photo stored turned a quarter with EXIF
// orientation 6: the reader puts it upright, so the same face is found at the same points.
TEST(CorpusPhotoTest, SameFaceUprightAndStoredTurned) {
    const auto jpeg = facetest::facesCorpus();
    if (!jpeg) GTEST_SKIP() << "no corpus on this machine";
    const std::filesystem::path dir = jpeg->parent_path() / "jpeg";
    const Picture upright = batch::readPictureFile((dir / "pil_hopper.jpg").string());
    const Picture turned = batch::readPictureFile((dir / "pil_hopper_orientation_6.jpg").string());
    ASSERT_EQ(turned.width(), upright.width());
    const std::vector<Face> a = sharedDetector().detect(upright);
    const std::vector<Face> b = sharedDetector().detect(turned);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(a[0].roll, 0, 10);
    EXPECT_NEAR(b[0].roll, 0, 10);
    expectPointsNear(b[0], a[0], "stored turned");
}

TEST(NoFaceTest, NoFaceWhereThereIsNone) {
    struct Case {
        const char* name;
        std::function<Picture()> make;
    };
    const Case cases[] = {
        {"noise 640 x 480", [] { return facetest::noise(640, 480, 7); }},
        {"noise 3000 x 2000", [] { return facetest::noise(3000, 2000, 8); }},
        {"gradients", [] { return facetest::gradients(800, 600); }},
        {"one colour", [] { return Picture(300, 200); }},
        // The squared paper left of the sample picture's face and above it.
        {"the sample picture's background left",
         [] {
             return facetest::cropped(batch::readPictureFile(PINDLE_SAMPLE_PICTURE), 0, 0, 120,
                                      469);
         }},
        {"the sample picture's background above",
         [] {
             return facetest::cropped(batch::readPictureFile(PINDLE_SAMPLE_PICTURE), 0, 0, 605, 55);
         }},
        {"a picture of one pixel", [] { return Picture(1, 1); }},
    };
    for (const Case& c : cases) EXPECT_TRUE(sharedDetector().detect(c.make()).empty()) << c.name;
    // Landscape photos of the corpus.
    if (const auto faces = facetest::facesCorpus()) {
        const std::filesystem::path dir = faces->parent_path() / "photos" / "orientation";
        for (int i = 0; i <= 8; ++i) {
            const std::string file = (dir / ("Landscape_" + std::to_string(i) + ".jpg")).string();
            EXPECT_TRUE(sharedDetector().detect(batch::readPictureFile(file)).empty()) << file;
        }
    }
}

TEST(DetectorTest, MissingNetworksAreAnErrorNamingThePlace) {
    Detector detector{std::filesystem::path("/nonexistent/models")};
    EXPECT_FALSE(detector.isLoaded());
    try {
        detector.detect(Picture(10, 10));
        FAIL() << "no error";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/models"), std::string::npos) << e.what();
    }
}

TEST(ModelFolderTest, BesideTheProgramThenInstalled) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() /
        ("pindle-models-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    const fs::path bin = root / "bin";
    const fs::path installed = root / "share" / "pindle" / "models";
    fs::create_directories(bin);
    fs::create_directories(installed);
    // Nowhere: the place beside the program, so that the error names it.
    EXPECT_EQ(modelFolder(bin), bin / "models");
    std::ofstream(installed / kBackNetworkFile) << "x";
    EXPECT_EQ(modelFolder(bin), installed);
    fs::create_directories(bin / "models");
    std::ofstream(bin / "models" / kBackNetworkFile) << "x";
    EXPECT_EQ(modelFolder(bin), bin / "models");
    // A damaged network file is an error, not a crash.
    Detector damaged{bin / "models"};
    std::ofstream(bin / "models" / kFrontNetworkFile) << "not a network";
    EXPECT_THROW(damaged.detect(Picture(8, 8)), ModelError);
    fs::remove_all(root);
}

}  // namespace
}  // namespace pindle::faces
