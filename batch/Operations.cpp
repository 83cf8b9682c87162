#include "batch/Operations.h"

#include <charconv>
#include <functional>
#include <map>

#include "filters/Sobel.h"
#include "filters/Threshold.h"
#include "files/Zoom.h"
#include "warp/Bulge.h"
#include "warp/Horizontal.h"
#include "warp/Pinch.h"
#include "warp/Smear.h"
#include "warp/Twirl.h"
#include "warp/Vertical.h"
#include "warp/Wave.h"

namespace pindle::batch {

namespace {

std::vector<int> parseIntegers(const std::string& op, const std::string& text, std::size_t count) {
    std::vector<int> values;
    std::size_t pos = 0;
    while (pos <= text.size() && !text.empty()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        int value = 0;
        const char* first = text.data() + pos;
        const char* last = text.data() + comma;
        auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || ptr != last || first == last)
            throw UsageError("bad number '" + std::string(first, last) + "' in '" + op + "'");
        values.push_back(value);
        pos = comma + 1;
        if (comma == text.size()) break;
    }
    if (values.size() != count)
        throw UsageError("'" + op + "' needs " + std::to_string(count) + " numbers");
    return values;
}

using Runner = std::function<void(Picture&, const std::vector<int>&)>;

struct Registered {
    OperationInfo info;
    std::size_t argumentCount;
    Runner run;
};

template <typename Effect>
Runner warpRunner(Effect effect) {
    return [effect](Picture& picture, const std::vector<int>& a) {
        NoProgress progress;
        effect(picture, a[0], a[1], a[2], a[3], progress).commitInto(picture);
    };
}

const std::vector<Registered>& registry() {
    static const std::vector<Registered> all = {
        {{"bulge", "CX,CY,R,H", "spherical bulge around (CX,CY), radius R, height H"},
         4,
         warpRunner(Sphericalpengzhang)},
        {{"pinch", "CX,CY,R,H", "spherical pinch around (CX,CY), radius R, depth H"},
         4,
         warpRunner(Sphericalshousuo)},
        {{"twirlright", "CX,CY,R,H", "clockwise twirl around (CX,CY), radius R, depth H"},
         4,
         warpRunner(Sphericalyouxuan)},
        {{"twirlleft", "CX,CY,R,H", "counter-clockwise twirl around (CX,CY), radius R, depth H"},
         4,
         warpRunner(Sphericalzuoxuan)},
        {{"vexpand", "A,B,R,D", "vertical expand around (A,B), radius R, depth D"},
         4,
         warpRunner(Verticalpengzhang)},
        {{"vshrink", "A,B,R,D", "vertical shrink around (A,B), radius R, depth D"},
         4,
         warpRunner(Verticalshousuo)},
        {{"hexpand", "A,B,R,D", "horizontal expand around (A,B), radius R, depth D"},
         4,
         warpRunner(Horizontalpengzhang)},
        {{"hshrink", "A,B,R,D", "horizontal shrink around (A,B), radius R, depth D"},
         4,
         warpRunner(Horizontalshousuo)},
        {{"smear", "CX,CY,QX,QY,R", "smear from (CX,CY) to (QX,QY), radius R"},
         5,
         [](Picture& picture, const std::vector<int>& a) {
             NoProgress progress;
             tumopic(picture, a[0], a[1], a[2], a[3], a[4], progress)
                 .destination.commitInto(picture);
         }},
        {{"wave", "XSCALE,YSCALE,AMPLITUDE", "wave over the whole picture (the button: 2,6,2)"},
         3,
         [](Picture& picture, const std::vector<int>& a) {
             NoProgress progress;
             if (auto wave = WaveWrap(picture, a[0], a[1], a[2], progress))
                 wave->commitInto(picture);
         }},
        {{"sketch", "", "the picture becomes its sketch source (inverted one-sided Sobel edges)"},
         0,
         [](Picture& picture, const std::vector<int>&) { picture = picsobel(picture); }},
        {{"threshold", "T",
          "black and white: white where the grey exceeds T (the picture taken "
          "as the sketch source)"},
         1,
         [](Picture& picture, const std::vector<int>& a) {
             picture = twovalue(SketchSource(picture), a[0]);
         }},
        {{"zoomout", "", "the picture resampled to 0.8 times its size (the zoom-out button)"},
         0,
         [](Picture& picture, const std::vector<int>&) {
             picture = zoompic(picture, kZoomOutFactor, kZoomOutFactor);
         }},
        {{"zoomin", "", "the picture resampled to 1.25 times its size (the zoom-in button)"},
         0,
         [](Picture& picture, const std::vector<int>&) {
             picture = zoompic(picture, kZoomInFactor, kZoomInFactor);
         }},
    };
    return all;
}

}  // namespace

const std::vector<OperationInfo>& operations() {
    static const std::vector<OperationInfo> infos = [] {
        std::vector<OperationInfo> v;
        for (const Registered& r : registry()) v.push_back(r.info);
        return v;
    }();
    return infos;
}

void applyOperation(const std::string& op, Picture& picture) {
    const std::size_t colon = op.find(':');
    const std::string name = op.substr(0, colon);
    const std::string args = colon == std::string::npos ? std::string() : op.substr(colon + 1);
    for (const Registered& r : registry()) {
        if (name != r.info.name) continue;
        if (r.argumentCount == 0 && colon != std::string::npos)
            throw UsageError("'" + name + "' takes no arguments");
        r.run(picture,
              r.argumentCount == 0 ? std::vector<int>{} : parseIntegers(op, args, r.argumentCount));
        return;
    }
    throw UsageError("unknown operation '" + name + "'");
}

}  // namespace pindle::batch
