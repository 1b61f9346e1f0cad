#pragma once

#include <cstdint>
#include <string_view>

namespace zemlo {

// The 128-bit SipHash output as two words: h1 is the first 8 output bytes read little-endian,
// h2 the last 8.
struct Hash128 {
    uint64_t h1;
    uint64_t h2;
};

// SipHash-1-3 with 128-bit output; the key's 16 bytes are key0 then key1, little-endian.
Hash128 siphash13_128(uint64_t key0, uint64_t key1, std::string_view data);

// Any round counts, so the same code can be checked against the published 2-4 vectors.
Hash128 siphash_128(int c_rounds, int d_rounds, uint64_t key0, uint64_t key1,
                    std::string_view data);
uint64_t siphash_64(int c_rounds, int d_rounds, uint64_t key0, uint64_t key1,
                    std::string_view data);

}  // namespace zemlo
