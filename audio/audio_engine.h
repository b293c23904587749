// The game's sound: one SDL output device (44100 Hz, stereo, 32-bit float, 1024-frame buffers)
// whose callback mixes the MP3 music, a 24-voice synthesiser for the sound effects and an
// ambient bed of two low drones with random chimes that fades in whenever no music plays.
//
// Threading: the callback runs on SDL's audio thread with the device lock held; every
// operation below that changes what the callback reads takes the same lock while a device is
// open. mixAudio itself is a pure function of the engine, so it runs without any device.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "audio/music_player.h"

enum class SoundId : uint32_t {
    click = 0,
    build = 1,
    bulldoze = 2,
    notice = 3,
    error = 4,
    missionComplete = 5,
    stepBell = 6,
};

// Any other value plays a sine.
enum class VoiceWaveform : uint32_t {
    sine = 0,
    square = 1,  // +1 where the sine of the phase is 0 or more, else -1
    noise = 2,
};

// The tag of an ambient chime, which has its own envelope and overtone.
constexpr uint32_t kChimeTag = 5;
constexpr int kVoiceCount = 24;
constexpr int kAudioRate = 44100;
constexpr int kAudioBufferFrames = 1024;

struct Voice {
    uint8_t active = 0;
    uint32_t tag = 0;
    VoiceWaveform waveform = VoiceWaveform::sine;
    float elapsed = 0.0f;   // seconds since the voice began to sound
    float delay = 0.0f;     // seconds of silence before it sounds
    float duration = 0.0f;  // seconds
    float startHz = 0.0f;   // the pitch glides linearly from startHz to endHz
    float endHz = 0.0f;
    float volume = 0.0f;
    float phase = 0.0f;  // radians
    uint32_t noiseState = 1;
};

struct AudioEngine {
    SDL_AudioDeviceID device = 0;  // 0: no device
    float musicVolume = 0.5f;      // 0 to 1; scales the music and the ambient bed
    float effectsVolume = 0.7f;    // 0 to 1; scales the voices
    MusicPlayer music;
    float ambientLevel = 1.0f;  // 0 to 1, follows its target smoothly
    Voice voices[kVoiceCount];
    float dronePhase[2] = {0.0f, 0.0f};  // radians
    float chimeTimer = 1.0f;             // seconds to the next chime
    uint32_t rngState = 12345;
};

// Pitches of the ambient chimes, Hz.
extern const float chimePitches[6];

// Initialises SDL's audio subsystem and opens the default output device, playing at once.
// On failure appends "No audio: <SDL error>\n" (subsystem) or "No audio device: <SDL error>\n"
// to *log when given, leaves device 0 and returns false; the game then runs silent.
bool openAudio(AudioEngine& engine, std::string* log);

// Closes the device when one is open (waiting for a running callback to end); device = 0.
void closeAudio(AudioEngine& engine);

// Stores both volumes, each clamped to 0..1 (settings pass their percentages / 100).
void setAudioVolumes(AudioEngine& engine, float music, float effects);

// Loads "music1.mp3".. "music16.mp3" from the folder (UTF-8, ending in a path separator),
// leaving out a file in which no sound was found (loadMusicTracks). The files are read and
// scanned before the device lock is taken, so the mix never waits on the disk or the scan.
// Works without a device too; true when at least one track was loaded.
bool loadMusic(AudioEngine& engine, const std::string& folder, std::string* log);

// Passes the mode to the music player; without a device it does nothing.
void setMusicMode(AudioEngine& engine, MusicMode mode);

// The engine's one random generator: a value in 0 to 1.
float audioRandomUnit(AudioEngine& engine);

// Takes the first inactive voice; with all 24 busy the voice is dropped and the generator does
// not advance.
void startVoice(AudioEngine& engine, uint32_t tag, float startHz, float endHz, float duration, float volume,
                float delay, VoiceWaveform waveform);

// Starts the voices of one sound effect, in table order, without any lock: playSound's work,
// also what a test or a benchmark calls on an engine that has no device. Unknown ids play nothing.
void startSoundVoices(AudioEngine& engine, SoundId id);

// Without a device nothing; otherwise startSoundVoices under the device lock.
void playSound(AudioEngine& engine, SoundId id);

// Mixes one buffer of `frames` stereo frames into out (interleaved, already zeroed or holding
// what should be mixed under the effects): music, ambient bed, voices, soft clip above 0.8.
void mixAudio(AudioEngine& engine, float* out, int32_t frames);

// The SDL callback: zeroes the stream and mixes length / 8 frames; userData is the engine.
void SDLCALL audioCallback(void* userData, Uint8* stream, int length);

// The mixer's limiter: identity up to 0.8 in magnitude, then a tanh knee that approaches 1.
float softClipSample(float x);
