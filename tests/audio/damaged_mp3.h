// Damaged and hostile music files, made in memory: the worst cases of the decoder's frame
// search, for the music tests and the audio benchmark. Only the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio_test {

// MPEG audio frame headers with bitrate index 0 ("free format": the frame length is not in the
// header) on every 4-byte slot, arranged so that no three of them ever chain into frames.
//
// At each such header the decoder's search tries every distance k up to 2304 bytes for a
// header of the same kind (MPEG version, layer and sample rate) at +k, followed by another at
// +2k; the two at +0 and +k must have the same padding bit for the third to land on the grid
// (a different one moves it by a byte). Each slot gets the first of 15 kinds x 2 padding bits,
// from a rotating start, that completes no such triple with two earlier slots within reach;
// a slot where none fits stays zero. Layer I is left out: its padding is 4 bytes, which would
// keep the third header on the grid. So every header costs the search its full 2304 tries.
inline std::vector<uint8_t> nonChainingFreeFormatHeaders(size_t size) {
    constexpr int kKinds = 15, kVariants = 2 * kKinds;
    constexpr size_t kReachSlots = 2304 / 4;
    // Second header byte (version and layer, no CRC) of the five version-layer pairs: MPEG-1
    // layer II and III, MPEG-2 layer II and III, MPEG-2.5 layer III.
    static const uint8_t kVersionLayer[5] = {0xFD, 0xFB, 0xF5, 0xF3, 0xE3};
    const size_t slots = size / 4;
    std::vector<int> variant(slots, -1);  // kind x 2 + padding, -1 empty
    std::vector<uint8_t> bytes(size, 0);
    for (size_t r = 0; r < slots; ++r) {
        bool forbidden[kKinds] = {};
        for (size_t d = 1; d < kReachSlots && 2 * d <= r; ++d) {
            const int a = variant[r - 2 * d], b = variant[r - d];
            if (a >= 0 && a == b) forbidden[a / 2] = true;
        }
        for (int i = 0; i < kVariants; ++i) {
            const int v = static_cast<int>((r * 7 + static_cast<size_t>(i)) % kVariants);
            if (forbidden[v / 2]) continue;
            variant[r] = v;
            const int kind = v / 2, padding = v % 2;
            uint8_t* h = &bytes[r * 4];
            h[0] = 0xFF;
            h[1] = kVersionLayer[kind / 3];
            h[2] = static_cast<uint8_t>(((kind % 3) << 2) | (padding << 1));  // rate index, padding
            h[3] = 0xC4;                                                      // mono, original
            break;
        }
    }
    return bytes;
}

// Free-format MPEG-1 layer II frames of 4 bytes, header and nothing else: every one is found
// and none yields sound, so each decoder call moves on by 4 bytes.
inline std::vector<uint8_t> headerOnlyFrames(size_t size) {
    std::vector<uint8_t> bytes(size / 4 * 4);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = 0xFF;
        bytes[i + 1] = 0xFD;
        bytes[i + 2] = 0x00;
        bytes[i + 3] = 0xC4;
    }
    return bytes;
}

// Bytes from a fixed linear congruential generator.
inline std::vector<uint8_t> randomBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    return bytes;
}

inline std::vector<uint8_t> concatenated(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace audio_test
