/*
 * Converts between bytes and Base64 text with OpenSSL's block functions. Decoding checks length,
 * symbols, padding and spare bits first, because EVP_DecodeBlock is more lenient, for instance
 * about surrounding white space.
 */
#include "core/base64.h"

#include <openssl/evp.h>

#include <fmt/format.h>

namespace zemlo::base64 {

namespace {

int symbol_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // '=' also ends here, so padding is refused anywhere but in the last two places.
    return -1;
}

}  // namespace

Result<std::string> decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return make_error(fmt::format("invalid Base64 length {}", text.size()));
    std::size_t padding = 0;
    // The length is at least 4 here, so the second last index exists. "QQ==" gives 2, "QUI=" gives
    // 1.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t symbols = text.size() - padding;
    for (std::size_t i = 0; i < symbols; ++i) {
        if (symbol_value(static_cast<unsigned char>(text[i])) < 0)
            return make_error(fmt::format("invalid Base64 symbol at offset {}", i));
    }
    // The last symbol before the padding may carry only bits that make whole bytes.
    if (padding > 0) {
        // Two padding characters leave 4 unused bits in the last symbol, one leaves 2. "QQ==" ends
        // in 16, whose low four bits are 0; "QR==" ends in 17 and fails.
        const int last = symbol_value(static_cast<unsigned char>(text[symbols - 1]));
        if ((last & (padding == 2 ? 0x0f : 0x03)) != 0)
            return make_error(
                fmt::format("invalid Base64 trailing bits at offset {}", symbols - 1));
    }
    std::string out(text.size() / 4 * 3, '\0');
    if (!text.empty()) {
        const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
        if (n < 0) return make_error("invalid Base64");
    }
    // EVP_DecodeBlock counts padding as zero bytes: "QQ==" yields 3 bytes, of which 1 is kept.
    out.resize(out.size() - padding);
    return out;
}

std::string encode(std::string_view bytes) {
    // The extra byte takes the NUL that EVP_EncodeBlock appends: 4 input bytes need 8 characters,
    // so 9 are reserved.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace zemlo::base64
