// SHA-256 (FIPS 180-4) for identifying release files: a running context fed in pieces, and two
// front ends for a byte string and for a file read in 64 KiB chunks. Digests are 64 lowercase
// hexadecimal characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Sha256Context {
    uint32_t state[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                         0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
    uint8_t block[64] = {};
    uint64_t blockUsed = 0;   // bytes waiting in block, 0..63 between calls
    uint64_t totalBytes = 0;  // message bytes fed so far
};

// One 64-byte block through the compression function; the result is added to state.
void sha256Transform(uint32_t state[8], const uint8_t block[64]);
// Adds `size` message bytes (counted in totalBytes) to the running digest.
void sha256Update(Sha256Context& context, const void* data, size_t size);
// Pads, processes the last block(s) and returns the digest as hex. The context is used up.
std::string sha256FinishHex(Sha256Context& context);

std::string sha256OfString(std::string_view data);
// True with the digest of the file's bytes; false (digest untouched) when the file cannot be
// opened or a read fails. `path` is UTF-8.
bool sha256OfFile(const std::string& path, std::string& digest);
