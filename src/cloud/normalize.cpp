/*
 * Cleans up text arguments and lower-cases them beyond ASCII. unicode_lower decodes UTF-8 into
 * code points, maps them one at a time and encodes the result again; it works on the decoded list
 * because a capital sigma can only be mapped by looking at its neighbours. edition_of builds on it
 * to accept just two words. The case tables come from one shared locale, and without it only ASCII
 * letters change.
 */
#include "cloud/normalize.h"

#include <clocale>
#include <cwctype>

#include <vector>

#include "core/text.h"

namespace zemlo::cloud {
namespace {

// Decodes valid UTF-8 (arguments come from parsed JSON, so they are valid).
std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c0 = static_cast<unsigned char>(s[i]);
        const std::size_t len = c0 < 0x80 ? 1 : c0 < 0xE0 ? 2 : c0 < 0xF0 ? 3 : 4;
        // The mask strips the length bits from the lead byte. For U+03A3, bytes CE A3: len is 2,
        // 0xCE & 0x1F is 0x0E, and (0x0E << 6) | 0x23 gives 0x3A3.
        char32_t cp = len == 1 ? c0 : c0 & (0xFF >> (len + 1));
        for (std::size_t k = 1; k < len && i + k < s.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// glibc's built-in C.UTF-8 carries the Unicode case tables; the _l calls are thread-safe.
locale_t utf8_locale() {
    // Created once on first use and kept for the life of the process. If creation fails the handle
    // is null, which callers must test before using the _l functions.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return loc;
}

char32_t lower_one(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    const locale_t loc = utf8_locale();
    if (loc == locale_t{}) return cp;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc));
}

bool is_cased(char32_t cp) {
    const locale_t loc = utf8_locale();
    if (loc == locale_t{}) return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    const auto w = static_cast<wint_t>(cp);
    return towlower_l(w, loc) != w || towupper_l(w, loc) != w;
}

// The common case-ignorable characters: apostrophes, the middle dot and combining marks.
bool is_case_ignorable(char32_t cp) {
    return cp == 0x27 || cp == 0xB7 || cp == 0x2019 || (cp >= 0x300 && cp <= 0x36F);
}

// A capital sigma that ends a word: a cased letter before it, none after it.
bool is_final_sigma(const std::vector<char32_t>& cps, std::size_t at) {
    bool before = false;
    for (std::size_t i = at; i-- > 0;) {
        if (is_case_ignorable(cps[i])) continue;
        before = is_cased(cps[i]);
        break;
    }
    if (!before) return false;
    for (std::size_t i = at + 1; i < cps.size(); ++i) {
        if (is_case_ignorable(cps[i])) continue;
        return !is_cased(cps[i]);
    }
    return true;
}

}  // namespace

std::optional<std::string> trimmed_nonblank(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string_view t = text::trim(*value);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

std::string unicode_lower(std::string_view text) {
    const std::vector<char32_t> cps = code_points(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t cp = cps[i];
        // This letter becomes two code points, i and a combining dot above, which lower_one cannot
        // return.
        if (cp == 0x130) {
            out += "i\xCC\x87";
        } else if (cp == 0x3A3 && is_final_sigma(cps, i)) {
            text::append_utf8(out, 0x3C2);
        } else {
            text::append_utf8(out, lower_one(cp));
        }
    }
    return out;
}

std::optional<std::string> edition_of(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    // Trimming and lower-casing come before the comparison, so " Morning " yields "morning".
    std::string edition = unicode_lower(text::trim(*value));
    if (edition != "morning" && edition != "evening") return std::nullopt;
    return edition;
}

}  // namespace zemlo::cloud
