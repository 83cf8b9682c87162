// A photo's metadata saved with it: read back by exiftool, the EXIF says what the camera
// wrote but for the orientation (1: the pixels are upright) and the thumbnail (gone), and the
// file says sRGB. Pictures without metadata are saved exactly as before.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "FileTestSupport.h"
#include "files/ByteSource.h"
#include "files/ExifBlock.h"
#include "files/PictureFiles.h"
#include "files/Readers.h"
#include "files/Writers.h"
#include "files/XmpPacket.h"

namespace pindle {
namespace {

using namespace filetest;

class PhotoMetadata : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    }
    // A 120 x 80 photo as a camera stores it turned (orientation 6) and says its size in the EXIF
    // directory, with date, camera, GPS,
    // copyright, a colour space tag ("uncalibrated") or none, a thumbnail and XMP.
    std::string cameraFile(bool colourSpace) {
        const std::string path = dir_ / "camera.jpg";
        files::writePictureFile(dir_ / "thumb.jpg", patternPicture(16, 12, 2),
                                files::SaveFormat::Jpeg);
        files::writePictureFile(path, patternPicture(120, 80, 1), files::SaveFormat::Jpeg);
        const std::string tags =
            "-Make=Pindlecam -Model='P 1' '-DateTimeOriginal=2024:05:01 10:20:30' "
            "-GPSLatitude=48.8566 -GPSLatitudeRef=N -GPSLongitude=2.3522 -GPSLongitudeRef=E "
            "'-Copyright=(c) A. Photographer' -Orientation#=6 -XMP-dc:Creator=Photographer "
            "-XMP-tiff:Orientation#=6 -ExifImageWidth=120 -ExifImageHeight=80 "
            "'-ThumbnailImage<=" +
            (dir_ / "thumb.jpg") + "'" + (colourSpace ? " -ColorSpace#=65535" : " -ColorSpace=");
        EXPECT_EQ(runCommand("exiftool -q -overwrite_original " + tags + " '" + path + "'"), 0);
        return path;
    }
    // What exiftool finds in a file, numbers as numbers.
    QJsonObject tags(const std::string& path) {
        const std::string json = dir_ / "tags.json";
        EXPECT_EQ(runCommand("exiftool -j -n -G0 '" + path + "' > '" + json + "'"), 0);
        const Bytes bytes = readBytes(json);
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(
            reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        return doc.array().at(0).toObject();
    }
    void save(const std::string& path, const Picture& picture, const files::PhotoMetadata& m) {
        files::writeFileSafely(path, [&](std::FILE* out) { files::writeJpeg(picture, out, m); });
    }
    TempDir dir_;
};

// JPEG and WebP keep the same EXIF and XMP: upright, without the thumbnail of the picture as
// it came, sRGB said once.
TEST_F(PhotoMetadata, ExifAndXmpSurviveASaveUprightWithoutThumbnail) {
    for (const char* ending : {"jpg", "webp"})
        for (bool colourSpace : {true, false}) {
            SCOPED_TRACE(std::string(ending) + (colourSpace ? " with" : " without") +
                         " colour space");
            files::InputFile file(cameraFile(colourSpace));
            const files::Photo photo = files::readJpegPhoto(file);
            ASSERT_EQ(photo.picture.width(), 80) << "upright";
            ASSERT_FALSE(photo.metadata.exif.empty());
            ASSERT_FALSE(photo.metadata.xmp.empty());
            const std::string saved = dir_ / (std::string("saved.") + ending);
            files::writeFileSafely(saved, [&](std::FILE* out) {
                if (std::string(ending) == "jpg")
                    files::writeJpeg(photo.picture, out, photo.metadata);
                else
                    files::writeWebp(photo.picture, out, photo.metadata);
            });

            const QJsonObject t = tags(saved);
            EXPECT_EQ(t["EXIF:Make"].toString(), "Pindlecam");
            EXPECT_EQ(t["EXIF:Model"].toString(), "P 1");
            EXPECT_EQ(t["EXIF:DateTimeOriginal"].toString(), "2024:05:01 10:20:30");
            EXPECT_NEAR(t["EXIF:GPSLatitude"].toDouble(), 48.8566, 1e-4);
            EXPECT_NEAR(t["EXIF:GPSLongitude"].toDouble(), 2.3522, 1e-4);
            EXPECT_EQ(t["EXIF:Copyright"].toString(), "(c) A. Photographer");
            EXPECT_EQ(t["EXIF:Orientation"].toInt(), 1);
            // The size of the picture saved, upright, not the 120 x 80 the camera stored.
            EXPECT_EQ(t["EXIF:ExifImageWidth"].toInt(), 80);
            EXPECT_EQ(t["EXIF:ExifImageHeight"].toInt(), 120);
            EXPECT_FALSE(t.contains("EXIF:ThumbnailImage")) << "thumbnail kept";
            EXPECT_FALSE(t.contains("EXIF:ThumbnailLength"));
            EXPECT_EQ(t["XMP:Creator"].toString(), "Photographer");
            EXPECT_EQ(t["XMP:Orientation"].toInt(), 1);
            EXPECT_EQ(t["File:Warning"].toString(), "");
            // sRGB said once: by the EXIF tag where the camera wrote one, else by a profile.
            if (colourSpace) {
                EXPECT_EQ(t["EXIF:ColorSpace"].toInt(), 1);
                EXPECT_FALSE(t.contains("ICC_Profile:ProfileDescription"));
            } else {
                EXPECT_TRUE(t["ICC_Profile:ProfileDescription"].toString().contains("sRGB"));
            }
            // Read again, it is upright as saved and stays so.
            EXPECT_EQ(files::readPhotoFile(saved).picture.width(), 80);
        }
}

TEST_F(PhotoMetadata, PicturesWithoutMetadataSaveAsBefore) {
    files::writePictureFile(dir_ / "plain.jpg", patternPicture(50, 40, 7), files::SaveFormat::Jpeg);
    files::InputFile file(dir_ / "plain.jpg");
    const files::Photo photo = files::readJpegPhoto(file);
    EXPECT_TRUE(photo.metadata.empty());
    save(dir_ / "with.jpg", photo.picture, photo.metadata);
    files::writeFileSafely(dir_ / "without.jpg",
                           [&](std::FILE* out) { files::writeJpeg(photo.picture, out); });
    EXPECT_EQ(readBytes(dir_ / "with.jpg"), readBytes(dir_ / "without.jpg"));
}

// EXIF beyond one segment's 64 KB is left out, the rest saved; damaged EXIF likewise.
TEST_F(PhotoMetadata, BlocksThatCannotBeSavedAreLeftOut) {
    files::InputFile file(cameraFile(true));
    files::Photo photo = files::readJpegPhoto(file);
    // Without its thumbnail (which saving would cut off), padded beyond 64 KB.
    files::PhotoMetadata large = photo.metadata;
    large.exif = files::exifForSaving(photo.metadata.exif);
    ASSERT_FALSE(large.exif.empty());
    large.exif.resize(70000, 0);
    files::PhotoMetadata damaged = photo.metadata;
    damaged.exif.resize(20);
    for (const files::PhotoMetadata& m : {large, damaged}) {
        save(dir_ / "saved.jpg", photo.picture, m);
        const QJsonObject t = tags(dir_ / "saved.jpg");
        EXPECT_FALSE(t.contains("EXIF:Make"));
        EXPECT_EQ(t["XMP:Creator"].toString(), "Photographer");
        EXPECT_TRUE(t["ICC_Profile:ProfileDescription"].toString().contains("sRGB"));
        // The sRGB profile written changes nothing when the file is read again.
        files::writePictureFile(dir_ / "plain.jpg", photo.picture, files::SaveFormat::Jpeg);
        files::InputFile again(dir_ / "saved.jpg");
        files::InputFile plain(dir_ / "plain.jpg");
        EXPECT_EQ(files::readJpeg(again), files::readJpeg(plain));
    }
}

// The orientation in XMP, as attribute or element, is set to 1; nothing else changes.
TEST(XmpPacket, OrientationIsSetUpright) {
    const std::pair<std::string, std::string> cases[] = {
        {R"(<rdf:Description tiff:Orientation="6" tiff:Make="X"/>)",
         R"(<rdf:Description tiff:Orientation="1" tiff:Make="X"/>)"},
        {"<a tiff:Orientation = '8'/>", "<a tiff:Orientation = '1'/>"},
        {"<tiff:Orientation>3</tiff:Orientation><x>6</x>",
         "<tiff:Orientation>1</tiff:Orientation><x>6</x>"},
        {"<tiff:Orientation> 12 </tiff:Orientation>", "<tiff:Orientation> 1 </tiff:Orientation>"},
        {"<exif:Orientation>6</exif:Orientation>", "<exif:Orientation>6</exif:Orientation>"},
        {"tiff:Orientation=\"x\" tiff:Orientation", "tiff:Orientation=\"x\" tiff:Orientation"},
        {"tiff:Orientation=\"", "tiff:Orientation=\""},
        {"", ""},
    };
    for (const auto& [in, expected] : cases) {
        const Bytes saved = files::xmpForSaving(Bytes(in.begin(), in.end()));
        EXPECT_EQ(std::string(saved.begin(), saved.end()), expected) << in;
    }
}

}  // namespace
}  // namespace pindle
