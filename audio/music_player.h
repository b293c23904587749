// The MP3 music: up to 16 files read whole at start-up, decoded frame by frame on the audio
// thread, resampled to 44100 Hz by linear interpolation, faded in over 1.2 s at every track
// start, and sequenced by the current MusicMode (menu repeats the first track, game plays all
// tracks in turn).
#pragma once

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
    // Byte offset where playback decodes from: past a leading Xing/Info frame (an encoder's
    // header frame that holds no sound), else 0. Set by setMusicTracks.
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
};

// Length of the ramp-out at a mode change: 441 output frames, 10 ms.
constexpr int32_t kModeSwitchFrames = 441;

// Lowest and highest sample rate an MPEG audio frame can carry; frames outside are skipped.
constexpr int32_t kMusicMinRate = 8000;
constexpr int32_t kMusicMaxRate = 48000;

// Reads "music1.mp3", "music2.mp3", ... (up to 16) from the folder (UTF-8, ending in a path
// separator) until the first file that cannot be opened or read. No file is held open.
std::vector<MusicTrack> readMusicFiles(const std::string& folder);

// The byte offset past a leading Xing/Info frame of an MP3 file (and whatever precedes that
// frame), or 0 when the first frame is not one.
uint64_t musicAudioStart(const std::vector<uint8_t>& bytes);

// Replaces the track list and finds where each track's sound starts (musicAudioStart).
// Playback restarts from track 0 when a mode that plays is set (a pending mode change is taken
// at once), so the player never points into a list that is gone. Reserves the decode buffer,
// so the audio thread never grows it.
void setMusicTracks(MusicPlayer& player, std::vector<MusicTrack> tracks);

// readMusicFiles + setMusicTracks; true when at least one track was loaded. With a log, appends
// "No music files found; playing without music\n" or "Music: N track(s)\n".
bool loadMusicFiles(MusicPlayer& player, const std::string& folder, std::string* log);

// The same mode as now (or as the pending change) changes nothing. Otherwise, while a track
// sounds, it is ramped out over kModeSwitchFrames frames of mixMusic and the change waits for
// the ramp's end; with nothing sounding it happens at once. The change stores the mode, stops
// playback and, for menu or game with at least one track, starts again from track 0.
void setPlayerMode(MusicPlayer& player, MusicMode mode);

// Starts the first track, from index on (wrapping round the list), that yields two frames.
bool startTrackFrom(MusicPlayer& player, int32_t index);

// Appends the next decoded MP3 frame of the current track to `frames`; false at the track's end.
bool decodeMusicFrame(MusicPlayer& player);

// Appends one decoded frame (interleaved 16-bit samples, `samples` per channel) to `frames` and
// sets `step` from its rate. A frame with other than one or two channels, a rate outside
// kMusicMinRate..kMusicMaxRate or more samples than an MP3 frame holds is not taken: false.
bool appendMusicSamples(MusicPlayer& player, const int16_t* pcm, int32_t samples, int32_t channels, int32_t rate);

// Makes n frames available from readFrame on (compacting the buffer first when much of it has
// been played); false when the track ends before that.
bool ensureMusicFrames(MusicPlayer& player, uint64_t n);

// Adds `frames` stereo output frames of music, scaled by volume, to out (interleaved).
void mixMusic(MusicPlayer& player, float* out, int32_t frames, float volume);
