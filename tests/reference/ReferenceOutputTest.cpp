// Every effect of the table against its stored output (expected-outputs.txt): on a noise
// picture, a smooth one whose extrapolated samples leave 0..255, and pictures one pixel wide,
// high, or empty; with centres beyond every edge, depths in and out of the sliders' ranges,
// the expand's failing band, and zero scales of the wave; the face caricature on the sample
// picture. An effect added to the table without cases or stored outputs fails here. The picture (by
// its hash), the error text and the progress steps must all match, on pools of one, the program's
// and five threads. A differing picture is written out as a PPM, under reference-actual/ in the
// test's working folder (or PINDLE_REFERENCE_ACTUAL).
//
// PINDLE_REFERENCE_WRITE=1 writes the table anew from the engine as it is: only for a
// deliberate change of what an operation does.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "effects/EffectTable.h"
#include "faces/Detector.h"
#include "faces/FaceAdjustments.h"
#include "files/QtPicture.h"
#include "filters/Sobel.h"
#include "picture/WorkerPool.h"
#include "tests/reference/ReferenceOutputs.h"

namespace pindle::reference {
namespace {

// Counts the steps and notes any that come from another thread than the one that made it.
class RecordingProgress final : public ProgressSink {
  public:
    void step() override {
        ++steps;
        if (std::this_thread::get_id() != owner) fromOtherThread = true;
    }
    void stepWrapping() override {
        ++wrappingSteps;
        if (std::this_thread::get_id() != owner) fromOtherThread = true;
    }
    std::thread::id owner = std::this_thread::get_id();
    int steps = 0;
    int wrappingSteps = 0;
    bool fromOtherThread = false;
};

using Operation = std::function<Picture(const Picture&, ProgressSink&)>;

struct Input {
    std::string name;
    Picture picture;
};

// The standard pictures. std::mt19937's sequence is fixed by the C++ standard.
std::vector<Input> inputs() {
    auto make = [](int w, int h, bool smooth) {
        Picture p(w, h);
        std::mt19937 rng(static_cast<unsigned>(w * 1000 + h));
        std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    row[static_cast<std::size_t>(x * 3 + c)] =
                        static_cast<std::uint8_t>(smooth ? x * 7 + y * 3 + c * 80 : rng());
            p.writeRow(y, 0, w, row.data());
        }
        return p;
    };
    return {{"noise150x120", make(150, 120, false)}, {"smooth150x120", make(150, 120, true)},
            {"noise1x37", make(1, 37, false)},       {"noise37x1", make(37, 1, false)},
            {"noise1x1", make(1, 1, false)},         {"noise3x90", make(3, 90, false)},
            {"empty0x5", make(0, 5, false)}};
}

struct Case {
    std::string key;
    const Picture* input;
    Operation operation;
};

std::string numbers(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        if (!s.empty()) s += ',';
        s += std::to_string(v);
    }
    return s;
}

// The effect through the table, committed into a copy of the picture.
Operation throughTable(const Effect& effect, std::vector<int> arguments) {
    return [&effect, arguments](const Picture& p, ProgressSink& progress) {
        Picture out = p;
        effect.run(p, arguments, progress).commitInto(out);
        return out;
    };
}

// The picture shown at start, a face over a grid, and the faces found in it.
const Picture& samplePicture() {
    static const Picture sample = [] {
        const QImage image(QStringLiteral(PINDLE_SAMPLE_PICTURE));
        return image.isNull() ? Picture() : files::fromQImageOnWhite(image);
    }();
    return sample;
}

// The face caricature as the session applies it: the faces found, then every face's
// adjustments.
Operation faceCaricature(std::vector<int> sliders) {
    return [sliders](const Picture& p, ProgressSink&) {
        static faces::Detector detector{PINDLE_MODELS_DIR};
        Picture out = p;
        const faces::FaceSliders s{sliders[0], sliders[1], sliders[2],
                                   sliders[3], sliders[4], sliders[5]};
        faces::applyFaceAdjustments(out, detector.detect(p), s);
        return out;
    };
}

// The cases of every effect of the table, chosen by the names of its arguments: an effect
// whose arguments have no cases here fails, and so does a case without a stored output.
std::vector<Case> cases(const std::vector<Input>& pictures, const Input& sample) {
    const Input& noise = pictures[0];
    const Input& smooth = pictures[1];
    std::vector<Case> all;
    auto add = [&](const Effect& effect, const Input& input, const std::string& parameters,
                   Operation run) {
        all.push_back({std::string(effect.name) + " " + input.name +
                           (parameters.empty() ? "" : " " + parameters),
                       &input.picture, std::move(run)});
    };

    // Centre x, centre y, radius, depth.
    struct Disc {
        const Input* input;
        int cx, cy, r, depth;
    };
    std::vector<Disc> discs;
    for (const auto& [cx, cy, r, depth] : std::initializer_list<std::array<int, 4>>{
             {75, 60, 40, 20},  {70, 50, 25, 16},     {75, 60, 60, 5},  // inside
             {-10, 60, 40, 20}, {160, 60, 40, 20},    {75, -15, 40, 20}, {75, 130, 40, 20},
             {3, 3, 30, 10},    {-100, -100, 20, 10},  // edges and beyond
             {75, 60, 40, 0},   {75, 60, 40, -3},     {75, 60, 40, 1},   {75, 60, 40, 39},
             {75, 60, 40, 40},  {75, 60, 40, 83},  // depths
             {75, 60, 28, 30},  {75, 60, 35, 30},     {75, 60, 36, 30},  {-20, 60, 31, 30},
             {75, 140, 26, 30}, {3, 3, 33, 30},  // the expand's band
             {75, 60, 0, 0},    {75, 60, 1, 0},       {75, 60, 2, 1},    {75, 60, -2, 1}})
        discs.push_back({&noise, cx, cy, r, depth});
    discs.push_back({&smooth, 75, 60, 40, 30});
    discs.push_back({&smooth, 20, 100, 50, 45});
    discs.push_back({&pictures[2], 0, 18, 10, 5});
    discs.push_back({&pictures[3], 18, 0, 10, 5});
    discs.push_back({&pictures[4], 0, 0, 3, 1});
    discs.push_back({&pictures[5], 1, 45, 20, 8});
    discs.push_back({&pictures[6], 0, 0, 10, 5});

    // Centre, the point dragged to, radius.
    struct Drag {
        const Input* input;
        int cx, cy, qx, qy, r;
    };
    std::vector<Drag> drags;
    for (const auto& [cx, cy, qx, qy, r] :
         std::initializer_list<std::array<int, 5>>{{75, 60, 90, 70, 30},
                                                   {75, 60, 75, 60, 30},
                                                   {75, 60, 75, 90, 30},
                                                   {75, 60, 40, 60, 30},
                                                   {140, 110, 160, 130, 40},
                                                   {-5, -5, 10, 10, 25},
                                                   {75, 60, 90, 70, 2},
                                                   {75, 60, 76, 61, 1},
                                                   {75, 60, 90, 70, 0},
                                                   {75, 60, 90, 70, -2}})
        drags.push_back({&noise, cx, cy, qx, qy, r});
    drags.push_back({&smooth, 75, 60, 100, 80, 40});
    drags.push_back({&pictures[2], 0, 18, 0, 22, 10});
    drags.push_back({&pictures[3], 18, 0, 22, 0, 10});
    drags.push_back({&pictures[6], 0, 0, 3, 3, 10});

    // The effects' numbers go past the ranges the table allows a user (radius 0, depth -3):
    // the engine's own answers to them are kept too.
    for (const Effect& effect : effects()) {
        std::string shape;
        for (const EffectArgument& a : effect.arguments) shape += std::string(a.name) + " ";
        if (shape == "cx cy radius height " || shape == "cx cy radius depth ") {
            for (const Disc& d : discs)
                add(effect, *d.input, numbers({d.cx, d.cy, d.r, d.depth}),
                    throughTable(effect, {d.cx, d.cy, d.r, d.depth}));
        } else if (shape == "cx cy qx qy radius ") {
            for (const Drag& d : drags)
                add(effect, *d.input, numbers({d.cx, d.cy, d.qx, d.qy, d.r}),
                    throughTable(effect, {d.cx, d.cy, d.qx, d.qy, d.r}));
        } else if (shape == "xscale yscale amplitude ") {
            // The button's 2, 6, 2 and around it, zero scales included.
            for (const auto& [xs, ys, a] : std::initializer_list<std::array<int, 3>>{
                     {2, 6, 2}, {0, 6, 2}, {2, 0, 2}, {2, 6, 0}, {3, -1, 4}, {1, 5, 1}, {-2, 3, 3}})
                add(effect, noise, numbers({xs, ys, a}), throughTable(effect, {xs, ys, a}));
            for (std::size_t i = 1; i < pictures.size(); ++i)
                add(effect, pictures[i], "2,6,2", throughTable(effect, {2, 6, 2}));
        } else if (shape.empty()) {
            for (const Input& input : pictures) add(effect, input, "", throughTable(effect, {}));
        } else if (shape == "threshold ") {
            // A threshold works on a sketch: the input's, as the sketch page makes it.
            for (const Input& input : pictures)
                for (int t : {0, 100, 101, 150, 255})
                    add(effect, input, std::to_string(t),
                        [&effect, t](const Picture& p, ProgressSink& progress) {
                            const Picture sketch = picsobel(p);
                            Picture out = sketch;
                            const std::vector<int> threshold = {t};
                            effect.run(sketch, threshold, progress).commitInto(out);
                            return out;
                        });
        } else if (shape == "eyes nose mouth chin width forehead ") {
            for (const std::vector<int>& sliders :
                 std::initializer_list<std::vector<int>>{{60, 0, 0, 0, 0, 0},
                                                         {0, 40, -30, 0, 0, 0},
                                                         {-50, 0, 0, 70, -40, 30},
                                                         {100, 100, 100, 100, 100, 100}}) {
                std::string keys;
                for (std::size_t i = 0; i < sliders.size(); ++i)
                    if (sliders[i] != 0)
                        keys += (keys.empty() ? "" : ",") + std::string(effect.arguments[i].name) +
                                "=" + std::to_string(sliders[i]);
                add(effect, sample, keys, faceCaricature(sliders));
            }
        } else {
            ADD_FAILURE() << effect.name << ": no reference cases for arguments " << shape;
        }
    }
    return all;
}

Outcome run(const Case& c, bool& stepsFromOtherThread) {
    Outcome o;
    RecordingProgress progress;
    try {
        o.picture = c.operation(*c.input, progress);
    } catch (const std::exception& e) {
        o.error = e.what();
    }
    o.steps = progress.steps;
    o.wrappingSteps = progress.wrappingSteps;
    stepsFromOtherThread = progress.fromOtherThread;
    return o;
}

std::string actualFolder() {
    if (const char* folder = std::getenv("PINDLE_REFERENCE_ACTUAL")) return folder;
    return (std::filesystem::current_path() / "reference-actual").string();
}

void compareWithStoredOutputs(const std::string& pool) {
    const std::vector<Input> pictures = inputs();
    const Input sample{"sample", samplePicture()};
    const std::vector<Case> all = cases(pictures, sample);
    const std::map<std::string, std::string> expected = readTable(PINDLE_REFERENCE_EXPECTED);
    ASSERT_FALSE(expected.empty()) << "no stored outputs in " << PINDLE_REFERENCE_EXPECTED;
    int errors = 0;
    for (const Case& c : all) {
        bool fromOtherThread = false;
        const Outcome outcome = run(c, fromOtherThread);
        if (!outcome.error.empty()) ++errors;
        EXPECT_FALSE(fromOtherThread) << c.key << " on " << pool;
        const auto stored = expected.find(c.key);
        if (stored == expected.end()) {
            ADD_FAILURE() << "no stored output for " << c.key;
            continue;
        }
        const std::string actual = outcomeText(outcome);
        if (actual == stored->second) continue;
        std::string written;
        if (outcome.error.empty())
            written = "; the picture made is in " +
                      writeActualPicture(actualFolder(), c.key, outcome.picture);
        ADD_FAILURE() << c.key << " on " << pool << ":\n  stored " << stored->second
                      << "\n  made   " << actual << written;
    }
    // The cases reach the errors too, not only the pictures.
    EXPECT_GT(errors, 0);
}

TEST(ReferenceOutputs, MatchOnTheProgramsPool) {
    if (std::getenv("PINDLE_REFERENCE_WRITE") != nullptr) {
        const std::vector<Input> pictures = inputs();
        const Input sample{"sample", samplePicture()};
        std::map<std::string, std::string> table;
        for (const Case& c : cases(pictures, sample)) {
            bool fromOtherThread = false;
            ASSERT_TRUE(table.emplace(c.key, outcomeText(run(c, fromOtherThread))).second)
                << "two cases named " << c.key;
        }
        writeTable(PINDLE_REFERENCE_EXPECTED, table);
        GTEST_SKIP() << "wrote " << table.size() << " outputs to " << PINDLE_REFERENCE_EXPECTED;
    }
    compareWithStoredOutputs("the program's pool");
}

TEST(ReferenceOutputs, MatchOnOneThread) {
    WorkerPool pool(1);
    ScopedPool use(pool);
    compareWithStoredOutputs("one thread");
}

TEST(ReferenceOutputs, MatchOnMoreThreadsThanCores) {
    WorkerPool pool(5);
    ScopedPool use(pool);
    compareWithStoredOutputs("five threads");
}

}  // namespace
}  // namespace pindle::reference
