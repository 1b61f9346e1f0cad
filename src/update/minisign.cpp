/*
 * Reads minisign public keys and signatures from text and checks messages against them with
 * libsodium. Both parsers split the text into lines, decode the Base64 lines to an exact length
 * and copy fixed ranges into arrays, so a parsed value always has complete fields. verify then
 * makes sure that libsodium is initialised, compares key ids, checks the signature over the
 * message, and last the one over the trusted comment. Problems come back as error results with a
 * text.
 */
#include "update/minisign.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include <fmt/format.h>
#include <sodium.h>

#include "core/base64.h"

namespace zemlo::minisign {

namespace {

// This prefix has no trailing space while the trusted one does: the untrusted text is ignored, but
// what follows the trusted prefix is signed and must be cut at exactly the right byte.
constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// sodium_init returns 1 when the library was already initialised, so only a negative result is a
// failure. The result of the first call is kept, and a failure is not retried.
bool sodium_ready() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

// The text's lines without their "\n" or "\r\n"; blank lines at the end are dropped.
std::vector<std::string_view> split_lines(std::string_view text) {
    // The lines are views into `text`. Blank lines in the middle stay and count, so they make the
    // parsers' line checks fail.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The exact length is what lets callers take fixed substrings without further checks. `what` names
// the part in the error.
Result<std::string> decode_exact(std::string_view line, size_t size, std::string_view what) {
    auto bytes = base64::decode(line);
    if (!bytes.ok() || bytes.value().size() != size)
        return make_error(fmt::format("{} is not {} bytes of Base64", what, size));
    return bytes.take();
}

// `bytes` must hold at least N bytes; the length is not checked here.
template <size_t N>
void copy_to(std::array<std::uint8_t, N>& out, std::string_view bytes) {
    std::memcpy(out.data(), bytes.data(), N);
}

bool verify_detached(const std::array<std::uint8_t, 64>& sig, const std::uint8_t* message,
                     size_t size, const PublicKey& key) {
    return crypto_sign_verify_detached(sig.data(), message, size, key.key.data()) == 0;
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    return base64::encode({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

Result<PublicKey> parse_public_key(std::string_view text) {
    // One line is taken as the bare key, two as comment and key; in both cases the key is the last
    // line.
    auto lines = split_lines(text);
    if (lines.size() == 2 && !lines[0].starts_with(kUntrusted))
        return make_error("public key: the first line is not an untrusted comment");
    if (lines.empty() || lines.size() > 2)
        return make_error("public key: expected a comment line and a key line");
    // 42 bytes: 2 for the algorithm, 8 for the key id, 32 for the key.
    const std::string bytes = ZTRY(decode_exact(lines.back(), 42, "public key"));
    if (bytes.compare(0, 2, "Ed") != 0) return make_error("public key: unsupported algorithm");
    PublicKey key;
    copy_to(key.key_id, std::string_view(bytes).substr(2, 8));
    copy_to(key.key, std::string_view(bytes).substr(10, 32));
    return key;
}

Result<PublicKey> parse_public_key_base64(std::string_view base64) {
    auto text = base64::decode(base64);
    if (!text.ok()) return make_error("public key: not Base64 text");
    return parse_public_key(text.value());
}

Result<Signature> parse_signature(std::string_view text) {
    auto lines = split_lines(text);
    if (lines.size() != 4) return make_error("signature: expected four lines");
    if (!lines[0].starts_with(kUntrusted))
        return make_error("signature: the first line is not an untrusted comment");
    if (!lines[2].starts_with(kTrusted))
        return make_error("signature: the third line is not a trusted comment");

    // 74 bytes: 2 for the algorithm, 8 for the key id, 64 for the signature.
    const std::string bytes = ZTRY(decode_exact(lines[1], 74, "signature"));
    Signature sig;
    // The two algorithms differ only in the case of the second letter, so the comparison must stay
    // case-sensitive.
    if (bytes.compare(0, 2, "Ed") == 0)
        sig.algorithm = Algorithm::Legacy;
    else if (bytes.compare(0, 2, "ED") == 0)
        sig.algorithm = Algorithm::Prehashed;
    else
        return make_error("signature: unsupported algorithm");
    copy_to(sig.key_id, std::string_view(bytes).substr(2, 8));
    copy_to(sig.signature, std::string_view(bytes).substr(10, 64));
    // Kept byte for byte, since verify feeds it into the second signature check; trimming it would
    // make that fail.
    sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
    copy_to(sig.global_signature, ZTRY(decode_exact(lines[3], 64, "trusted comment signature")));
    return sig;
}

std::string key_id_text(const KeyId& id) {
    std::uint64_t value = 0;
    // Goes from the last byte to the first, because the id is stored little-endian: A1 1B 22 CA 7B
    // F1 10 1D gives 1D10F17BCA221BA1.
    for (std::size_t i = id.size(); i-- > 0;) value = (value << 8) | id[i];
    return fmt::format("{:X}", value);
}

Result<void> verify(const PublicKey& key, const Signature& signature,
                    std::span<const std::uint8_t> message) {
    if (!sodium_ready()) return make_error("libsodium is unavailable");
    // Without this check a wrong key would only show as a mismatch of the data; here the error
    // names both ids.
    if (signature.key_id != key.key_id)
        return make_error(fmt::format("signed with key {}, expected key {}",
                                      key_id_text(signature.key_id), key_id_text(key.key_id)));

    bool good = false;
    if (signature.algorithm == Algorithm::Prehashed) {
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
        // Unkeyed BLAKE2b at its full 64 bytes. The signature was made over this hash, so another
        // output length would never verify.
        crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
        good = verify_detached(signature.signature, hash.data(), hash.size(), key);
    } else {
        good = verify_detached(signature.signature, message.data(), message.size(), key);
    }
    if (!good) return make_error("the data does not match its signature");

    // The second signature covers the 64 signature bytes followed by the comment, which ties the
    // comment to this very signature: a comment taken from another release does not pass.
    std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (!verify_detached(signature.global_signature, global.data(), global.size(), key))
        return make_error("the trusted comment does not match its signature");
    return ok();
}

}  // namespace zemlo::minisign
