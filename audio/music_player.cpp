#define MINIMP3_IMPLEMENTATION
#include "audio/music_player.h"

#include "platform/regular_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int kMaxMusicFiles = 16;
constexpr uint64_t kCompactAfterFrames = 8193;
constexpr double kOutputRate = 44100.0;
constexpr float kOutputFrameSeconds = 1.0f / 44100.0f;
constexpr float kFadeSeconds = 1.2f;
constexpr float kSampleScale = 1.0f / 32768.0f;
// Frames the decode buffer can hold at most: the compaction threshold, the two frames mixMusic
// asks for, one source step per output frame (below 2 for every MPEG rate) and one MP3 frame.
constexpr size_t kBufferFrames = kCompactAfterFrames + 2 + 2 + MINIMP3_MAX_SAMPLES_PER_FRAME / 2;

// Only a regular file, opened without waiting: a named pipe in a track's place would hold the
// start before the first frame for good. The file is read one byte past the bound, so a longer
// one is told from one of exactly the bound.
bool readTrackFile(const std::string& path, std::vector<uint8_t>& bytes) {
    return readRegularFile(path, kMusicMaxTrackBytes + 1, bytes) && bytes.size() <= kMusicMaxTrackBytes;
}

size_t bufferedFrames(const MusicPlayer& player) { return player.frames.size() / 2; }

// The length of the ID3v2 tags at the start of the bytes (each its 10-byte header, the size
// the header gives in four 7-bit bytes, and a 10-byte footer when flagged), 0 without one. A
// tag that claims more than the bytes hold is not skipped: the decoder's search may still find
// frames after a damaged header.
uint64_t id3v2TagsLength(const std::vector<uint8_t>& bytes) {
    uint64_t at = 0;
    while (bytes.size() - at >= 10) {
        const uint8_t* h = bytes.data() + at;
        if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF) break;
        if ((h[6] | h[7] | h[8] | h[9]) & 0x80) break;
        const uint64_t size = (uint64_t(h[6]) << 21) | (uint64_t(h[7]) << 14) | (uint64_t(h[8]) << 7) | h[9];
        const uint64_t length = 10 + size + ((h[5] & 0x10) ? 10 : 0);
        if (length > bytes.size() - at) break;
        at += length;
    }
    return at;
}

// Counts what one decoder call without sound passed over and spends what it searched.
void spendSearch(MusicPlayer& player, uint64_t passed, uint64_t searched) {
    player.skippedBytes += passed;
    player.searchBytesLeft -= std::min(player.searchBytesLeft, searched);
    if (player.searchCallsLeft > 0) --player.searchCallsLeft;
}

// Stores the mode and restarts playback in it.
void applyPlayerMode(MusicPlayer& player, uint32_t mode) {
    player.mode = mode;
    player.pendingMode = mode;
    player.switchFramesLeft = 0;
    player.playing = 0;
    if ((mode == static_cast<uint32_t>(MusicMode::menu) || mode == static_cast<uint32_t>(MusicMode::game)) &&
        !player.tracks.empty()) {
        startTrackFrom(player, 0);
    }
}

}  // namespace

std::vector<MusicTrack> readMusicFiles(const std::string& folder) {
    std::vector<MusicTrack> tracks;
    for (int n = 1; n <= kMaxMusicFiles; ++n) {
        MusicTrack track;
        if (!readTrackFile(folder + "music" + std::to_string(n) + ".mp3", track.bytes)) break;
        tracks.push_back(std::move(track));
    }
    return tracks;
}

uint64_t musicAudioStart(const std::vector<uint8_t>& bytes) {
    const uint64_t tag = id3v2TagsLength(bytes);
    // Only the first frame's header is parsed (no output buffer: minimp3 decodes no sound).
    mp3dec_t decoder;
    mp3dec_init(&decoder);
    mp3dec_frame_info_t info{};
    const uint8_t* data = bytes.data() + tag;
    const int available = static_cast<int>(std::min<uint64_t>(bytes.size() - tag, kMusicSearchWindow));
    const int samples = mp3dec_decode_frame(&decoder, data, available, nullptr, &info);
    if (samples <= 0 || info.frame_bytes <= 0 || info.layer != 3 || info.hz <= 0) return tag;
    const uint8_t* header = decoder.header;  // the frame's four header bytes
    // The frame's length, as minimp3 measures it (frame_bytes also counts any bytes skipped
    // before the frame): samples x bitrate / 8 / rate, or the free-format length, plus padding.
    const int body = info.bitrate_kbps > 0 ? samples * info.bitrate_kbps * 125 / info.hz : decoder.free_format_bytes;
    const int frameSize = body + ((header[2] & 0x2) ? 1 : 0);
    const int start = info.frame_bytes - frameSize;
    if (frameSize <= 0 || start < 0) return tag;
    // The tag follows the header, the optional CRC and the side information, whose size is
    // fixed by the MPEG version (1152-sample frames are MPEG-1) and the channel count.
    const bool mpeg1 = samples == 1152;
    const int sideInfo = mpeg1 ? (info.channels == 1 ? 17 : 32) : (info.channels == 1 ? 9 : 17);
    const int tagAt = start + 4 + ((header[1] & 0x1) ? 0 : 2) + sideInfo;
    if (tagAt + 4 > info.frame_bytes) return tag;
    const uint8_t* infoTag = data + tagAt;
    const bool infoFrame = std::memcmp(infoTag, "Xing", 4) == 0 || std::memcmp(infoTag, "Info", 4) == 0;
    return infoFrame ? tag + static_cast<uint64_t>(info.frame_bytes) : tag;
}

void scanMusicTrack(MusicTrack& track) {
    const uint64_t from = musicAudioStart(track.bytes);
    // The search runs in a player of its own, so it decodes exactly as playback will; the
    // bytes are only moved in and back.
    MusicPlayer probe;
    probe.tracks.push_back(std::move(track));
    probe.currentTrack = 0;
    mp3dec_init(&probe.decoder);
    probe.readOffset = from;
    probe.syncOffset = from;
    probe.searchBytesLeft = kMusicScanBytes;
    probe.searchCallsLeft = kMusicScanCalls;
    const bool sound = decodeMusicFrame(probe);
    track = std::move(probe.tracks[0]);
    track.audioStart = sound ? probe.syncOffset : track.bytes.size();
}

std::vector<MusicTrack> loadMusicTracks(const std::string& folder) {
    std::vector<MusicTrack> tracks = readMusicFiles(folder);
    std::vector<MusicTrack> playable;
    for (MusicTrack& track : tracks) {
        scanMusicTrack(track);
        if (track.bytes.empty() || track.audioStart < track.bytes.size()) playable.push_back(std::move(track));
    }
    return playable;
}

std::string musicLoadLog(size_t count) {
    if (count == 0) return "No music files found; playing without music\n";
    return "Music: " + std::to_string(count) + " track(s)\n";
}

void useMusicTracks(MusicPlayer& player, std::vector<MusicTrack> tracks) {
    player.tracks = std::move(tracks);
    player.frames.reserve(kBufferFrames * 2);
    player.currentTrack = -1;
    renewMusicSearch(player);
    applyPlayerMode(player, player.switchFramesLeft > 0 ? player.pendingMode : player.mode);
}

void setMusicTracks(MusicPlayer& player, std::vector<MusicTrack> tracks) {
    for (MusicTrack& track : tracks) scanMusicTrack(track);
    useMusicTracks(player, std::move(tracks));
}

bool loadMusicFiles(MusicPlayer& player, const std::string& folder, std::string* log) {
    useMusicTracks(player, loadMusicTracks(folder));
    const size_t count = player.tracks.size();
    if (log) *log += musicLoadLog(count);
    return count > 0;
}

void renewMusicSearch(MusicPlayer& player) {
    player.searchBytesLeft = kMusicSearchBytesPerCall;
    player.searchCallsLeft = kMusicSearchCallsPerCall;
}

void setPlayerMode(MusicPlayer& player, MusicMode mode) {
    const uint32_t wanted = static_cast<uint32_t>(mode);
    if (wanted == (player.switchFramesLeft > 0 ? player.pendingMode : player.mode)) return;
    renewMusicSearch(player);
    if (player.playing && player.mode != static_cast<uint32_t>(MusicMode::off)) {
        // A ramp already under way goes on; only its destination changes.
        player.pendingMode = wanted;
        if (player.switchFramesLeft == 0) player.switchFramesLeft = kModeSwitchFrames;
        return;
    }
    applyPlayerMode(player, wanted);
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
        // Spent: the decoder keeps its state and the search goes on from here next time.
        if (player.searchBytesLeft == 0 || player.searchCallsLeft == 0) return false;
        const uint64_t bytesLeft = size - player.readOffset;
        const bool windowed = bytesLeft > static_cast<uint64_t>(kMusicSearchWindow);
        const int available = windowed ? kMusicSearchWindow : static_cast<int>(bytesLeft);
        mp3dec_frame_info_t info{};  // minimp3 leaves the fields unset when it finds no frame
        const int samples = mp3dec_decode_frame(&player.decoder, t.data() + player.readOffset, available,
                                                pcm, &info);
        if (info.frame_bytes <= 0) {
            player.readOffset = size;
            return false;
        }
        uint64_t advance = std::min<uint64_t>(static_cast<uint64_t>(info.frame_bytes), bytesLeft);
        const bool frameFound = info.hz > 0;
        if (!frameFound && windowed) {
            // Only the window's first half had room for the longest frame and the header after
            // it: a frame that starts in the second half is looked for again in the next window.
            advance = std::min<uint64_t>(advance, kMusicSearchWindow / 2);
        }
        player.readOffset += advance;
        if (samples > 0 && appendMusicSamples(player, pcm, samples, info.channels, info.hz)) return true;
        spendSearch(player, advance, frameFound ? advance : static_cast<uint64_t>(available));
        // A decoder left without a frame header (its search found nothing, or it could not
        // read the frame) searches afresh next time: it is as good as a new one from here.
        if (player.decoder.header[0] != 0xFF) player.syncOffset = player.readOffset;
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

bool musicTrackEnded(const MusicPlayer& player) {
    if (player.currentTrack < 0 || static_cast<size_t>(player.currentTrack) >= player.tracks.size()) return true;
    return player.readOffset >= player.tracks[static_cast<size_t>(player.currentTrack)].bytes.size();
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
        player.readOffset = player.tracks[static_cast<size_t>(player.currentTrack)].audioStart;
        player.syncOffset = player.readOffset;
        player.skippedBytes = 0;
        player.frames.clear();
        player.readFrame = 0;
        player.fadeTime = 0.0f;
        player.playing = 1;
        player.fraction = 0.0;
        player.step = 1.0;
        if (ensureMusicFrames(player, 2) || !musicTrackEnded(player)) return true;
    }
    player.playing = 0;
    return false;
}

void mixMusic(MusicPlayer& player, float* out, int32_t frames, float volume) {
    if (!out || frames < 1) return;
    renewMusicSearch(player);
    int32_t i = 0;
    while (i < frames) {
        // Also after a mode change taken in this buffer, which may have stopped the music.
        if (!player.playing || player.mode == static_cast<uint32_t>(MusicMode::off)) return;
        if (ensureMusicFrames(player, 2)) {
            uint64_t k = player.readFrame;
            const float f = static_cast<float>(player.fraction);
            float gain = std::min(player.fadeTime / kFadeSeconds, 1.0f);
            if (player.switchFramesLeft > 0) {
                gain *= static_cast<float>(player.switchFramesLeft) / static_cast<float>(kModeSwitchFrames);
            }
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
            if (player.switchFramesLeft > 0 && --player.switchFramesLeft == 0) {
                applyPlayerMode(player, player.pendingMode);
            }
            continue;
        }
        // The search spent this buffer's allowance on bytes without sound: silence until the
        // next buffer goes on with it.
        if (!musicTrackEnded(player)) return;
        // A track that ends during a ramp-out has nothing more to ramp: the change is taken.
        if (player.switchFramesLeft > 0) {
            applyPlayerMode(player, player.pendingMode);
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
