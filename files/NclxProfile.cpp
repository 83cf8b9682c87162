/*
 * Builds an ICC profile with lcms2 from NCLX colours: xy chromaticities for white and the three
 * primaries, plus a transfer code. It returns nothing when sRGB already describes the colours or
 * the values cannot form a profile. transferCurve maps the code to one tone curve, which is shared
 * by all three channels. The profile is saved to memory in two calls, first for its size and then
 * for its bytes. The unique_ptr deleters free the curve and the profile on every return.
 */
#include "files/NclxProfile.h"

#include <lcms2.h>

#include <memory>

namespace pindle::files {

namespace {

constexpr int kBt709 = 1;
constexpr int kUnspecified = 2;

struct ProfileClose {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
struct CurveFree {
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};

// The transfer curve, or nothing for curves a profile cannot hold.
cmsToneCurve* transferCurve(int transfer) {
    switch (transfer) {
        case 1:     // BT.709
        case 2:     // unspecified: taken as sRGB, as viewers do
        case 6:     // BT.601
        case 13:    // sRGB
        case 14:    // BT.2020 10-bit
        case 15: {  // BT.2020 12-bit
            // sRGB: (a x + b)^g above c x, d below.
            const double srgb[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
            return cmsBuildParametricToneCurve(nullptr, 4, srgb);
        }
        case 4:
            return cmsBuildGamma(nullptr, 2.2);
        case 5:
            return cmsBuildGamma(nullptr, 2.8);
        case 8:
            return cmsBuildGamma(nullptr, 1.0);
        default:
            return nullptr;
    }
}

bool srgbLike(int transfer) {
    return transfer == 1 || transfer == 2 || transfer == 6 || transfer == 13 || transfer == 14 ||
           transfer == 15;
}

}  // namespace

std::vector<std::uint8_t> nclxProfile(const NclxColours& c) {
    // BT.709 or unspecified primaries with an sRGB-like curve need no profile, so the result is
    // empty.
    if ((c.primaries == kBt709 || c.primaries == kUnspecified) && srgbLike(c.transfer)) return {};
    // Turning xyY into XYZ divides by y, so a y of zero or below is refused.
    if (c.whiteY <= 0 || c.redY <= 0 || c.greenY <= 0 || c.blueY <= 0) return {};
    std::unique_ptr<cmsToneCurve, CurveFree> curve(transferCurve(c.transfer));
    if (!curve) return {};
    const cmsCIExyY white{c.whiteX, c.whiteY, 1.0};
    const cmsCIExyYTRIPLE primaries{
        {c.redX, c.redY, 1.0}, {c.greenX, c.greenY, 1.0}, {c.blueX, c.blueY, 1.0}};
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    std::unique_ptr<void, ProfileClose> profile(cmsCreateRGBProfile(&white, &primaries, curves));
    if (!profile) return {};
    cmsUInt32Number size = 0;
    // With a null buffer, lcms2 only reports the size the profile needs.
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return {};
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return {};
    // The second call sets size to the bytes it wrote, so the vector is trimmed to that.
    bytes.resize(size);
    return bytes;
}

}  // namespace pindle::files
