/*
 * Turns requests from the game into entries in the engine's voice slots and renders them, along
 * with music and drones, each time SDL asks for a buffer. The engine struct is shared by both
 * sides: playSound, loadMusic, setMusicMode and setAudioVolumes change it under DeviceLock, while
 * SDL already holds that lock when it calls audioCallback. mixAudio lets the music player write
 * first, then adds the drones and the voices frame by frame and clips the sum. Effects and chimes
 * share the slots and one random generator, so starting an effect also changes which chimes
 * follow.
 */
#include "audio/audio_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// The header's extern declaration gives this const array external linkage. The chime code in
// mixAudio takes its index modulo 6, so a change of length must be made there too.
const float chimePitches[6] = {293.66f, 329.63f, 349.23f, 392.0f, 440.0f, 523.25f};

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kFrameSeconds = 1.0f / 44100.0f;
constexpr float kAmbientApproach = 1.5f / 44100.0f;  // time constant 2/3 s
constexpr float kDroneStep[2] = {0.010471976f, 0.015707964f};  // 73.5 Hz and 110.25 Hz
constexpr float kSwellRate = 0.43982297f;  // 2 pi x 0.07 Hz
constexpr float kClipKnee = 0.8f;
constexpr float kClipRange = 1.0f - kClipKnee;

// Of the tags, voiceSample compares only kChimeTag, which selects the chime envelope; no table row
// uses it.
struct SoundVoice {
    uint32_t tag;
    float startHz;
    float endHz;
    float duration;
    float volume;
    float delay;
    VoiceWaveform waveform;
};

struct SoundEntry {
    int count;
    SoundVoice voices[3];
};

// Indexed by the numeric value of SoundId, so the rows must stay in the enum's order.
const SoundEntry kSoundTable[7] = {
    // click
    {1, {{0, 1400.0f, 1100.0f, 0.05f, 0.30f, 0.0f, VoiceWaveform::sine}}},
    // build
    {2,
     {{1, 160.0f, 70.0f, 0.18f, 0.55f, 0.0f, VoiceWaveform::sine},
      {2, 0.0f, 0.0f, 0.08f, 0.20f, 0.0f, VoiceWaveform::noise}}},
    // bulldoze
    {2,
     {{2, 0.0f, 0.0f, 0.30f, 0.45f, 0.0f, VoiceWaveform::noise},
      {1, 120.0f, 60.0f, 0.25f, 0.25f, 0.0f, VoiceWaveform::sine}}},
    // notice
    {2,
     {{0, 1046.0f, 1046.0f, 0.08f, 0.30f, 0.0f, VoiceWaveform::sine},
      {0, 1568.0f, 1568.0f, 0.16f, 0.25f, 0.08f, VoiceWaveform::sine}}},
    // error
    {1, {{3, 180.0f, 150.0f, 0.16f, 0.22f, 0.0f, VoiceWaveform::square}}},
    // missionComplete: three rising notes, each delayed until the previous one has sounded
    {3,
     {{0, 523.0f, 523.0f, 0.14f, 0.28f, 0.0f, VoiceWaveform::sine},
      {0, 659.0f, 659.0f, 0.14f, 0.28f, 0.14f, VoiceWaveform::sine},
      {0, 784.0f, 784.0f, 0.30f, 0.28f, 0.28f, VoiceWaveform::sine}}},
    // stepBell
    {2,
     {{4, 880.0f, 880.0f, 1.6f, 0.20f, 0.0f, VoiceWaveform::sine},
      {4, 1320.0f, 1320.0f, 1.2f, 0.08f, 0.0f, VoiceWaveform::sine}}},
};

float clampVolume(float v) {
    if (!(v > 0.0f)) return 0.0f;  // also NaN
    return v < 1.0f ? v : 1.0f;
}

// The slot is not reserved until the caller sets active, so search and claim must happen under the
// same lock.
Voice* firstInactiveVoice(AudioEngine& engine) {
    for (Voice& v : engine.voices) {
        if (!v.active) return &v;
    }
    return nullptr;
}

// One frame of one voice; advances its state.
float voiceSample(Voice& v) {
    if (!v.active) return 0.0f;
    // While the delay runs, elapsed stands still, so the envelope and glide start only when the
    // voice sounds. A waiting voice still occupies its slot.
    if (v.delay > 0.0f) {
        v.delay -= kFrameSeconds;
        return 0.0f;
    }
    v.elapsed += kFrameSeconds;
    // Ending the voice here also keeps a zero duration from reaching the division below.
    if (v.elapsed >= v.duration) {
        v.active = 0;
        return 0.0f;
    }
    const float p = v.elapsed / v.duration;
    const float f = v.startHz + (v.endHz - v.startHz) * p;
    // The phase is accumulated rather than computed from elapsed, so a gliding pitch bends without
    // jumps in the wave. Halfway through the build sound's 160 to 70 Hz glide, f is 115 Hz.
    v.phase = (f * kTwoPi) * kFrameSeconds + v.phase;
    if (v.phase > kTwoPi) v.phase -= kTwoPi;

    float wave;
    switch (v.waveform) {
        case VoiceWaveform::square:
            wave = std::sin(v.phase) >= 0.0f ? 1.0f : -1.0f;
            break;
        case VoiceWaveform::noise:
            v.noiseState = v.noiseState * 1664525u + 1013904223u;
            // The top 24 bits give 0 to 16777215, which this scales to -1 up to just under 1.
            wave = static_cast<float>(v.noiseState >> 8) * (1.0f / 8388608.0f) - 1.0f;
            break;
        default:
            wave = std::sin(v.phase);
            break;
    }

    float envelope;
    if (v.tag == kChimeTag) {
        // A chime rises over 25 ms and then decays by seconds elapsed, not by its share of the
        // duration.
        envelope = std::min(40.0f * v.elapsed, 1.0f) * std::exp(-2.2f * v.elapsed);
        wave += 0.3f * std::sin(2.0f * v.phase);
    } else {
        // Voices longer than half a second decay more gently: exp(-3.6), about 0.027, is left at
        // their end, against exp(-9), about 0.0001, for short ones. The attack reaches full level
        // after 1/300 s, which avoids a click at the start.
        const float k = v.duration > 0.5f ? 0.6f : 1.5f;
        envelope = std::min(300.0f * v.elapsed, 1.0f) * std::exp(k * (-6.0f * p));
    }
    return envelope * wave * v.volume;
}

// Keeps the audio callback out for the lifetime of the object. With device 0 it does nothing, so
// the same code also runs on an engine without a device.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_ != 0) SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() {
        if (device_ != 0) SDL_UnlockAudioDevice(device_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

bool openAudio(AudioEngine& engine, std::string* log) {
    if (engine.device != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (log) *log += std::string("No audio: ") + SDL_GetError() + "\n";
        return false;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kAudioRate;
    want.format = AUDIO_F32LSB;
    want.channels = 2;
    want.samples = kAudioBufferFrames;
    want.callback = audioCallback;
    // SDL keeps this pointer for the callback, so the engine must stay at the same address until
    // closeAudio.
    want.userdata = &engine;
    SDL_AudioSpec have;
    SDL_zero(have);
    // No changes allowed: SDL converts to whatever the hardware wants, the mix stays as written.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        if (log) *log += std::string("No audio device: ") + SDL_GetError() + "\n";
        // Balances the successful SDL_InitSubSystem above, since closeAudio returns early while
        // device is 0.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused. The id is stored before playback starts, so DeviceLock already
    // works when the first callback runs.
    engine.device = device;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void closeAudio(AudioEngine& engine) {
    if (engine.device == 0) return;
    SDL_CloseAudioDevice(engine.device);
    engine.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void setAudioVolumes(AudioEngine& engine, float music, float effects) {
    DeviceLock lock(engine.device);
    engine.musicVolume = clampVolume(music);
    engine.effectsVolume = clampVolume(effects);
}

bool loadMusic(AudioEngine& engine, const std::string& folder, std::string* log) {
    std::vector<MusicTrack> tracks = loadMusicTracks(folder);
    // Taken now because the vector is moved from below.
    const size_t count = tracks.size();
    {
        DeviceLock lock(engine.device);
        useMusicTracks(engine.music, std::move(tracks));
    }
    if (log) *log += musicLoadLog(count);
    return count > 0;
}

void setMusicMode(AudioEngine& engine, MusicMode mode) {
    if (engine.device == 0) return;
    DeviceLock lock(engine.device);
    setPlayerMode(engine.music, mode);
}

float audioRandomUnit(AudioEngine& engine) {
    engine.rngState = engine.rngState * 1664525u + 1013904223u;
    // The divisor is the largest 24-bit value, so the result can be exactly 1; callers that turn
    // it into an index must allow for that.
    return static_cast<float>(engine.rngState >> 8) / 16777215.0f;
}

// Takes no lock itself: with a device open, the caller must hold it. Every field is overwritten,
// so nothing carries over from the slot's previous voice.
void startVoice(AudioEngine& engine, uint32_t tag, float startHz, float endHz, float duration, float volume,
                float delay, VoiceWaveform waveform) {
    Voice* v = firstInactiveVoice(engine);
    if (!v) return;
    v->active = 1;
    v->tag = tag;
    v->waveform = waveform;
    v->elapsed = 0.0f;
    v->delay = delay;
    v->duration = duration;
    v->startHz = startHz;
    v->endHz = endHz;
    v->volume = volume;
    v->phase = 0.0f;
    // Seeds range from 7 to 100007; a draw of 0.5 gives 50007. The draw is made for tones as well
    // as noise, so each started voice advances the generator once.
    v->noiseState = static_cast<uint32_t>(std::trunc(audioRandomUnit(engine) * 100000.0f)) + 7u;
}

void startSoundVoices(AudioEngine& engine, SoundId id) {
    const uint32_t index = static_cast<uint32_t>(id);
    if (index >= sizeof(kSoundTable) / sizeof(kSoundTable[0])) return;
    const SoundEntry& entry = kSoundTable[index];
    for (int i = 0; i < entry.count; ++i) {
        const SoundVoice& s = entry.voices[i];
        startVoice(engine, s.tag, s.startHz, s.endHz, s.duration, s.volume, s.delay, s.waveform);
    }
}

void playSound(AudioEngine& engine, SoundId id) {
    if (engine.device == 0) return;
    DeviceLock lock(engine.device);
    startSoundVoices(engine, id);
}

float softClipSample(float x) {
    const float magnitude = std::fabs(x);
    // The negated test also returns NaN unchanged. Above the knee the curve starts with slope 1,
    // so it joins the straight part smoothly: an input of 1.0 gives 0.8 + 0.2 x tanh(1), about
    // 0.952.
    if (!(magnitude > kClipKnee)) return x;
    const float clipped = kClipKnee + kClipRange * std::tanh((magnitude - kClipKnee) / kClipRange);
    return x < 0.0f ? -clipped : clipped;
}

void mixAudio(AudioEngine& engine, float* out, int32_t frames) {
    if (!out || frames <= 0) return;
    mixMusic(engine.music, out, frames, engine.musicVolume);
    // Read after mixMusic, which can start or stop playback, and then held as the target for the
    // whole buffer.
    const bool musicPlaying = engine.music.mode != static_cast<uint32_t>(MusicMode::off) && engine.music.playing;
    const float target = musicPlaying ? 0.0f : 1.0f;

    for (int32_t i = 0; i < frames; ++i) {
        // Moves a fixed fraction of the remaining gap per frame. After music starts, a full level
        // falls to 0.5 in about 0.46 s, and from then on no new chimes begin.
        engine.ambientLevel += (target - engine.ambientLevel) * kAmbientApproach;
        for (int d = 0; d < 2; ++d) {
            engine.dronePhase[d] += kDroneStep[d];
            if (engine.dronePhase[d] > kTwoPi) engine.dronePhase[d] -= kTwoPi;
        }
        // A 0.07 Hz swell on the lower drone, counted from the start of each buffer.
        const float swell = std::sin(kSwellRate * static_cast<float>(i) / 44100.0f);
        const float drone = ((0.2f * swell + 0.8f) * (std::sin(engine.dronePhase[0]) * 0.035f) +
                             std::sin(engine.dronePhase[1]) * 0.022f) *
                            engine.ambientLevel;

        engine.chimeTimer -= kFrameSeconds;
        if (engine.chimeTimer <= 0.0f) {
            // Both numbers are drawn even when no chime can start, so the sequence stays the same.
            const float r1 = audioRandomUnit(engine);
            const float r2 = audioRandomUnit(engine);
            // The next chime is due in 1.2 to 2.8 s; r1 = 0.5 gives 2.0 s.
            engine.chimeTimer = r1 * 1.6f + 1.2f;
            // A draw of exactly 1 gives 6, which the modulo wraps to the first pitch instead of
            // reading past the array.
            const float pitch = chimePitches[static_cast<int>(std::trunc(r2 * 6.0f)) % 6];
            Voice* v = engine.ambientLevel >= 0.5f ? firstInactiveVoice(engine) : nullptr;
            if (v) {
                v->active = 1;
                v->tag = kChimeTag;
                v->waveform = VoiceWaveform::sine;
                v->elapsed = 0.0f;
                v->delay = 0.0f;
                v->duration = 2.2f;
                v->startHz = pitch;
                v->endHz = pitch;
                v->volume = 0.1f;
                v->phase = 0.0f;
                v->noiseState = 3;
            }
        }

        float sum = 0.0f;
        for (Voice& v : engine.voices) sum += voiceSample(v);

        // Chimes are voices, so they follow the effects volume while the drones follow the music
        // volume. A chime already ringing is not faded by ambientLevel.
        const float value = drone * engine.musicVolume + sum * engine.effectsVolume;
        for (int c = 0; c < 2; ++c) {
            float& sample = out[2 * i + c];
            // The sample already holds the scaled music, so the limiter acts on the complete mix.
            sample = softClipSample(sample + value);
        }
    }
}

void SDLCALL audioCallback(void* userData, Uint8* stream, int length) {
    if (!stream || length <= 0) return;
    // mixAudio adds to what the buffer holds, so it must start at zero; this also leaves silence
    // when there is no engine.
    std::memset(stream, 0, static_cast<size_t>(length));
    if (!userData) return;
    // A frame is two 4-byte floats, so 8192 bytes make 1024 frames.
    mixAudio(*static_cast<AudioEngine*>(userData), reinterpret_cast<float*>(stream), length / 8);
}
