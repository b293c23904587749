#include "platform/sha256.h"

#include "platform/files.h"

#include <cstdio>
#include <memory>

namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};

constexpr size_t kFileChunk = 65536;

inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Copies bytes into the block, processing each block as it fills. Does not count them: the
// callers count message bytes, and the padding is not part of the message.
void feed(Sha256Context& c, const uint8_t* data, size_t size) {
    while (size > 0) {
        size_t take = 64 - static_cast<size_t>(c.blockUsed);
        if (take > size) take = size;
        for (size_t k = 0; k < take; ++k) c.block[c.blockUsed + k] = data[k];
        c.blockUsed += take;
        data += take;
        size -= take;
        if (c.blockUsed == 64) {
            sha256Transform(c.state, c.block);
            c.blockUsed = 0;
        }
    }
}

}  // namespace

void sha256Transform(uint32_t state[8], const uint8_t block[64]) {
    uint32_t w[64];
    for (int t = 0; t < 16; ++t) {
        w[t] = (static_cast<uint32_t>(block[t * 4]) << 24) | (static_cast<uint32_t>(block[t * 4 + 1]) << 16) |
               (static_cast<uint32_t>(block[t * 4 + 2]) << 8) | static_cast<uint32_t>(block[t * 4 + 3]);
    }
    for (int t = 16; t < 64; ++t) {
        const uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
        const uint32_t bigS1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
        const uint32_t ch = (e & f) ^ (~e & g);
        const uint32_t t1 = h + bigS1 + ch + kRoundConstants[t] + w[t];
        const uint32_t bigS0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
        const uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = bigS0 + maj;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void sha256Update(Sha256Context& context, const void* data, size_t size) {
    context.totalBytes += size;
    feed(context, static_cast<const uint8_t*>(data), size);
}

std::string sha256FinishHex(Sha256Context& context) {
    const uint64_t bitLength = context.totalBytes * 8;
    const uint8_t one = 0x80, zero = 0;
    feed(context, &one, 1);
    while (context.blockUsed != 56) feed(context, &zero, 1);
    uint8_t length[8];
    for (int k = 0; k < 8; ++k) length[k] = static_cast<uint8_t>(bitLength >> (56 - 8 * k));
    feed(context, length, 8);

    static const char digits[] = "0123456789abcdef";
    std::string hex(64, '0');
    for (int word = 0; word < 8; ++word) {
        for (int nibble = 0; nibble < 8; ++nibble) {
            hex[static_cast<size_t>(word * 8 + nibble)] = digits[(context.state[word] >> (28 - 4 * nibble)) & 0xFu];
        }
    }
    return hex;
}

std::string sha256OfString(std::string_view data) {
    Sha256Context context;
    sha256Update(context, data.data(), data.size());
    return sha256FinishHex(context);
}

bool sha256OfFile(const std::string& path, std::string& digest) {
    std::FILE* file = openFile(path, "rb");
    if (!file) return false;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kFileChunk]);
    Sha256Context context;
    for (;;) {
        const size_t count = std::fread(buffer.get(), 1, kFileChunk, file);
        if (count == 0) break;
        sha256Update(context, buffer.get(), count);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    digest = sha256FinishHex(context);
    return true;
}
