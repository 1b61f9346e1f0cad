#pragma once

// Release signatures in the minisign format: Ed25519 keys and signatures (libsodium), each file a
// comment line followed by a Base64 line.
//
//   public key   "untrusted comment: …\n" Base64("Ed" | key id (8) | public key (32))
//   signature    "untrusted comment: …\n" Base64(algorithm (2) | key id (8) | signature (64))
//                "trusted comment: <text>\n" Base64(signature over (signature | <text>))
//
// Algorithm "Ed" signs the file itself, "ED" signs the file's BLAKE2b-512 hash.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zemlo::minisign {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
    KeyId key_id{};
    std::array<std::uint8_t, 32> key{};
};

enum class Algorithm { Legacy, Prehashed };

struct Signature {
    Algorithm algorithm = Algorithm::Prehashed;
    KeyId key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

// A public-key file's text, or its key line alone.
[[nodiscard]] Result<PublicKey> parse_public_key(std::string_view text);
// The Base64 of a public-key file's text, the form the program's configuration carries.
[[nodiscard]] Result<PublicKey> parse_public_key_base64(std::string_view base64);
// A signature file's text.
[[nodiscard]] Result<Signature> parse_signature(std::string_view text);

// The key id as minisign prints it ("1D10F17BCA221BA1"): the stored little-endian number in
// upper-case hex, without leading zeros.
std::string key_id_text(const KeyId& id);

// Checks that `key` made `signature` over `message`, trusted comment included.
[[nodiscard]] Result<void> verify(const PublicKey& key, const Signature& signature,
                                  std::span<const std::uint8_t> message);

std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace zemlo::minisign
