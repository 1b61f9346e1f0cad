/*
 * Builds the Authorization value for a TC3-HMAC-SHA256 request with OpenSSL's digests.
 * tc3_authorization hashes the payload into a canonical request, hashes that into a string to
 * sign, and signs it with a key derived in steps from the secret, the UTC date and the service
 * name. The receiver repeats the calculation on what arrives, so host, content type, timestamp and
 * body must be sent exactly as they were signed. The Base64 helpers take no part in the signature;
 * transcription uses them for the request body.
 */
#include "asr/tc3.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <fmt/format.h>

namespace zemlo::asr {

namespace {

constexpr std::string_view kAlgorithm = "TC3-HMAC-SHA256";
constexpr std::string_view kService = "asr";
// Must name the same headers in the same order as the canonical request in tc3_authorization lists
// them.
constexpr std::string_view kSignedHeaders = "content-type;host;x-tc-action";

// 0000-01-01T00:00:00Z and 9999-12-31T23:59:59Z: the dates a four-digit year can write.
constexpr std::int64_t kFirstSecond = -62167219200;
constexpr std::int64_t kLastSecond = 253402300799;

std::string hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(size * 2, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0x0f];
    }
    return out;
}

// The view borrows from `bytes`, so the array must outlive it. The chained HMACs take the 32 raw
// bytes as their key, not the hex form.
std::string_view as_text(const std::array<std::uint8_t, 32>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::string sha256_hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return hex(digest, sizeof digest);
}

// An empty view may carry a null pointer, so an empty key is passed as "" to give OpenSSL a real
// address.
std::array<std::uint8_t, 32> hmac_sha256(std::string_view key, std::string_view message) {
    std::array<std::uint8_t, 32> out{};
    unsigned int size = 0;
    // OpenSSL hashes keys longer than the block first, as RFC 2104 lays down.
    HMAC(EVP_sha256(), key.empty() ? "" : key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), out.data(), &size);
    return out;
}

std::string base64_encode(std::string_view bytes) {
    std::string out;
    append_base64(out, bytes);
    return out;
}

void append_base64(std::string& out, std::string_view bytes) {
    const std::size_t at = out.size();
    // EVP_EncodeBlock ends the text with a NUL; the room for it is cut off again.
    out.resize(at + 4 * ((bytes.size() + 2) / 3) + 1);
    // The returned length leaves out the NUL: 5 bytes give 4 * (7 / 3) = 8 characters, while 9
    // were made room for.
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + at),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(at + static_cast<std::size_t>(written));
}

Result<std::string> utc_date(std::int64_t unix_seconds) {
    if (unix_seconds < kFirstSecond || unix_seconds > kLastSecond) return make_error("无效时间戳");
    // Whole days toward minus infinity, then the civil date of that day (proleptic Gregorian).
    std::int64_t days = unix_seconds / 86400;
    // Integer division truncates toward zero, so second -1 would land on day 0; this step puts it
    // on day -1, 1969-12-31.
    if (unix_seconds % 86400 < 0) --days;
    // Day 0 becomes 0000-03-01. With years counted from March, the leap day comes last and does
    // not shift the months before it.
    days += 719468;
    // An era is 400 years, or 146097 days. The adjustment floors negative days: 0000-01-01 is day
    // -60 and belongs to era -1.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    // Unix time 0 is day 719468: era 4, doe 135080, yoe 369, doy 306, mp 10. That yields day 1,
    // month 1 and year 369 + 1600 + 1 = 1970.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

Result<std::string> tc3_authorization(std::string_view secret_id, std::string_view secret_key,
                                      std::int64_t timestamp, std::string_view payload,
                                      std::string_view host) {
    const std::string date = ZTRY(utc_date(timestamp));
    // The action is written out here in lower case, so a change to kAction must be repeated by
    // hand. The empty line after "/" is the query string, which this request does not have.
    const std::string canonical_request = fmt::format(
        "POST\n/\n\ncontent-type:{}\nhost:{}\nx-tc-action:sentencerecognition\n\n{}\n{}",
        kContentType, host, kSignedHeaders, sha256_hex(payload));
    const std::string scope = fmt::format("{}/{}/tc3_request", date, kService);
    const std::string string_to_sign =
        fmt::format("{}\n{}\n{}\n{}", kAlgorithm, timestamp, scope, sha256_hex(canonical_request));
    // Each result is the key of the next HMAC. Date, service and "tc3_request" go in the order in
    // which `scope` lists them, and the date comes from the same timestamp that is signed.
    const auto secret_date = hmac_sha256(fmt::format("TC3{}", secret_key), date);
    const auto secret_service = hmac_sha256(as_text(secret_date), kService);
    const auto secret_signing = hmac_sha256(as_text(secret_service), "tc3_request");
    const auto signature = hmac_sha256(as_text(secret_signing), string_to_sign);
    return fmt::format("{} Credential={}/{}, SignedHeaders={}, Signature={}", kAlgorithm, secret_id,
                       scope, kSignedHeaders, hex(signature.data(), signature.size()));
}

}  // namespace zemlo::asr
