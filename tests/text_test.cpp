#include "core/text.h"

#include <string>

#include <gtest/gtest.h>

namespace zemlo {
namespace {

// Each maximal invalid subpart becomes one U+FFFD, wherever it falls against the eight-byte runs
// of ASCII the check skips; both forms of the conversion agree.
TEST(LossyUtf8, ReplacesEachMaximalInvalidSubpart) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"plain ascii text, longer than eight", "plain ascii text, longer than eight"},
        {"专注模式 ok", "专注模式 ok"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"abcdefgh\xFFijklmnop", "abcdefgh" + r + "ijklmnop"},
        {"abcdefg\xC3", "abcdefg" + r},
        {"\xE6\x97", r},
        {"\xE6\x97x", r + "x"},
        {"\xED\xA0\x80", r + r + r},  // a surrogate
        {"\xC0\xAF", r + r},          // an overlong form
        {"\xF4\x90\x80\x80", r + r + r + r},
        {"x\xFF\xFEy 12345678 \xE6\x97\xA5", "x" + r + r + "y 12345678 \xE6\x97\xA5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::lossy_utf8(c.in), c.out) << c.in;
        EXPECT_EQ(text::take_lossy_utf8(std::string(c.in)), c.out) << c.in;
        EXPECT_EQ(text::is_valid_utf8(c.in), c.in == c.out) << c.in;
    }
}

}  // namespace
}  // namespace zemlo
