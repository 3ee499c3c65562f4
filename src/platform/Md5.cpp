/*
 * Computes MD5 over input that may arrive in pieces of any size. Add passes whole 64-byte blocks
 * to Transform and keeps the remainder in FPending, so between calls fewer than 64 bytes are held;
 * Finish relies on that when it pads the last block. Finish changes the running state without
 * resetting it, so a context yields one digest and is then used up.
 */
#include "platform/Md5.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Md5 {

namespace {

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must lie between 1 and 31, because a shift by 32 is undefined; kShift stays within 4 to 23.
std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Folds one 64-byte block into the state.
void Transform(std::uint32_t state[4], const unsigned char* block) {
    std::uint32_t m[16];
    // Words are assembled byte by byte as little-endian, whatever the alignment of block: bytes 01
    // 02 03 04 give 0x04030201.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<std::uint32_t>(block[i * 4]) | static_cast<std::uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<std::uint32_t>(block[i * 4 + 2]) << 16 | static_cast<std::uint32_t>(block[i * 4 + 3]) << 24;
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        std::uint32_t f;
        int g;
        // Each round mixes b, c and d differently and visits the sixteen words in another order;
        // step 17 is in round 1 and takes word (5 * 17 + 1) % 16 = 6.
        switch (round) {
            case 0: f = (b & c) | (~b & d); g = i; break;
            case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        const std::uint32_t next = b + RotateLeft(a + f + kSine[i] + m[g], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the state it started from, which chains it to the blocks
    // before.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void TContext::Add(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    FTotal += size;
    // A block left open by an earlier call is completed first. With 10 bytes held and 60 arriving,
    // 54 fill the block and 6 remain for the code below.
    if (FPendingSize) {
        const size_t take = std::min(size, sizeof FPending - FPendingSize);
        std::memcpy(FPending + FPendingSize, data, take);
        FPendingSize += take;
        data += take;
        size -= take;
        if (FPendingSize < sizeof FPending) return;
        Transform(FState, FPending);
        FPendingSize = 0;
    }
    for (; size >= 64; data += 64, size -= 64) Transform(FState, data);
    if (size) std::memcpy(FPending, data, size);
    FPendingSize = size;
}

Digest TContext::Finish() {
    // The tail, the 0x80 marker, zeros, and the length in bits (little-endian) fill one or two last blocks.
    unsigned char tail[128] = {};
    std::memcpy(tail, FPending, FPendingSize);
    tail[FPendingSize] = 0x80;
    // The marker and the 8 length bytes need 9 bytes after the tail: 55 held bytes just fit one
    // block (55 + 9 = 64), while 56 need a second.
    const size_t tailSize = FPendingSize < 56 ? 64 : 128;
    const std::uint64_t bits = FTotal * 8;
    for (int i = 0; i < 8; ++i) tail[tailSize - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    Transform(FState, tail);
    if (tailSize == 128) Transform(FState, tail + 64);

    Digest digest{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<unsigned char>(FState[i] >> (8 * j));
    return digest;
}

Digest Compute(std::string_view bytes) {
    TContext context;
    context.Add(bytes);
    return context.Finish();
}

}  // namespace Md5
