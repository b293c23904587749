// The MP3 music: up to 16 files read whole at start-up (regular files of at most
// kMusicMaxTrackBytes, opened without waiting), decoded frame by frame on the audio
// thread, resampled to 44100 Hz by linear interpolation, faded in over 1.2 s at every track
// start, and sequenced by the current MusicMode (menu repeats the first track, game plays all
// tracks in turn). The frame search does bounded work per buffer, so a damaged file costs
// silence where it is damaged, never a stalled mix; a file in which loading finds no sound is
// left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "minimp3.h"

enum class MusicMode : uint32_t {
    off = 0,
    menu = 1,  // the first track repeats
    game = 2,  // all tracks in turn
};

// The complete bytes of one music file, kept for the whole run.
struct MusicTrack {
    std::vector<uint8_t> bytes;
    // Byte offset where playback decodes from, set by scanMusicTrack: past leading ID3v2 tags
    // and a Xing/Info frame (an encoder's header frame that holds no sound), and past whatever
    // precedes the frames that first yield sound; the size of the track when its scan found
    // no sound (it never plays).
    uint64_t audioStart = 0;
};

struct MusicPlayer {
    std::vector<MusicTrack> tracks;  // in file-number order
    uint32_t mode = static_cast<uint32_t>(MusicMode::off);
    int32_t currentTrack = -1;
    uint8_t playing = 0;
    mp3dec_t decoder{};       // all zero is minimp3's initialised state; reset at every track start
    uint64_t readOffset = 0;  // byte offset of the next MP3 frame in the current track
    std::vector<float> frames;  // decoded stereo frames (left, right) at the track's own rate
    uint64_t readFrame = 0;     // index of the current frame in `frames`
    double fraction = 0.0;      // position between readFrame and the next frame, 0 to 1
    double step = 1.0;          // source frames per output frame: track rate / 44100
    float fadeTime = 0.0f;      // seconds played since the track started
    // A mode change while music sounds first ramps the old track out over kModeSwitchFrames
    // output frames (a cut would click), then takes pendingMode.
    uint32_t pendingMode = static_cast<uint32_t>(MusicMode::off);
    int32_t switchFramesLeft = 0;  // output frames of the ramp still to play; 0: no change pending
    // Where the decoder last began afresh in the current track (its start, or where a call left
    // it without a frame header): a new decoder started here gives the same frames from here on.
    uint64_t syncOffset = 0;
    uint64_t skippedBytes = 0;  // bytes of the current track passed over without sound
    // What the frame search may still go through without sound before it waits for the next
    // mixing call (renewMusicSearch): searched bytes, and decoder calls.
    uint64_t searchBytesLeft = 0;
    uint32_t searchCallsLeft = 0;
};

// Length of the ramp-out at a mode change: 441 output frames, 10 ms.
constexpr int32_t kModeSwitchFrames = 441;

// Lowest and highest sample rate an MPEG audio frame can carry; frames outside are skipped.
constexpr int32_t kMusicMinRate = 8000;
constexpr int32_t kMusicMaxRate = 48000;

// The longest MPEG audio frame of the standard bitrate tables (layer II at 384 kbit/s and
// 32 kHz, padded). Free-format frames (whose header gives no length) are found up to this
// length too; minimp3 would take them up to 2304 bytes, which only bitrates beyond the tables
// give.
constexpr int kMusicLongestFrame = 1729;
// Bytes the decoder is shown per call. It takes a frame only with the next frame's header in
// view, and finds the length of a free-format frame (one whose header gives none) only with
// two more headers within twice that length: so twice the longest frame and a header. Its
// search makes up to 2304 tries at every byte that looks like a free-format header, so a call
// costs about the square of the bytes shown: a larger window would let one call on damaged
// bytes take a good part of a buffer's time.
constexpr int kMusicSearchWindow = 2 * (kMusicLongestFrame + 4);
// What one mixing call (or one mode change) lets the search go through without finding sound:
// searched bytes (a window without a frame counts whole, a frame without sound by the bytes up
// to its end) and decoder calls. Where it runs out, the rest of that buffer is silent and the
// next one goes on from there: about one window without a frame, or 256 frames without sound.
constexpr uint64_t kMusicSearchBytesPerCall = 1024;
constexpr uint32_t kMusicSearchCallsPerCall = 256;
// How much the scan of a loaded track searches for its first sound before it gives up.
constexpr uint64_t kMusicScanBytes = 64 * 1024;
constexpr uint32_t kMusicScanCalls = 4096;

// A music file larger than this ends the list like a missing one: every track is held in
// memory for the whole run. 64 MiB holds 25 minutes at 320 kbit/s, the highest MP3 bitrate.
constexpr size_t kMusicMaxTrackBytes = size_t(64) << 20;

// Reads "music1.mp3", "music2.mp3", ... (up to 16) from the folder (UTF-8, ending in a path
// separator) until the first file that cannot be opened or read. Only a regular file of at most
// kMusicMaxTrackBytes is read; anything else in a track's place (a named pipe, a device, a
// folder, a link to nothing, a longer file) counts as missing, and is refused at once, without
// waiting for a writer. No file is held open.
std::vector<MusicTrack> readMusicFiles(const std::string& folder);

// The byte offset past the leading ID3v2 tags and past a Xing/Info frame that follows them
// (with whatever precedes that frame), or past the tags alone (0 without one) when the first
// frame is not one. Looks at one search window of bytes after the tags.
uint64_t musicAudioStart(const std::vector<uint8_t>& bytes);

// Sets the track's audioStart: musicAudioStart, then a search of up to kMusicScanBytes searched
// bytes (and kMusicScanCalls decoder calls) for the first frame that yields sound, as playback
// decodes; audioStart is where that decoding began afresh, or the size when none was found.
void scanMusicTrack(MusicTrack& track);

// readMusicFiles, each track scanned; a track whose scan found no sound is left out like a
// missing file (an empty file stays, an empty track that never plays).
std::vector<MusicTrack> loadMusicTracks(const std::string& folder);

// The start-up log line for a loaded track count: "No music files found; playing without
// music\n" or "Music: N track(s)\n".
std::string musicLoadLog(size_t count);

// Replaces the track list with tracks already scanned. Playback restarts from track 0 when a
// mode that plays is set (a pending mode change is taken at once), so the player never points
// into a list that is gone. Reserves the decode buffer, so the audio thread never grows it.
void useMusicTracks(MusicPlayer& player, std::vector<MusicTrack> tracks);

// scanMusicTrack for every track, then useMusicTracks.
void setMusicTracks(MusicPlayer& player, std::vector<MusicTrack> tracks);

// loadMusicTracks + useMusicTracks; true when at least one track was loaded. With a log,
// appends musicLoadLog.
bool loadMusicFiles(MusicPlayer& player, const std::string& folder, std::string* log);

// Gives the frame search the allowance of one mixing call (kMusicSearchBytesPerCall searched
// bytes and kMusicSearchCallsPerCall decoder calls without sound). mixMusic, setPlayerMode and
// useMusicTracks call it on entry.
void renewMusicSearch(MusicPlayer& player);

// The same mode as now (or as the pending change) changes nothing. Otherwise, while a track
// sounds, it is ramped out over kModeSwitchFrames frames of mixMusic and the change waits for
// the ramp's end; with nothing sounding it happens at once. The change stores the mode, stops
// playback and, for menu or game with at least one track, starts again from track 0.
void setPlayerMode(MusicPlayer& player, MusicMode mode);

// Starts the first track, from index on (wrapping round the list), that yields two frames; a
// track whose search spent the allowance first counts as started (its sound follows in a later
// mixing call). A track whose scan found no sound is passed over at once.
bool startTrackFrom(MusicPlayer& player, int32_t index);

// Appends the next decoded MP3 frame of the current track to `frames`. The decoder sees at most
// kMusicSearchWindow bytes per call; the bytes passed over without sound are counted in
// skippedBytes, and what was searched for them spends the search allowance. False at the
// track's end (readOffset at its size) or when the allowance is spent (readOffset short of
// it: the search goes on after renewMusicSearch).
bool decodeMusicFrame(MusicPlayer& player);

// Appends one decoded frame (interleaved 16-bit samples, `samples` per channel) to `frames` and
// sets `step` from its rate. A frame with other than one or two channels, a rate outside
// kMusicMinRate..kMusicMaxRate or more samples than an MP3 frame holds is not taken: false.
bool appendMusicSamples(MusicPlayer& player, const int16_t* pcm, int32_t samples, int32_t channels, int32_t rate);

// Makes n frames available from readFrame on (compacting the buffer first when much of it has
// been played); false when the track ends before that or the search allowance is spent.
bool ensureMusicFrames(MusicPlayer& player, uint64_t n);

// True when the current track has no bytes left to decode.
bool musicTrackEnded(const MusicPlayer& player);

// Adds `frames` stereo output frames of music, scaled by volume, to out (interleaved). Where
// the search allowance runs out before the sound resumes, the rest of out gets no music.
void mixMusic(MusicPlayer& player, float* out, int32_t frames, float volume);
