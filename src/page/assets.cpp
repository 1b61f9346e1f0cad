/*
 * Finds a page file by key in a perfect-hash table and unpacks its Brotli data into a new string.
 * The lookup and the unpacking are separate steps that lookup_asset chains, so a miss costs no
 * decompression. Nothing is cached here: each successful call decompresses again.
 */
#include "page/assets.h"

#include <algorithm>
#include <memory>

#include <brotli/decode.h>

namespace zemlo {
namespace {

constexpr size_t kPiece = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

// Exactly one complete stream: anything corrupt, truncated or followed by stray bytes is
// rejected rather than served half-decoded.
std::optional<std::string> decompress(const unsigned char* data, size_t size) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!state) return std::nullopt;
    std::string out;
    unsigned char buf[kPiece];
    const unsigned char* next_in = data;
    const unsigned char* const end = data + size;
    for (;;) {
        // Input goes in by pieces: 10000 bytes as 4096, 4096 and 1808. The decoder advances
        // next_in itself.
        size_t avail_in = std::min<size_t>(kPiece, static_cast<size_t>(end - next_in));
        BrotliDecoderResult r;
        do {
            unsigned char* next_out = buf;
            size_t avail_out = kPiece;
            r = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out,
                                              &next_out, nullptr);
            out.append(reinterpret_cast<const char*>(buf), kPiece - avail_out);
        } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
        if (r == BROTLI_DECODER_RESULT_SUCCESS) {
            if (next_in != end) return std::nullopt;
            return out;
        }
        // Here the decoder wants more input; with none left, the stream is truncated.
        if (r == BROTLI_DECODER_RESULT_ERROR || next_in == end) return std::nullopt;
    }
}

}  // namespace

std::optional<size_t> asset_slot(const EmbeddedAssets& assets, std::string_view key) {
    // Either count being zero would make the modulo operations below divide by zero.
    if (assets.disp_count == 0 || assets.count == 0) return std::nullopt;
    const AssetHashes h = asset_hashes(assets.key, key);
    const size_t slot = displaced_slot(h, assets.disps[h.g % assets.disp_count], assets.count);
    // The hash sends any key, known or not, to some slot, so only this comparison tells a hit from
    // a miss.
    if (assets.entries[slot].key != key) return std::nullopt;
    return slot;
}

std::optional<std::string> decompress_asset(const EmbeddedAsset& entry) {
    return decompress(entry.data, entry.size);
}

std::optional<std::string> lookup_asset(const EmbeddedAssets& assets, std::string_view key) {
    const auto slot = asset_slot(assets, key);
    if (!slot) return std::nullopt;
    return decompress_asset(assets.entries[*slot]);
}

std::optional<std::string> lookup_asset(std::string_view key) {
    return lookup_asset(embedded_assets(), key);
}

}  // namespace zemlo
