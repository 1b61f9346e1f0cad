// Request signing, checked against values computed outside the program (Node's crypto module).

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "asr/tc3.h"

namespace zemlo {
namespace {

// Two lower-case digits for each byte, so 32 bytes make 64 characters; without the 02 width a byte
// of 5 would come out as "5" and shift the rest.
std::string hex(const std::array<std::uint8_t, 32>& bytes) {
    std::string out;
    for (auto b : bytes) out += fmt::format("{:02x}", b);
    return out;
}

TEST(VoiceSigning, HashesAndMacsMatchTheStandards) {
    EXPECT_EQ(asr::sha256_hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(asr::sha256_hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A key longer than the 64-byte block is hashed first; an empty key is a key too.
    EXPECT_EQ(hex(asr::hmac_sha256(std::string(100, 'k'), "msg")),
              "bd56a1782c2830e8abc6ed866a57a1230661e650b84c62f7ee3accc5fa5af491");
    EXPECT_EQ(hex(asr::hmac_sha256("", "msg")),
              "5f576a8d68fe4fb7eb823227246353c0870c3b0e878997341db1226b4bd88d61");
    EXPECT_EQ(asr::base64_encode(""), "");
    // Three bytes fill four characters exactly. In the next row five bytes leave a group of two,
    // which takes three characters and one "=" of padding.
    EXPECT_EQ(asr::base64_encode("RIF"), "UklG");
    EXPECT_EQ(asr::base64_encode("RIFFx"), "UklGRng=");
}

TEST(VoiceSigning, AuthorizationMatchesIndependentVectors) {
    // Only the signature is stored for each case; the text around it is put together in the loop
    // from the id and the date.
    struct Case {
        std::string id, key;
        std::int64_t ts;
        std::string payload, host, signature;
    };
    const std::string kId = "AKIDEXAMPLEID123";
    const std::string kKey = "exampleSecretKey456";
    // The rows at 86399 and 86400 differ by one second, yet that second crosses midnight UTC, so
    // the date in the credential moves from 1970-01-01 to 1970-01-02 and the signature changes
    // with it. The row at -1 belongs to 1969-12-31.
    const std::vector<Case> cases = {
        {kId, kKey, 1700000000, R"({"Data":"UklGRg==","DataLen":4})", "asr.speech.example",
         "63b35909cb4d392fa3b897f037b39a121b3ad05f55cd37dd6c936af6a332eabb"},
        // one character of the payload changes the signature
        {kId, kKey, 1700000000, R"({"Data":"UklGRg==","DataLen":5})", "asr.speech.example",
         "565242573120ac63ade5b42be583e32f56737183977b0e75fbf965ed47dfec7e"},
        {kId, kKey, 0, "", "asr.speech.example",
         "f226358d54517d0361dd8abf99351e1f60f256cd00f226d831db06d07a7121e8"},
        {kId, kKey, 86399, "x", "127.0.0.1:8443",
         "6a041e883a26ef34f5cb74702cb6b5a0ab4d9733f81150917e8b464dc036b7b1"},
        {kId, kKey, 86400, "x", "127.0.0.1:8443",
         "e2e9c6feff53500e9613bdfd0e4d821730a14c0daef92359c1f64a0b09b97cab"},
        {kId, kKey, -1, "x", "127.0.0.1:8443",
         "68128504ead143327319599fb5497a0c4f17bd6fc3214583b52152aa355a0b60"},
        // blanks around the secrets are kept; the payload is signed as UTF-8
        {" id with blanks ", " key with blanks ", 1735688400, "语音", "asr.speech.example",
         "96e4df34ec9d8602d602805cc40b4d0e14f0a94e997b4767ce45fe305062a667"},
        // an empty key leaves "TC3" alone as the first key
        {"id", "", 1735688400, "{}", "asr.speech.example",
         "d023df170e892e4d79f730950eee9781f8761c2fbe6275dba5bf3bfb16b7f263"},
        {"id", std::string(100, 'k'), 1735688400, "{}", "asr.speech.example",
         "c5f15faaf35d7821065886879383c085225495b3cf11cd31f799df57f5595844"},
    };
    for (const auto& c : cases) {
        // value() is taken without a check because all timestamps in the table lie inside the
        // range utc_date accepts. The date rules themselves are tested separately below.
        const auto date = asr::utc_date(c.ts).value();
        const auto auth = asr::tc3_authorization(c.id, c.key, c.ts, c.payload, c.host);
        ASSERT_TRUE(auth.ok()) << c.ts;
        EXPECT_EQ(auth.value(), "TC3-HMAC-SHA256 Credential=" + c.id + "/" + date +
                                    "/asr/tc3_request, SignedHeaders=content-type;host;x-tc-action"
                                    ", Signature=" +
                                    c.signature)
            << c.ts;
    }
}

TEST(VoiceSigning, DatesFollowUtcAndTheirRange) {
    // Days are rounded down, not towards zero: -1 divided by 86400 must give day -1, which is
    // 1969-12-31, and -86401 gives day -2. The two largest magnitudes are the first second of year
    // 0 and the last one of year 9999.
    const std::vector<std::pair<std::int64_t, std::string>> dates = {
        {0, "1970-01-01"},          {86399, "1970-01-01"},        {86400, "1970-01-02"},
        {-1, "1969-12-31"},         {-86400, "1969-12-31"},       {-86401, "1969-12-30"},
        {1735774200, "2025-01-01"},  // 07:30 on 2 January in UTC+8
        {951782400, "2000-02-29"},  {-62167219200, "0000-01-01"}, {253402300799, "9999-12-31"},
    };
    for (const auto& [ts, date] : dates) EXPECT_EQ(asr::utc_date(ts).value(), date) << ts;

    // One second beyond each end of the range, then the extremes of the type, where careless date
    // arithmetic would overflow. The refusal comes back as an error result.
    for (const std::int64_t ts :
         {std::int64_t{-62167219201}, std::int64_t{253402300800},
          std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        const auto auth = asr::tc3_authorization("id", "key", ts, "{}", "asr.speech.example");
        ASSERT_FALSE(auth.ok()) << ts;
        EXPECT_EQ(auth.error(), "无效时间戳");
    }
}

}  // namespace
}  // namespace zemlo
