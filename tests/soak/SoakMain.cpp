// The soak: the whole program, offscreen, through thousands of random edits, undos, redos,
// restores and page changes on a 24-megapixel photo, with the resident memory reported
// every 1000 steps against the bound the history sets. Any message box (an error) or
// exception stops it with status 1; memory beyond the bound gives status 2.
//
//     pindle-soak [STEPS [SEED]]     (scripts/soak builds and runs it)
#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "app/PindleApplication.h"
#include "files/Writers.h"
#include "main/PindleMain.h"
#include "picture/MemoryReuse.h"
#include "platform/ScriptedPlatform.h"
#include "platform/SpeedButton.h"
#include "tools/Tools_s.h"
#include "workarea/PictureControl.h"
#include "workarea/Work_area_s.h"

namespace {

using namespace pindle;

// The photo has 6000 x 4000 = 24,000,000 pixels, and at 3 bytes a pixel one copy holds 72,000,000
// bytes, about 68.7 MB by kMegabyte.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kMegabyte = 1024.0 * 1024.0;

// Reads the first two fields of /proc/self/statm, total size and resident size in pages, and
// scales the resident count by the page size. For example, 25600 pages of 4096 bytes give 100 MB.
// If the file cannot be read, resident stays 0 and so does the result.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMegabyte;
}

// Smooth shading with a grain: photo-like, every tile different.
Picture photo() {
    // The picture is built only to be written as the JPEG that open() loads, and it is freed
    // before the memory at start is measured.
    Picture p(kWidth, kHeight);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(kWidth) * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Multiplies x by a large odd constant and xors it with y times 40503 in 32-bit
            // unsigned arithmetic. The shift keeps the top 4 bits, so grain is 0..15 and changes
            // from pixel to pixel.
            const unsigned grain = (static_cast<unsigned>(x) * 2654435761u ^ y * 40503u) >> 28;
            // Red rises from 0 to 254 across the width, plus the grain. The cast wraps sums over
            // 255: x 5999 gives 254, and 254 plus 15 is 269, stored as 13.
            row[x * 3u] = static_cast<std::uint8_t>(x * 255 / kWidth + grain);
            row[x * 3u + 1] = static_cast<std::uint8_t>(y * 255 / kHeight);
            // (x + y) / 16 reaches 624, so the cast wraps the blue round about every 4096 pixels
            // of x + y and gives diagonal bands.
            row[x * 3u + 2] = static_cast<std::uint8_t>((x + y) / 16 + grain);
        }
        // Each row is filled in the buffer and handed over in one call, so the buffer holds one
        // row rather than the whole picture.
        p.writeRow(y, 0, kWidth, row.data());
    }
    return p;
}

// Drives the whole program through its windows' own slots and widgets. ScriptedPlatform supplies
// the answers to questions and records every message. The members are constructed in declaration
// order: random_, then platform_, then program_, which is handed the platform.
class Soak {
  public:
    // The program is started here, and open() must run before step() so that the photo is loaded.
    Soak(unsigned seed) : random_(seed), program_(platform_) { program_.start(); }

    // The Discard answer and the file choice are queued before Open1Click, because the click asks
    // for them while it runs. Discard is queued only when there are unsaved changes.
    bool open(const QString& name) {
        if (form().hasUnsavedChanges()) platform_.answerUnsaved(UnsavedAnswer::Discard);
        platform_.answerOpenFile(FileChoice{name, 1});
        form().Open1Click();
        // The file is read beside the event loop.
        while (form().isOpening())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        return checked("open");
    }

    // One random step; false when it showed a message.
    bool step() {
        // roll is 0..999, which gives edits 50%, undo 20%, redo 15%, restore 3%, page changes 11%
        // and zoom 1%.
        const int roll = pick(0, 999);
        if (roll < 500) return edit();
        if (roll < 700) return act("undo", [&] { form().Undo1Click(); });
        if (roll < 850) return act("redo", [&] { form().Redo1Click(); });
        if (roll < 880) {
            return act("restore", [&] {
                if (form().hasUnsavedChanges()) platform_.answerUnsaved(UnsavedAnswer::Discard);
                form().RenewClick();
            });
        }
        if (roll < 990) {
            const int page = pick(0, 3);
            // The sketch page builds its sketch from the whole picture: less often.
            if (page == 2 && pick(0, 2) != 0) return true;
            return act("page", [&] { tools().TabbedNotebook1->setCurrentIndex(page); });
        }
        return act("zoom", [&] {
            const Picture& p = work().picture();
            // Pixel counts are compared in 64 bits. While the shown picture has fewer pixels than
            // the photo, SpeedButton9Click runs; otherwise SpeedButton8Click runs, so the size
            // swings around the photo's.
            const bool in = p.width() * std::int64_t{p.height()} < std::int64_t{kWidth} * kHeight;
            in ? form().SpeedButton9Click() : form().SpeedButton8Click();
        });
    }

    // The most the program may hold: six history states, the restore point and the picture
    // shown, none sharing a tile (each as large as the largest picture seen), and the sketch
    // page's source and results (5 bytes a pixel), over the memory at start.
    double boundMegabytes(double atStart) const {
        // The largest picture seen, in MB at 3 bytes a pixel. The sketch's 5 bytes a pixel is 5/3
        // of that, and 10% plus 64 MB is added as margin. For 24,000,000 pixels, picture is 68.66,
        // so (549.3 + 114.4) * 1.1 + 64 gives about 794 MB over atStart.
        const double picture = static_cast<double>(largestPixels_) * 3 / kMegabyte;
        return atStart + 1.1 * (8 * picture + picture * 5 / 3) + 64;
    }
    // Runs after every step that passes checked(), so the bound grows with zoomed pictures larger
    // than the photo.
    void noteSize() {
        const Picture& p = work().picture();
        largestPixels_ = std::max(largestPixels_, std::int64_t{p.width()} * p.height());
    }

    const std::string& failure() const { return failure_; }
    // Steps tried, keyed by the name given to act(), including failed ones. As a std::map it
    // prints in alphabetical order.
    std::map<std::string, int> counts;

  private:
    TForm1& form() { return *program_.form1; }
    TWork_area& work() { return *program_.workArea; }
    TTools& tools() { return *program_.tools; }

    // A new distribution is built on each call over the closed range [low, high], drawing from the
    // one seeded engine.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    QPoint anywhere() {
        const Picture& p = work().picture();
        // std::max(0, ...) keeps the range valid for an empty picture, where both picks become
        // pick(0, 0).
        return QPoint(pick(0, std::max(0, p.width() - 1)), pick(0, std::max(0, p.height() - 1)));
    }
    void setRandom(QSlider* slider) {
        slider->setValue(pick(slider->minimum(), slider->maximum()));
    }

    template <typename Action>
    bool act(const char* what, Action action) {
        ++counts[what];
        try {
            action();
        } catch (const std::exception& e) {
            failure_ = std::string(what) + ": exception " + e.what();
            return false;
        }
        return checked(what);
    }

    // Any message recorded since the last clear fails the step, and so does a question left
    // without an answer. Only a passing step clears the calls and notes the picture size.
    bool checked(const char* what) {
        for (const ScriptedPlatform::Call& call : platform_.calls())
            if (call.kind == ScriptedPlatform::Kind::Message) {
                failure_ = std::string(what) + ": message \"" + call.text.toStdString() + "\"";
                return false;
            }
        if (platform_.unanswered() != 0) {
            failure_ = std::string(what) + ": a question had no answer";
            return false;
        }
        platform_.clearCalls();
        noteSize();
        return true;
    }

    // An edit as the page shown allows it: a deform or twirl click, a smear drag, the wave,
    // a threshold step, a line or a pen stroke.
    bool edit() {
        QWidget* image = work().Image1;
        // Page 0 is the deform page, 1 the twist page, 2 the sketch page, and any other index the
        // marking page.
        switch (tools().page()) {
            case 0:
                return act("deform", [&] {
                    QRadioButton* family[] = {tools().RadioButton1, tools().RadioButton2,
                                              tools().RadioButton3};
                    // Each deform click chooses a random family button and one of the two type
                    // buttons. Each slider is moved in one step of four, then the picture is
                    // clicked at a random point.
                    QTest::mouseClick(family[pick(0, 2)], Qt::LeftButton);
                    QTest::mouseClick(pick(0, 1) ? tools().SpeedButton1 : tools().SpeedButton2,
                                      Qt::LeftButton);
                    if (pick(0, 3) == 0) setRandom(tools().TrackBar1);
                    if (pick(0, 3) == 0) setRandom(tools().TrackBar2);
                    QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, anywhere());
                });
            case 1: {
                // The wave runs in 1 of 41 twist-page edits.
                if (pick(0, 40) == 0)
                    return act("wave", [&] { QTest::mouseClick(tools().Button1, Qt::LeftButton); });
                SpeedButton* tool[] = {tools().SpeedButton11, tools().SpeedButton12,
                                       tools().SpeedButton3};
                SpeedButton* chosen = tool[pick(0, 2)];
                // The name is fixed before the lambda runs, and SpeedButton3 counts as a smear.
                return act(chosen == tools().SpeedButton3 ? "smear" : "twirl", [&] {
                    QTest::mouseClick(chosen, Qt::LeftButton);
                    if (pick(0, 3) == 0) setRandom(tools().TrackBar3);
                    if (pick(0, 3) == 0) setRandom(tools().TrackBar4);
                    const QPoint from = anywhere();
                    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, from);
                    // The drag is a press, one move and a release, each offset up to 80 pixels
                    // from the start. Points can fall outside the picture.
                    QTest::mouseMove(image, from + QPoint(pick(-80, 80), pick(-80, 80)));
                    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier,
                                        from + QPoint(pick(-80, 80), pick(-80, 80)));
                });
            }
            case 2:
                // A threshold edit is only a random position of TrackBar5.
                return act("threshold", [&] { setRandom(tools().TrackBar5); });
            default:
                return act("mark", [&] {
                    QTest::mouseClick(pick(0, 1) ? tools().SpeedButton14 : tools().SpeedButton15,
                                      Qt::LeftButton);
                    const QPoint from = anywhere();
                    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, from);
                    // Four moves with offsets i times a fresh pick, so the stroke can wander up to
                    // 80 pixels by the fourth move.
                    for (int i = 1; i <= 4; ++i)
                        QTest::mouseMove(image,
                                         from + QPoint(i * pick(-20, 20), i * pick(-20, 20)));
                    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier,
                                        from + QPoint(pick(-80, 80), pick(-80, 80)));
                });
        }
    }

    std::mt19937 random_;
    ScriptedPlatform platform_;
    PindleApplication program_;
    std::int64_t largestPixels_ = 0;
    std::string failure_;
};

}  // namespace

int main(int argc, char** argv) {
    // An offscreen platform is forced unless QT_QPA_PLATFORM is already set, so the soak runs
    // without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    keepFreedMemoryForReuse();  // as the program does
    QApplication application(argc, argv);
    useProgramFont();
    // Defaults are 10000 steps and seed 1. std::stoi and std::stoul throw on arguments that are
    // not numbers, which ends the program.
    const int steps = argc > 1 ? std::stoi(argv[1]) : 10000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::stoul(argv[2])) : 1;

    // The directory and the JPEG in it are removed when dir goes out of scope at the end of main.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("photo.jpg"));
    {
        std::FILE* out = std::fopen(name.toLocal8Bit().constData(), "wb");
        // Status 1 when the JPEG cannot be created, as for any other error.
        if (!out) return 1;
        files::writeJpeg(photo(), out);
        std::fclose(out);
    }
    Soak soak(seed);
    // Measured after the program has started but before the photo is opened. The photo's share
    // comes into the bound through the size noted by open().
    const double atStart = residentMegabytes();
    if (!soak.open(name)) {
        std::printf("error at the start: %s\n", soak.failure().c_str());
        return 1;
    }
    std::printf("pindle-soak: %d steps, seed %u, %d x %d photo; resident at start %.0f MB\n", steps,
                seed, kWidth, kHeight, atStart);
    std::printf("%6s %10s %10s %10s %8s\n", "step", "resident", "peak", "bound", "seconds");
    const auto began = std::chrono::steady_clock::now();
    double peak = 0;
    int status = 0;
    for (int i = 1; i <= steps; ++i) {
        // The step's failure is reported before memory is checked, so status 1 wins over status 2
        // within the same step.
        if (!soak.step()) {
            std::printf("error at step %d: %s\n", i, soak.failure().c_str());
            status = 1;
            break;
        }
        const double resident = residentMegabytes();
        peak = std::max(peak, resident);
        // The bound is recomputed every step, because the largest picture seen can grow.
        if (resident > soak.boundMegabytes(atStart)) {
            std::printf("step %d: resident %.0f MB beyond the bound %.0f MB\n", i, resident,
                        soak.boundMegabytes(atStart));
            status = 2;
            break;
        }
        // Reports every 1000 steps and at the last step. The flush lets a long run's progress show
        // while it is still going.
        if (i % 1000 == 0 || i == steps) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            std::printf("%6d %7.0f MB %7.0f MB %7.0f MB %8.0f\n", i, resident, peak,
                        soak.boundMegabytes(atStart), seconds);
            std::fflush(stdout);
        }
    }
    // The counts are printed after a failure too, showing the mix of steps that led up to it.
    std::printf("steps by kind:");
    for (const auto& [kind, count] : soak.counts) std::printf(" %s %d", kind.c_str(), count);
    std::printf("\n");
    return status;
}
