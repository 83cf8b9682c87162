// The live mirror in the program: started from a video file made from the corpus portrait,
// its frames change; the snapshot is the batch tool's result of its recipe on the raw frame;
// a recorded clip has the frames and times recorded; no camera and a camera gone leave the
// editor as it was.
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "../faces/FaceTestSupport.h"
#include "TestVideo.h"
#include "batch/BatchFiles.h"
#include "main/MirrorPanel.h"
#include "mirror/AnimatedWebp.h"
#include "mirror/FrameConversion.h"
#include "mirror/Mirror.h"
#include "session/Recipe.h"
#include "tests/ui/UiTestSupport.h"

namespace pindle::test {
namespace {

namespace fs = std::filesystem;

// One video for the whole program: the portrait moving across a 640 x 360 frame.
const fs::path& portraitVideo() {
    static mirrortest::TemporaryFolder folder;
    static const fs::path file = [] {
        const fs::path f = folder.path() / "portrait.mp4";
        mirrortest::VideoPlan plan;
        plan.width = 640;
        plan.height = 360;
        plan.frames = 60;
        plan.path = [](int i) {
            // Eyes 50 pixels apart, moving 3 pixels a frame.
            return mirrortest::Placement{1.2, 60 + 3 * i, -20};
        };
        return mirrortest::makePortraitVideo(f, plan) ? f : fs::path();
    }();
    return file;
}

class MirrorTest : public UiTest {
  protected:
    void SetUp() override {
        if (!facetest::facesCorpus()) GTEST_SKIP() << "the corpus portrait is not here";
        ASSERT_FALSE(portraitVideo().empty()) << "the test video was not made";
        UiTest::SetUp();
    }

    mirror::Mirror& live() { return *form().liveMirror(); }

    // Waits for `count` more frames shown; false after 30 s without them.
    bool waitForFrames(int count) {
        const int until = live().framesShown() + count;
        return QTest::qWaitFor([&] { return live().framesShown() >= until; }, 30'000);
    }

    void startOnVideo() {
        form().startMirror(QString::fromStdString(portraitVideo().string()));
        ASSERT_NE(form().mirrorPanel(), nullptr);
        ASSERT_TRUE(waitForFrames(3)) << "no frame came from the video (Qt Multimedia)";
    }
};

QByteArray digest(const QImage& image) {
    return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()),
                                    QCryptographicHash::Sha1);
}

TEST_F(MirrorTest, StartsFromAVideoFileItsFramesChangeAndClosingGivesTheEditorBack) {
    const Picture before = picture();
    const bool undo = form().session().undoEnabled();
    startOnVideo();
    std::set<QByteArray> seen;
    for (int i = 0; i < 10 && waitForFrames(1); ++i) seen.insert(digest(live().image()));
    EXPECT_GE(seen.size(), 3u) << "the mirror's frames do not change";
    EXPECT_EQ(live().image().size(), QSize(640, 360));
    EXPECT_TRUE(form().statusBar()->currentMessage().contains(QStringLiteral("帧")) ||
                form().statusBar()->currentMessage().contains(QLatin1String("frames")))
        << "the frame rate in the status bar: "
        << form().statusBar()->currentMessage().toStdString();
    // The work area's picture was never touched, and is shown again once the mirror closes.
    EXPECT_TRUE(samePicture(picture(), before));
    form().stopMirror();
    EXPECT_EQ(form().mirrorPanel(), nullptr);
    EXPECT_TRUE(samePicture(picture(), before));
    EXPECT_EQ(form().session().undoEnabled(), undo);
}

TEST_F(MirrorTest, SnapshotIsTheBatchToolsResultOfItsRecipeOnTheRawFrame) {
    const Picture before = picture();
    startOnVideo();
    form().mirrorPanel()->PresetBox->setCurrentIndex(4);  // the caricature
    // A bulge placed on the face's nose once it is followed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return waitForFrames(1) && !live().pipeline().faces().empty(); }, 30'000));
    const faces::Point nose = live().pipeline().faces().front().face.point(faces::kNose);
    live().pipeline().place("bulge", int(nose.x), int(nose.y), 30, 15);
    ASSERT_TRUE(waitForFrames(2));

    QTest::keyClick(&form(), Qt::Key_Space);
    const Picture raw = live().pipeline().raw();
    EXPECT_TRUE(samePicture(form().session().picture(), live().pipeline().shown(), "snapshot"));
    EXPECT_TRUE(samePicture(form().restorepicture(), raw, "restore point"));
    EXPECT_FALSE(picture() == raw) << "the snapshot holds the caricature";

    // The recipe replayed by pindle-batch on the raw frame gives the snapshot.
    mirrortest::TemporaryFolder folder;
    const std::string rawFile = (folder.path() / "raw.png").string();
    const std::string recipeFile = (folder.path() / "live.json").string();
    const std::string outFile = (folder.path() / "out.png").string();
    batch::writePictureFile(rawFile, raw);
    const Recipe recipe = form().recipeRecorder().recipe(RecipeUnits::Pixels);
    EXPECT_GE(recipe.steps.size(), 8u) << "the caricature's effects and the bulge";
    writeRecipeFile(recipeFile, recipe);
    const std::string command =
        std::string(PINDLE_BATCH) + " " + rawFile + " " + outFile + " --recipe " + recipeFile;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(
        samePicture(batch::readPictureFile(outFile), form().session().picture(), "batch result"));

    // One history step: Undo brings back the editor's picture.
    form().stopMirror();
    form().Undo1Click();
    EXPECT_TRUE(samePicture(picture(), before, "after Undo"));
}

TEST_F(MirrorTest, ARecordedClipHasTheFramesAndTimesRecorded) {
    startOnVideo();
    mirror::Mirror& m = live();
    m.stop();  // the frames come from the test from here on
    const auto frames = mirrortest::readVideoFrames(portraitVideo(), 640, 360);
    ASSERT_GE(frames.size(), 12u);
    m.startRecording();
    for (std::size_t i = 0; i < 12; ++i) {
        m.offer(frames[i * 4 % frames.size()]);
        QTest::qWait(20);
    }
    // The clip is encoded as the frames come; it holds their times as shown.
    const std::unique_ptr<mirror::WebpClip> recorded = m.stopRecording();
    ASSERT_TRUE(recorded);
    const std::vector<std::int64_t> times = recorded->times();
    ASSERT_EQ(times.size(), 12u);
    EXPECT_EQ(times.front(), 0);
    mirrortest::TemporaryFolder folder;
    const std::string clip = (folder.path() / "clip.webp").string();
    recorded->write(clip);
    const mirror::WebpTimeline timeline = mirror::readWebpTimeline(clip);
    EXPECT_EQ(timeline.width, 640);
    EXPECT_EQ(timeline.height, 360);
    ASSERT_EQ(timeline.starts.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(timeline.starts[i], times[i]) << "frame " << i;

    // Through the panel: Record, Record again, the file asked for and written.
    m.startFile(QString::fromStdString(portraitVideo().string()));
    ASSERT_TRUE(waitForFrames(1));
    clickButton(form().mirrorPanel()->RecordButton);
    const int first = m.framesShown();
    ASSERT_TRUE(waitForFrames(5));
    const std::string saved = (folder.path() / "saved").string();
    platform.answerSaveFile(FileChoice{QString::fromStdString(saved), 1});
    clickButton(form().mirrorPanel()->RecordButton);
    const int shown = m.framesShown() - first;
    const mirror::WebpTimeline written = mirror::readWebpTimeline(saved + ".webp");
    EXPECT_GE(written.starts.size(), 1u);
    EXPECT_LE(written.starts.size(), static_cast<std::size_t>(shown));
}

TEST_F(MirrorTest, NoCameraSaysWhatWasLookedForAndLeavesTheEditorAsItWas) {
    if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "this machine has a camera";
    const Picture before = picture();
    const bool undo = form().session().undoEnabled();
    form().startMirror(QString());
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QLatin1String("/dev/video")))
        << messages[0].text.toStdString();
    EXPECT_EQ(form().mirrorPanel(), nullptr);
    QTest::keyClick(&form(), Qt::Key_Space);  // no snapshot without a mirror
    EXPECT_TRUE(samePicture(picture(), before));
    EXPECT_EQ(form().session().undoEnabled(), undo);
}

TEST_F(MirrorTest, ASourceGoneKeepsTheLastFrameAndTheEditor) {
    const Picture before = picture();
    startOnVideo();
    live().lose(QStringLiteral("The camera went away; the last frame stays."));
    const QByteArray last = digest(live().image());
    const int shown = live().framesShown();
    QTest::qWait(300);
    EXPECT_EQ(live().framesShown(), shown) << "frames after the source went away";
    EXPECT_EQ(digest(live().image()), last);
    ASSERT_NE(form().mirrorPanel(), nullptr);
    EXPECT_TRUE(form().mirrorPanel()->NoteLabel->text().contains(QLatin1String("went away")));
    EXPECT_TRUE(samePicture(picture(), before));
    // A snapshot still takes the last frame.
    QTest::keyClick(&form(), Qt::Key_Space);
    EXPECT_TRUE(samePicture(picture(), live().pipeline().shown()));
}

// The sink's 4:2:0 frames are converted by the mirror itself: the same colours as Qt's own
// conversion (within rounding), turned left-right when asked.
TEST_F(MirrorTest, VideoFramesConvertAsQtConvertsThem) {
    const int w = 64, h = 48;
    for (const auto format : {QVideoFrameFormat::Format_NV12, QVideoFrameFormat::Format_NV21,
                              QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_YV12}) {
        QVideoFrame frame(QVideoFrameFormat(QSize(w, h), format));
        ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
        for (int plane = 0; plane < frame.planeCount(); ++plane)
            for (int y = 0; y < (plane == 0 ? h : h / 2); ++y)
                for (int x = 0; x < frame.bytesPerLine(plane); ++x)
                    frame.bits(plane)[y * frame.bytesPerLine(plane) + x] =
                        static_cast<uchar>(plane == 0 ? 16 + (x * 7 + y * 3) % 220
                                                      : 40 + (x * 13 + y * 5 + plane * 50) % 180);
        frame.unmap();
        const QImage qt = frame.toImage().convertToFormat(QImage::Format_RGB888);
        for (const bool mirrored : {false, true}) {
            const Picture ours = mirror::pictureFromVideoFrame(frame, mirrored);
            ASSERT_EQ(ours.width(), w);
            ASSERT_EQ(ours.height(), h);
            int worst = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const QRgb q = qt.pixel(mirrored ? w - 1 - x : x, y);
                    const Colour c = ours.pixel(x, y);
                    worst = std::max({worst, std::abs(redOf(c) - qRed(q)),
                                      std::abs(greenOf(c) - qGreen(q)),
                                      std::abs(blueOf(c) - qBlue(q))});
                }
            EXPECT_LE(worst, 3) << "pixel format " << int(format) << (mirrored ? ", mirrored" : "");
        }
    }
}

}  // namespace
}  // namespace pindle::test
