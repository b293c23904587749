#define MINIMP3_IMPLEMENTATION
#include "audio/music_player.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

constexpr int kMaxMusicFiles = 16;
constexpr uint64_t kCompactAfterFrames = 8193;
constexpr double kOutputRate = 44100.0;
constexpr float kOutputFrameSeconds = 1.0f / 44100.0f;
constexpr float kFadeSeconds = 1.2f;
constexpr float kSampleScale = 1.0f / 32768.0f;
// A music file larger than this is treated as unreadable: a size query on something that is
// not a regular file can report absurd values, and the whole file is held in memory.
constexpr Sint64 kMaxTrackBytes = Sint64(1) << 30;
// Frames the decode buffer can hold at most: the compaction threshold, the two frames mixMusic
// asks for, one source step per output frame (below 2 for every MPEG rate) and one MP3 frame.
constexpr size_t kBufferFrames = kCompactAfterFrames + 2 + 2 + MINIMP3_MAX_SAMPLES_PER_FRAME / 2;

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    // SDL's file streams take UTF-8 paths on every platform.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return false;
    bool ok = false;
    const Sint64 size = SDL_RWseek(file, 0, RW_SEEK_END);
    if (size >= 0 && size <= kMaxTrackBytes && SDL_RWseek(file, 0, RW_SEEK_SET) == 0) {
        bytes.assign(static_cast<size_t>(size), 0);
        ok = size == 0 || SDL_RWread(file, bytes.data(), 1, bytes.size()) == bytes.size();
    }
    SDL_RWclose(file);
    return ok;
}

size_t bufferedFrames(const MusicPlayer& player) { return player.frames.size() / 2; }

}  // namespace

std::vector<MusicTrack> readMusicFiles(const std::string& folder) {
    std::vector<MusicTrack> tracks;
    for (int n = 1; n <= kMaxMusicFiles; ++n) {
        MusicTrack track;
        if (!readWholeFile(folder + "music" + std::to_string(n) + ".mp3", track.bytes)) break;
        tracks.push_back(std::move(track));
    }
    return tracks;
}

void setMusicTracks(MusicPlayer& player, std::vector<MusicTrack> tracks) {
    player.tracks = std::move(tracks);
    player.frames.reserve(kBufferFrames * 2);
    player.playing = 0;
    player.currentTrack = -1;
    const MusicMode mode = static_cast<MusicMode>(player.mode);
    if ((mode == MusicMode::menu || mode == MusicMode::game) && !player.tracks.empty()) {
        startTrackFrom(player, 0);
    }
}

bool loadMusicFiles(MusicPlayer& player, const std::string& folder, std::string* log) {
    setMusicTracks(player, readMusicFiles(folder));
    const size_t count = player.tracks.size();
    if (log) {
        if (count == 0) {
            *log += "No music files found; playing without music\n";
        } else {
            *log += "Music: " + std::to_string(count) + " track(s)\n";
        }
    }
    return count > 0;
}

void setPlayerMode(MusicPlayer& player, MusicMode mode) {
    if (static_cast<uint32_t>(mode) == player.mode) return;
    player.mode = static_cast<uint32_t>(mode);
    player.playing = 0;
    if ((mode == MusicMode::menu || mode == MusicMode::game) && !player.tracks.empty()) {
        startTrackFrom(player, 0);
    }
}

bool appendMusicSamples(MusicPlayer& player, const int16_t* pcm, int32_t samples, int32_t channels, int32_t rate) {
    // Only what this player can read is taken: one or two channels, a rate MPEG audio can carry
    // and no more samples than one frame holds. Anything else is skipped like a frame without
    // sound rather than misread.
    if (!pcm || samples <= 0 || (channels != 1 && channels != 2) || rate < kMusicMinRate || rate > kMusicMaxRate ||
        samples > MINIMP3_MAX_SAMPLES_PER_FRAME / channels) {
        return false;
    }
    player.step = static_cast<double>(rate) / kOutputRate;
    for (int32_t k = 0; k < samples; ++k) {
        const float left = static_cast<float>(pcm[k * channels]) * kSampleScale;
        const float right = channels > 1 ? static_cast<float>(pcm[k * channels + 1]) * kSampleScale : left;
        player.frames.push_back(left);
        player.frames.push_back(right);
    }
    return true;
}

bool decodeMusicFrame(MusicPlayer& player) {
    if (player.currentTrack < 0 || static_cast<size_t>(player.currentTrack) >= player.tracks.size()) {
        return false;
    }
    const std::vector<uint8_t>& t = player.tracks[static_cast<size_t>(player.currentTrack)].bytes;
    const uint64_t size = t.size();
    if (player.readOffset >= size) return false;

    mp3d_sample_t pcm[MINIMP3_MAX_SAMPLES_PER_FRAME];
    for (;;) {
        const uint64_t bytesLeft = size - player.readOffset;
        const int available = static_cast<int>(std::min<uint64_t>(bytesLeft, INT_MAX));
        mp3dec_frame_info_t info{};  // minimp3 leaves the fields unset when it finds no frame
        const int samples = mp3dec_decode_frame(&player.decoder, t.data() + player.readOffset, available,
                                                pcm, &info);
        if (info.frame_bytes <= 0) {
            player.readOffset = size;
            return false;
        }
        player.readOffset += std::min<uint64_t>(static_cast<uint64_t>(info.frame_bytes), bytesLeft);
        if (samples > 0 && appendMusicSamples(player, pcm, samples, info.channels, info.hz)) return true;
        if (player.readOffset >= size) return false;
    }
}

bool ensureMusicFrames(MusicPlayer& player, uint64_t n) {
    if (player.readFrame >= kCompactAfterFrames) {
        const size_t drop = std::min<size_t>(static_cast<size_t>(player.readFrame), bufferedFrames(player));
        player.frames.erase(player.frames.begin(), player.frames.begin() + static_cast<std::ptrdiff_t>(drop * 2));
        player.readFrame = 0;
    }
    while (player.readFrame + n > bufferedFrames(player)) {
        if (!decodeMusicFrame(player)) return false;
    }
    return true;
}

bool startTrackFrom(MusicPlayer& player, int32_t index) {
    const int64_t count = static_cast<int64_t>(player.tracks.size());
    if (count == 0) {
        player.playing = 0;
        return false;
    }
    for (int64_t t = index; t < static_cast<int64_t>(index) + count; ++t) {
        mp3dec_init(&player.decoder);
        // Modulo that stays in range for a negative index too.
        player.currentTrack = static_cast<int32_t>(((t % count) + count) % count);
        player.readOffset = 0;
        player.frames.clear();
        player.readFrame = 0;
        player.fadeTime = 0.0f;
        player.playing = 1;
        player.fraction = 0.0;
        player.step = 1.0;
        if (ensureMusicFrames(player, 2)) return true;
    }
    player.playing = 0;
    return false;
}

void mixMusic(MusicPlayer& player, float* out, int32_t frames, float volume) {
    if (!out || !player.playing || player.mode == static_cast<uint32_t>(MusicMode::off) || frames < 1) return;
    int32_t i = 0;
    while (i < frames) {
        if (ensureMusicFrames(player, 2)) {
            uint64_t k = player.readFrame;
            const float f = static_cast<float>(player.fraction);
            const float gain = std::min(player.fadeTime / kFadeSeconds, 1.0f);
            const float* a = &player.frames[static_cast<size_t>(k) * 2];
            for (int c = 0; c < 2; ++c) {
                out[2 * i + c] += (a[2 + c] * f + a[c] * (1.0f - f)) * volume * gain;
            }
            player.fadeTime += kOutputFrameSeconds;
            player.fraction += player.step;
            while (player.fraction >= 1.0) {
                player.fraction -= 1.0;
                k += 1;
            }
            player.readFrame = k;
            ++i;
            continue;
        }
        // The track has ended: menu repeats the first track, game moves on to the next one.
        const int32_t count = static_cast<int32_t>(player.tracks.size());
        const int32_t next = player.mode == static_cast<uint32_t>(MusicMode::menu) || count == 0
                                 ? 0
                                 : (player.currentTrack + 1) % count;
        if (!startTrackFrom(player, next)) {
            player.playing = 0;
            return;
        }
    }
}
