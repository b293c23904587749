// Helpers of the music tests: a file's bytes, a track of bytes, and every frame of a track as
// the player decodes it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "audio/music_player.h"
#include "tests/support/test_support.h"

namespace audio_test {

inline std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<unsigned char> b = testing_support::readFileBytes(path);
    return std::vector<uint8_t>(b.begin(), b.end());
}

inline MusicTrack trackOf(std::vector<uint8_t> bytes) {
    MusicTrack t;
    t.bytes = std::move(bytes);
    return t;
}

// Every frame of one track, decoded by a player of its own.
struct Decoded {
    std::vector<float> frames;  // interleaved stereo
    double step = 0.0;
    size_t count() const { return frames.size() / 2; }
};
inline Decoded decodeAll(const std::vector<uint8_t>& bytes) {
    MusicPlayer p;
    setMusicTracks(p, {trackOf(bytes)});
    Decoded d;
    if (!startTrackFrom(p, 0)) return d;
    while (decodeMusicFrame(p) || !musicTrackEnded(p)) {
        renewMusicSearch(p);  // as the next mixing call would, after damage spent the allowance
    }
    d.frames = p.frames;
    d.step = p.step;
    return d;
}

}  // namespace audio_test
