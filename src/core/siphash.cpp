/*
 * Computes SipHash with a 64-bit or 128-bit output. Both variants run compress over the whole
 * input, then mix in a constant, run the finishing rounds and fold the four state words into one;
 * the 128-bit one repeats that last stage for its second word.
 */
#include "core/siphash.h"

#include <bit>

namespace zemlo {
namespace {

struct State {
    uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void rounds(int n) {
        for (int i = 0; i < n; ++i) round();
    }

    // The word enters v3 before the rounds and v0 after them; the order is part of the algorithm,
    // and changing it changes every hash.
    void absorb(uint64_t m, int c_rounds) {
        v3 ^= m;
        rounds(c_rounds);
        v0 ^= m;
    }

    uint64_t fold() const { return v0 ^ v1 ^ v2 ^ v3; }
};

uint64_t load_le(const unsigned char* p, size_t n) {
    uint64_t m = 0;
    for (size_t i = 0; i < n; ++i) m |= uint64_t{p[i]} << (8 * i);
    return m;
}

// Initialisation and compression of every message word, including the final one carrying
// the length; `wide` selects the 128-bit variant's extra constants.
State compress(int c_rounds, uint64_t k0, uint64_t k1, std::string_view data, bool wide) {
    State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
            k1 ^ 0x7465646279746573ULL};
    if (wide) s.v1 ^= 0xee;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const size_t whole = data.size() / 8 * 8;
    for (size_t i = 0; i < whole; i += 8) s.absorb(load_le(p + i, 8), c_rounds);
    // The last word holds the 0 to 7 leftover bytes, with the length modulo 256 in its top byte.
    // For 11 bytes, one full word is absorbed first, then 3 bytes with 11 above them. Empty input
    // still absorbs this one word.
    const uint64_t last = (uint64_t{data.size()} << 56) | load_le(p + whole, data.size() - whole);
    s.absorb(last, c_rounds);
    return s;
}

}  // namespace

Hash128 siphash_128(int c_rounds, int d_rounds, uint64_t key0, uint64_t key1,
                    std::string_view data) {
    State s = compress(c_rounds, key0, key1, data, true);
    s.v2 ^= 0xee;
    s.rounds(d_rounds);
    const uint64_t h1 = s.fold();
    // The second word continues from the state that gave h1, so h1 must be folded before this
    // line.
    s.v1 ^= 0xdd;
    s.rounds(d_rounds);
    return Hash128{h1, s.fold()};
}

uint64_t siphash_64(int c_rounds, int d_rounds, uint64_t key0, uint64_t key1,
                    std::string_view data) {
    State s = compress(c_rounds, key0, key1, data, false);
    s.v2 ^= 0xff;
    s.rounds(d_rounds);
    return s.fold();
}

Hash128 siphash13_128(uint64_t key0, uint64_t key1, std::string_view data) {
    return siphash_128(1, 3, key0, key1, data);
}

}  // namespace zemlo
