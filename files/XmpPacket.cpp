/*
 * Copies an XMP packet byte for byte, except that the digit run of each tiff:Orientation value
 * becomes a single '1'. Each occurrence of the name counts only if it is followed by an equals
 * sign and an opening quote, or by '>', then spaces, then digits; other occurrences are left as
 * they are.
 */
#include "files/XmpPacket.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace pindle::files {

std::vector<std::uint8_t> xmpForSaving(const std::vector<std::uint8_t>& xmp) {
    constexpr std::string_view kName = "tiff:Orientation";
    std::vector<std::uint8_t> out;
    out.reserve(xmp.size());
    // The end of the part of xmp already copied to out; each replaced value moves it past its
    // digits.
    std::size_t copied = 0;
    auto space = [&](std::size_t i) { return i < xmp.size() && std::isspace(xmp[i]); };
    auto digit = [&](std::size_t i) { return i < xmp.size() && std::isdigit(xmp[i]); };
    auto found = xmp.begin();
    while ((found = std::search(found, xmp.end(), kName.begin(), kName.end())) != xmp.end()) {
        std::size_t i = static_cast<std::size_t>(found - xmp.begin()) + kName.size();
        found += static_cast<std::ptrdiff_t>(kName.size());
        // orientation="6" (or '6'), or >6< of the element.
        while (space(i)) ++i;
        if (i < xmp.size() && xmp[i] == '=') {
            ++i;
            while (space(i)) ++i;
            if (i >= xmp.size() || (xmp[i] != '"' && xmp[i] != '\'')) continue;
            ++i;
        } else if (i < xmp.size() && xmp[i] == '>') {
            ++i;
            while (space(i)) ++i;
        } else {
            continue;
        }
        if (!digit(i)) continue;
        std::size_t end = i;
        while (digit(end)) ++end;
        out.insert(out.end(), xmp.begin() + static_cast<std::ptrdiff_t>(copied),
                   xmp.begin() + static_cast<std::ptrdiff_t>(i));
        // The whole digit run becomes one '1': for ="12" the bytes up to the 1 are copied, then
        // '1', and copying resumes at the closing quote.
        out.push_back('1');
        copied = end;
    }
    // The tail after the last replaced value, or the whole packet when nothing matched.
    out.insert(out.end(), xmp.begin() + static_cast<std::ptrdiff_t>(copied), xmp.end());
    return out;
}

}  // namespace pindle::files
