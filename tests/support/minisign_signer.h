#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "update/minisign.h"

namespace zemlo::test {

// A fresh Ed25519 key pair that writes public keys and signatures in the minisign file format,
// for tests of the release-signature check.
class MinisignSigner {
public:
    struct Options {
        minisign::Algorithm algorithm = minisign::Algorithm::Prehashed;
        std::string trusted_comment = "timestamp:1700000000\tfile:zemlo";
        std::optional<minisign::KeyId> claimed_key_id;  // written in place of the real key id
    };

    MinisignSigner();

    const minisign::KeyId& key_id() const { return key_id_; }
    // "untrusted comment: minisign public key <ID>\n<Base64>\n"
    std::string public_key_text() const;
    // Base64 of public_key_text(), the form the updater is configured with.
    std::string public_key_base64() const;
    // The text of a signature file for `data`.
    std::string sign(std::string_view data, const Options& options) const;
    std::string sign(std::string_view data) const { return sign(data, Options{}); }

private:
    minisign::KeyId key_id_{};
    std::array<std::uint8_t, 32> public_key_{};
    std::array<std::uint8_t, 64> secret_key_{};
};

}  // namespace zemlo::test
