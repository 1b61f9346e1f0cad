/*
 * Trims, validates, repairs, counts and cuts UTF-8 text held in byte strings. decode is the strict
 * base: it accepts only well-formed sequences and otherwise tells how many bytes to skip.
 * valid_prefix builds on it with a fast path for ASCII, and the validity check and both lossy
 * conversions build on valid_prefix. char_count and take_chars do not validate; they only tell
 * continuation bytes from the others.
 */
#include "core/text.h"

#include <cstdint>
#include <cstring>

namespace zemlo::text {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Decodes one well-formed sequence at s[i]; returns its length or 0 when ill-formed
// (then `bad` is the length of the maximal invalid subpart, at least 1).
size_t decode(std::string_view s, size_t i, char32_t& out, size_t& bad) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
    const size_t left = s.size() - i;
    const uint8_t c0 = b(0);
    bad = 1;
    if (c0 < 0x80) {
        out = c0;
        return 1;
    }
    size_t len = 0;
    // lo and hi bound the second byte only. The narrower limits refuse overlong forms (after E0
    // and F0), surrogates (after ED) and values above U+10FFFF (after F4).
    uint8_t lo = 0x80, hi = 0xBF;
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        len = 2;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        len = 3;
        if (c0 == 0xE0) lo = 0xA0;
        if (c0 == 0xED) hi = 0x9F;
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        len = 4;
        if (c0 == 0xF0) lo = 0x90;
        if (c0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The mask keeps the payload bits of the lead byte. E4 BD A0 gives 4, then 0x13D, then U+4F60.
    char32_t cp = c0 & (0xFF >> (len + 1));
    for (size_t k = 1; k < len; ++k) {
        if (k >= left) {
            bad = k;
            return 0;
        }
        const uint8_t ck = b(k);
        const uint8_t l = (k == 1) ? lo : 0x80;
        const uint8_t h = (k == 1) ? hi : 0xBF;
        if (ck < l || ck > h) {
            // The byte that broke the sequence is not part of the bad length, so it is decoded
            // afresh: in E4 BD 41 the bad part is 2 bytes and the 'A' survives.
            bad = k;
            return 0;
        }
        cp = (cp << 6) | (ck & 0x3F);
    }
    out = cp;
    return len;
}

// The length of the longest valid prefix of `s`. Runs of ASCII are skipped eight bytes at a time,
// since replies and arguments are mostly ASCII.
size_t valid_prefix(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        while (i + 8 <= s.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, s.data() + i, 8);
            // A set top bit in one of the eight bytes means non-ASCII; the code below then goes on
            // byte by byte up to that character.
            if ((word & 0x8080808080808080ULL) != 0) break;
            i += 8;
        }
        if (i >= s.size()) break;
        if (static_cast<uint8_t>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t c = 0;
        size_t bad = 0;
        const size_t n = decode(s, i, c, bad);
        if (n == 0) return i;
        i += n;
    }
    return s.size();
}

// Appends s[from..] to `out`, each maximal invalid subpart replaced by U+FFFD.
void append_lossy(std::string& out, std::string_view s, size_t from) {
    // Each round copies a valid run, which may be empty, then replaces one bad part. bad is at
    // least 1, so the loop moves on.
    size_t i = from;
    while (i < s.size()) {
        const size_t run = valid_prefix(s.substr(i));
        out.append(s.substr(i, run));
        i += run;
        if (i >= s.size()) break;
        char32_t c = 0;
        size_t bad = 0;
        (void)decode(s, i, c, bad);
        out += "\xEF\xBF\xBD";
        i += bad;
    }
}

}  // namespace

std::string_view trim_start(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        char32_t c = 0;
        size_t bad = 0;
        const size_t n = decode(s, i, c, bad);
        if (n == 0 || !is_white_space(c)) break;
        i += n;
    }
    return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
    size_t end = s.size();
    while (end > 0) {
        size_t start = end - 1;
        // Steps back over continuation bytes to a possible lead byte, at most 4 bytes from the
        // end, the longest UTF-8 sequence.
        while (start > 0 && (static_cast<uint8_t>(s[start]) & 0xC0) == 0x80 && end - start < 4)
            --start;
        char32_t c = 0;
        size_t bad = 0;
        const size_t n = decode(s, start, c, bad);
        // The decoded character must end exactly at `end`. Ill-formed bytes give 0 and stop the
        // trimming. For a trailing E3 80 80 (U+3000) start moves back two bytes, n is 3 and all
        // three go.
        if (n != end - start || !is_white_space(c)) break;
        end = start;
    }
    return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
    return trim_end(trim_start(s));
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    // Bytes of multi-byte characters lie outside 'A' to 'Z', so UTF-8 text stays intact.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_valid_utf8(std::string_view s) {
    return valid_prefix(s) == s.size();
}

std::string lossy_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    append_lossy(out, s, 0);
    return out;
}

std::string take_lossy_utf8(std::string&& s) {
    const size_t valid = valid_prefix(s);
    if (valid == s.size()) return std::move(s);
    std::string out;
    out.reserve(s.size() + 8);
    // The prefix already found valid is copied without a second scan, and the repair starts at the
    // first bad byte.
    out.append(s, 0, valid);
    append_lossy(out, s, valid);
    return out;
}

size_t char_count(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string_view take_chars(std::string_view s, size_t n) {
    size_t i = 0;
    while (i < s.size() && n > 0) {
        // Takes one lead byte and then its continuation bytes, so a character is never split: 2
        // characters of "a你b" are 1 + 3 = 4 bytes. When n exceeds the count, the whole text is
        // returned.
        ++i;
        while (i < s.size() && (static_cast<uint8_t>(s[i]) & 0xC0) == 0x80) ++i;
        --n;
    }
    return s.substr(0, i);
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace zemlo::text
