/*
 * Reads the face operation's KEY=N text into sliders and writes the faces a picture holds as JSON.
 * parseFaceOperation checks the keys against the effect table's face arguments and applies a
 * preset before the other keys. keyedArguments flattens those sliders into the six numbers the
 * table's face effect takes, which is how parseOperation reads a keyed effect. facesJsonOfFile
 * reads one picture and runs a detector shared by the whole program.
 */
#include "batch/FaceOperations.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "batch/BatchFiles.h"
#include "batch/Operations.h"
#include "faces/FacePresets.h"
#include "faces/ModelFolder.h"

namespace pindle::batch {

namespace {

constexpr const char* kFaceName = "face";

// Built on the first call and kept for the rest of the program, so the networks are read once
// however many files are asked about.
faces::Detector& runDetector() {
    static faces::Detector detector{faces::modelFolderOfThisProgram()};
    return detector;
}

// Numbers with a fixed count of decimals and a point whatever the locale.
void appendNumber(std::string& out, double value, int decimals) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

void appendPoint(std::string& out, const char* name, faces::Point p) {
    out += ",\"";
    out += name;
    out += "\":[";
    appendNumber(out, p.x, 2);
    out += ',';
    appendNumber(out, p.y, 2);
    out += ']';
}

}  // namespace

bool isFaceOperation(const std::string& op) {
    // A prefix test: "face" and "face:eyes=10" match, while "faces" or "facelift:1" do not.
    return op == kFaceName || op.rfind(std::string(kFaceName) + ":", 0) == 0;
}

faces::FaceSliders parseFaceOperation(const std::string& op) {
    const std::size_t colon = op.find(':');
    // "face" alone and "face:" have no values and are refused here.
    if (!isFaceOperation(op) || colon == std::string::npos || colon + 1 == op.size())
        throw UsageError("'" + op +
                         "' needs values, e.g. face:eyes=60 (keys eyes, nose, mouth, chin, "
                         "width, forehead, preset)");
    faces::FaceSliders sliders;
    struct Key {
        const char* name;
        int faces::FaceSliders::*slider;
        bool seen;
    };
    // The keys are the face effect's arguments, in the order of the sliders' members.
    const std::vector<EffectArgument>& arguments = findEffect(kFaceName)->arguments;
    // These members must line up, one for one, with the table's six face arguments. The check
    // below turns any difference in count into a logic_error instead of a wrong mapping.
    int faces::FaceSliders::*const members[] = {
        &faces::FaceSliders::eyes, &faces::FaceSliders::nose,  &faces::FaceSliders::mouth,
        &faces::FaceSliders::chin, &faces::FaceSliders::width, &faces::FaceSliders::forehead};
    if (arguments.size() != std::size(members))
        throw std::logic_error("the face effect's arguments are not the face sliders");
    Key keys[std::size(members)];
    for (std::size_t i = 0; i < std::size(members); ++i)
        keys[i] = {arguments[i].name, members[i], false};
    const std::string text = op.substr(colon + 1);
    // A preset first, wherever it is written, so that the other keys adjust it.
    std::vector<std::pair<std::string, std::string>> pairs;
    // The loop runs until pos passes the end, so a trailing comma yields an empty last item. For
    // example, "eyes=60," gives "eyes=60" and "", and the empty item fails the KEY=N test. An
    // empty value such as "eyes=" passes here and is refused when its number is read.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(pos, comma - pos);
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos || equals == 0)
            throw UsageError("bad item '" + item + "' in '" + op + "': KEY=N expected");
        pairs.emplace_back(item.substr(0, equals), item.substr(equals + 1));
        pos = comma + 1;
    }
    bool presetSeen = false;
    // The preset is looked for in a separate pass, so "eyes=20,preset=P" and "preset=P,eyes=20"
    // both give P's sliders with eyes set to 20.
    for (const auto& [key, value] : pairs) {
        if (key != "preset") continue;
        if (presetSeen) throw UsageError("preset given twice in '" + op + "'");
        presetSeen = true;
        const auto& presets = faces::facePresets();
        const auto it = std::find_if(presets.begin(), presets.end(),
                                     [&](const faces::FacePreset& p) { return value == p.id; });
        if (it == presets.end()) {
            std::string known;
            for (const faces::FacePreset& p : presets) known += std::string(" ") + p.id;
            throw UsageError("unknown preset '" + value + "' in '" + op + "' (known:" + known +
                             ")");
        }
        // A preset replaces all six sliders; the keys that follow change only the ones they name.
        sliders = it->sliders;
    }
    for (const auto& [key, value] : pairs) {
        if (key == "preset") continue;
        Key* k = std::find_if(std::begin(keys), std::end(keys),
                              [&](const Key& candidate) { return key == candidate.name; });
        if (k == std::end(keys))
            throw UsageError("unknown key '" + key + "' in '" + op +
                             "' (keys: eyes, nose, mouth, chin, width, forehead, preset)");
        if (k->seen) throw UsageError("'" + key + "' given twice in '" + op + "'");
        k->seen = true;
        int number = 0;
        const char* first = value.data();
        const char* last = value.data() + value.size();
        // The whole value must be a number: "60x", "" and "+5" fail, because from_chars takes a
        // leading minus but no plus. The bounds are the slider constants.
        const auto [ptr, ec] = std::from_chars(first, last, number);
        if (ec != std::errc() || ptr != last || first == last || number < faces::kSliderMinimum ||
            number > faces::kSliderMaximum)
            throw UsageError("bad value '" + value + "' for " + key + " in '" + op +
                             "': a whole number from -100 to 100 expected");
        sliders.*(k->slider) = number;
    }
    return sliders;
}

std::vector<int> keyedArguments(const Effect& effect, const std::string& op) {
    if (std::string(effect.name) != kFaceName)
        throw UsageError("'" + std::string(effect.name) + "' takes no KEY=N arguments");
    const faces::FaceSliders s = parseFaceOperation(op);
    // This is the same order slidersOf in FaceFollowing reads the arguments back in.
    return {s.eyes, s.nose, s.mouth, s.chin, s.width, s.forehead};
}

// The numbers are written with fixed decimals, two for coordinates and four for the score. An
// empty list gives {"faces":[]}.
std::string facesJson(const std::vector<faces::Face>& found) {
    std::string out = "{\"faces\":[";
    for (std::size_t i = 0; i < found.size(); ++i) {
        const faces::Face& f = found[i];
        if (i) out += ',';
        out += "{\"box\":[";
        appendNumber(out, f.x, 2);
        out += ',';
        appendNumber(out, f.y, 2);
        out += ',';
        appendNumber(out, f.width, 2);
        out += ',';
        appendNumber(out, f.height, 2);
        out += "],\"score\":";
        appendNumber(out, f.score, 4);
        out += ",\"roll\":";
        appendNumber(out, f.roll, 2);
        appendPoint(out, "right_eye", f.point(faces::kRightEye));
        appendPoint(out, "left_eye", f.point(faces::kLeftEye));
        appendPoint(out, "nose", f.point(faces::kNose));
        appendPoint(out, "mouth", f.point(faces::kMouth));
        appendPoint(out, "right_ear", f.point(faces::kRightEar));
        appendPoint(out, "left_ear", f.point(faces::kLeftEar));
        out += '}';
    }
    out += "]}";
    return out;
}

std::string facesJsonOfFile(const std::string& path) {
    // Reading the file can throw, and the detector is only built or used after the read succeeds.
    const Picture picture = readPictureFile(path);
    return facesJson(runDetector().detect(picture));
}

}  // namespace pindle::batch
