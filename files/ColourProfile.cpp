#include "files/ColourProfile.h"

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>

#include "picture/WorkerPool.h"

namespace pindle::files {

namespace {

// A few recent conversions: a batch of photos mostly shares one profile, and opening one is
// far dearer than converting a small picture.
constexpr std::size_t kCachedConversions = 4;

}  // namespace

struct SrgbConversion::State {
    std::shared_ptr<void> transform;  // null for a profile found unusable
    std::once_flag identityFound;
    std::atomic<bool> identityKnown{false};
    bool identity = false;
};

namespace {

struct CachedConversion {
    std::vector<std::uint8_t> profile;
    SampleKind kind;
    std::shared_ptr<SrgbConversion::State> state;
};

std::mutex& cacheMutex() {
    static std::mutex mutex;
    return mutex;
}

// The sRGB profile that every conversion ends in; made once, used under cacheMutex().
cmsHPROFILE srgbOutput() {
    static const cmsHPROFILE profile = cmsCreate_sRGBProfile();
    return profile;
}

bool usableClass(cmsProfileClassSignature c) {
    return c == cmsSigInputClass || c == cmsSigDisplayClass || c == cmsSigOutputClass ||
           c == cmsSigColorSpaceClass;
}

std::shared_ptr<void> makeTransform(const std::vector<std::uint8_t>& bytes, SampleKind kind) {
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return nullptr;
    const cmsHPROFILE input =
        cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    if (!input) return nullptr;
    cmsColorSpaceSignature space = cmsSigRgbData;
    cmsUInt32Number format = TYPE_RGB_8;
    if (kind == SampleKind::Grey) {
        space = cmsSigGrayData;
        format = TYPE_GRAY_8;
    } else if (kind == SampleKind::Cmyk || kind == SampleKind::UninvertedCmyk) {
        space = cmsSigCmykData;
        format = kind == SampleKind::Cmyk ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
    }
    cmsHTRANSFORM transform = nullptr;
    if (cmsGetColorSpace(input) == space && usableClass(cmsGetDeviceClass(input))) {
        const cmsHPROFILE output = srgbOutput();
        if (output)
            // No cache of the last colour inside the transform: it would make convert()
            // unsafe on several threads at once.
            transform = cmsCreateTransform(input, format, output, TYPE_RGB_8, INTENT_PERCEPTUAL,
                                           cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
    }
    cmsCloseProfile(input);
    if (!transform) return nullptr;
    return std::shared_ptr<void>(transform, [](void* t) { cmsDeleteTransform(t); });
}

// Whether the transform gives every colour back unchanged, as for an sRGB profile like the
// one a saved file carries: then converting would change nothing, and is skipped. Every one
// of the 2^24 colours is tried (some 50 ms, once per profile), a coarse lattice first so that
// a profile of other colours is found out at once.
bool isIdentity(void* transform, SampleKind kind) {
    if (kind != SampleKind::Rgb && kind != SampleKind::Grey) return false;
    std::vector<std::uint8_t> in(256 * 3), out(256 * 3);
    if (kind == SampleKind::Grey) {
        for (int v = 0; v < 256; ++v)
            in[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
        cmsDoTransform(transform, in.data(), out.data(), 256);
        for (std::size_t v = 0; v < 256; ++v)
            if (out[v * 3] != v || out[v * 3 + 1] != v || out[v * 3 + 2] != v) return false;
        return true;
    }
    for (int step : {17, 1})
        for (int r = 0; r < 256; r += step)
            for (int g = 0; g < 256; g += step) {
                for (int b = 0; b < 256; ++b) {
                    in[static_cast<std::size_t>(b) * 3] = static_cast<std::uint8_t>(r);
                    in[static_cast<std::size_t>(b) * 3 + 1] = static_cast<std::uint8_t>(g);
                    in[static_cast<std::size_t>(b) * 3 + 2] = static_cast<std::uint8_t>(b);
                }
                cmsDoTransform(transform, in.data(), out.data(), 256);
                if (in != out) return false;
            }
    return true;
}

}  // namespace

SrgbConversion::SrgbConversion(const std::vector<std::uint8_t>& profile, SampleKind kind)
    : sampleBytes_(kind == SampleKind::Rgb    ? 3
                   : kind == SampleKind::Grey ? 1
                                              : 4),
      kind_(kind) {
    const std::lock_guard<std::mutex> lock(cacheMutex());
    static std::list<CachedConversion> cache;
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->kind == kind && it->profile == profile) {
            cache.splice(cache.begin(), cache, it);
            state_ = it->state;
            return;
        }
    state_ = std::make_shared<State>();
    state_->transform = makeTransform(profile, kind);
    cache.push_front({profile, kind, state_});
    if (cache.size() > kCachedConversions) cache.pop_back();
}

SrgbConversion::operator bool() const {
    return state_ && state_->transform;
}

bool SrgbConversion::identityKnown() const {
    return *this && state_->identityKnown;
}

bool SrgbConversion::identity() const {
    if (!*this) return false;
    std::call_once(state_->identityFound, [&] {
        state_->identity = isIdentity(state_->transform.get(), kind_);
        state_->identityKnown = true;
    });
    return state_->identity;
}

void SrgbConversion::convert(const std::uint8_t* in, std::uint8_t* rgbOut,
                             std::size_t count) const {
    // LittleCMS counts pixels in 32 bits.
    constexpr std::size_t kStep = std::size_t{1} << 30;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kStep, count - done);
        cmsDoTransform(state_->transform.get(), in + done * sampleBytes_, rgbOut + done * 3,
                       static_cast<cmsUInt32Number>(n));
        done += n;
    }
}

bool convertToSrgb(Picture& picture, const std::vector<std::uint8_t>& profile, bool grey) {
    const SrgbConversion conversion(profile, grey ? SampleKind::Grey : SampleKind::Rgb);
    if (!conversion || picture.isEmpty()) return static_cast<bool>(conversion);
    // Finding out whether the conversion changes anything costs as much as converting 2^24
    // pixels; a smaller picture is converted, to the same result, unless it is known.
    constexpr std::int64_t kIdentityCheckPixels = std::int64_t{1} << 24;
    const std::int64_t pixels = std::int64_t{picture.width()} * picture.height();
    if ((pixels >= kIdentityCheckPixels || conversion.identityKnown()) && conversion.identity())
        return true;
    const TileGrid& grid = picture.grid();
    // Tiles of different tile rows may be written on different threads.
    WorkerPool::current().run(grid.down(), [&](std::int64_t item) {
        const int ty = static_cast<int>(item);
        std::vector<std::uint8_t> greys;
        for (int tx = 0; tx < grid.across(); ++tx) {
            std::uint8_t* pixels = picture.writableTilePixels(tx, ty);
            const std::size_t count = grid.tilePixels(tx, ty);
            if (!grey) {
                conversion.convert(pixels, pixels, count);
                continue;
            }
            greys.resize(count);
            for (std::size_t i = 0; i < count; ++i) greys[i] = pixels[i * 3 + 1];
            conversion.convert(greys.data(), pixels, count);
        }
    });
    return true;
}

const std::vector<std::uint8_t>& srgbProfileBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out;
        const cmsHPROFILE profile = cmsCreate_sRGBProfile();
        cmsUInt32Number size = 0;
        if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
            out.resize(size);
            if (!cmsSaveProfileToMem(profile, out.data(), &size)) out.clear();
        }
        if (profile) cmsCloseProfile(profile);
        // LittleCMS stamps a new profile with the time it was made. Saved files carry this
        // profile, and the same picture must give the same bytes every time: the header's
        // creation date (six big-endian 16-bit numbers at byte 24) is made a fixed one,
        // 2000-01-01 00:00:00. The header has no checksum (its profile ID stays zero).
        constexpr std::size_t kDateAt = 24;
        const std::uint16_t date[6] = {2000, 1, 1, 0, 0, 0};
        if (out.size() >= 128)
            for (std::size_t i = 0; i < 6; ++i) {
                out[kDateAt + 2 * i] = static_cast<std::uint8_t>(date[i] >> 8);
                out[kDateAt + 2 * i + 1] = static_cast<std::uint8_t>(date[i] & 0xFF);
            }
        return out;
    }();
    return bytes;
}

}  // namespace pindle::files
