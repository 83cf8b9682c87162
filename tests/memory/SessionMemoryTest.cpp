// Memory given back: after a session on a large photo (edits, the sketch page, a zoom),
// opening a small picture leaves the program holding about what a fresh start showing that
// picture holds.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

#include "ResidentMemory.h"
#include "files/Writers.h"
#include "picture/MemoryReuse.h"
#include "tests/ui/UiTestSupport.h"

namespace pindle::test {
namespace {

// Smooth shading with a grain, so that a JPEG of it is photo-like and every tile differs.
Picture shaded(int width, int height) {
    Picture p(width, height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned grain = (static_cast<unsigned>(x) * 2654435761u ^ y * 40503u) >> 28;
            row[x * 3u] = static_cast<std::uint8_t>(x * 255 / width + grain);
            row[x * 3u + 1] = static_cast<std::uint8_t>(y * 255 / height);
            row[x * 3u + 2] = static_cast<std::uint8_t>((x + y) / 16 + grain);
        }
        p.writeRow(y, 0, width, row.data());
    }
    return p;
}

void writeFile(const QString& name, const Picture& picture, bool jpeg) {
    std::FILE* out = std::fopen(name.toLocal8Bit().constData(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg ? files::writeJpeg(picture, out) : files::writeBmp(picture, out);
    std::fclose(out);
}

class SessionMemory : public UiTest {
  protected:
    void open(const QString& name) {
        if (form().hasUnsavedChanges()) platform.answerUnsaved(UnsavedAnswer::Discard);
        platform.answerOpenFile(FileChoice{name, 1});
        form().Open1Click();
        finishOpening();
        platform.clearCalls();
    }
    void page(int n) { tools().TabbedNotebook1->setCurrentIndex(n); }
};

TEST_F(SessionMemory, SmallPictureAfterALargeSessionHoldsAboutAFreshStart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = dir.filePath(QStringLiteral("small.bmp"));
    const QString large = dir.filePath(QStringLiteral("large.jpg"));
    writeFile(small, shaded(605, 469), false);
    writeFile(large, shaded(6000, 4000), true);
    keepFreedMemoryForReuse();  // as the program does
    trimFreedMemory();

    open(small);
    ASSERT_EQ(picture().width(), 605);
    const std::int64_t fresh = residentBytes();

    open(large);
    ASSERT_EQ(picture().width(), 6000);
    for (int i = 0; i < 8; ++i) click(QPoint(500 + 600 * i, 400 + 400 * i));
    clickButton(tools().Button1);  // the wave, over the whole picture
    page(2);                       // the sketch
    tools().TrackBar5->setValue(120);
    tools().TrackBar5->setValue(90);
    page(0);
    form().SpeedButton8Click();  // zoom out
    click(QPoint(1000, 1000));
    form().Undo1Click();
    form().Undo1Click();
    form().Redo1Click();
    page(2);  // and Open finds the sketch page shown
    tools().TrackBar5->setValue(140);
    const std::int64_t working = residentBytes();

    open(small);
    ASSERT_EQ(picture().width(), 605);
    const std::int64_t after = residentBytes();
    std::printf(
        "resident: fresh start %.1f MB, during the session %.1f MB, after opening the "
        "small picture %.1f MB (%.2f of the fresh start)\n",
        fresh / kMegabyte, working / kMegabyte, after / kMegabyte,
        static_cast<double>(after) / static_cast<double>(fresh));
    EXPECT_LE(static_cast<double>(after), 1.3 * static_cast<double>(fresh));
}

}  // namespace
}  // namespace pindle::test
