/*
 * Creates a key pair with libsodium and formats its public key and signatures as minisign text.
 * The constructor sets the key pair and a random key id; the other methods only read them. sign()
 * signs twice with the same key: first the data or its hash, then that signature joined with the
 * trusted comment.
 */
#include "support/minisign_signer.h"

#include <cstdlib>
#include <span>
#include <vector>

#include <sodium.h>

namespace zemlo::test {

namespace {

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

MinisignSigner::MinisignSigner() {
    // This must run before the other libsodium calls. It returns 1 when the library is already
    // initialised, so only a negative result is a failure.
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
}

std::string MinisignSigner::public_key_text() const {
    std::vector<std::uint8_t> line = {'E', 'd'};
    line.insert(line.end(), key_id_.begin(), key_id_.end());
    line.insert(line.end(), public_key_.begin(), public_key_.end());
    return "untrusted comment: minisign public key " + minisign::key_id_text(key_id_) + "\n" +
           minisign::base64_encode(line) + "\n";
}

std::string MinisignSigner::public_key_base64() const {
    // The span points into the temporary string, which lives until the end of this full
    // expression.
    return minisign::base64_encode(bytes_of(public_key_text()));
}

std::string MinisignSigner::sign(std::string_view data, const Options& options) const {
    const bool prehashed = options.algorithm == minisign::Algorithm::Prehashed;
    std::vector<std::uint8_t> message(data.begin(), data.end());
    if (prehashed) {
        // The signed message becomes the 64-byte BLAKE2b digest, whatever the length of the data.
        message.assign(crypto_generichash_BYTES_MAX, 0);
        crypto_generichash(message.data(), message.size(),
                           reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                           nullptr, 0);
    }
    std::array<std::uint8_t, 64> signature{};
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(),
                         secret_key_.data());

    // Covering the first signature ties the comment to it: neither can be exchanged without
    // breaking this second signature.
    std::vector<std::uint8_t> global(signature.begin(), signature.end());
    global.insert(global.end(), options.trusted_comment.begin(), options.trusted_comment.end());
    std::array<std::uint8_t, 64> global_signature{};
    crypto_sign_detached(global_signature.data(), nullptr, global.data(), global.size(),
                         secret_key_.data());

    // Only the id in the text changes. The real key still signs, so id and key can be made to
    // disagree.
    const minisign::KeyId& id = options.claimed_key_id ? *options.claimed_key_id : key_id_;
    std::vector<std::uint8_t> line = {'E', static_cast<std::uint8_t>(prehashed ? 'D' : 'd')};
    line.insert(line.end(), id.begin(), id.end());
    line.insert(line.end(), signature.begin(), signature.end());
    return "untrusted comment: signature from the test key\n" + minisign::base64_encode(line) +
           "\n" + "trusted comment: " + options.trusted_comment + "\n" +
           minisign::base64_encode(global_signature) + "\n";
}

}  // namespace zemlo::test
