#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/siphash.h"

namespace zemlo {

// One page file: its key below the page origin ("/assets/app.js") and its bytes as one
// complete Brotli stream. Entries with identical contents point at the same data.
struct EmbeddedAsset {
    std::string_view key;
    const unsigned char* data;
    size_t size;
};

// The page files, in the slot order of a compress-hash-displace perfect hash: one
// displacement pair per five keys (rounded up) and the 64-bit hash key the generator chose.
struct EmbeddedAssets {
    const EmbeddedAsset* entries;
    size_t count;
    const std::pair<uint32_t, uint32_t>* disps;
    size_t disp_count;
    uint64_t key;
};

// Defined by the source that zemlo-asset-pack generates from the page build.
const EmbeddedAssets& embedded_assets();

// The perfect hash's view of a key. SipHash-1-3 (128-bit) runs with the table key as k0 and
// 0 as k1; the generator and the lookup share these functions so they cannot disagree.
struct AssetHashes {
    uint32_t g;   // picks the displacement pair
    uint32_t f1;  // scaled by its first number
    uint32_t f2;  // added with its second
};

inline AssetHashes asset_hashes(uint64_t hash_key, std::string_view key) {
    const Hash128 h = siphash13_128(hash_key, 0, key);
    return AssetHashes{static_cast<uint32_t>(h.h1 >> 32), static_cast<uint32_t>(h.h1),
                       static_cast<uint32_t>(h.h2)};
}

inline size_t displaced_slot(const AssetHashes& h, std::pair<uint32_t, uint32_t> disp,
                             size_t count) {
    const uint32_t mixed = disp.first * h.f1 + disp.second + h.f2;  // wraps modulo 2^32
    return mixed % count;
}

// The table slot holding exactly this key, or nothing. Allocates nothing.
std::optional<size_t> asset_slot(const EmbeddedAssets& assets, std::string_view key);

// The plain bytes of the file in this slot, or nothing when its data does not decompress.
std::optional<std::string> decompress_asset(const EmbeddedAsset& entry);

// The plain bytes of the file with exactly this key, or nothing when the key is not in the
// table or its data does not decompress. Allocates nothing on a miss.
std::optional<std::string> lookup_asset(const EmbeddedAssets& assets, std::string_view key);

// The same over the program's own table.
std::optional<std::string> lookup_asset(std::string_view key);

}  // namespace zemlo
