// Samples of every sound effect at fixed frames, against a small separate rendition of the
// voice formulas: its own copy of the sound table, its own generator for the noise states and
// its own per-frame voice update. The peak and length checks of the synth tests hold for a
// wrong glide, envelope constant, delay or noise seed; these samples do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_engine.h"

namespace {

enum class Wave { sine, square, noise };

struct RefVoiceSpec {
    float startHz, endHz, duration, volume, delay;
    Wave wave;
};

struct RefSound {
    const char* name;
    SoundId id;
    std::vector<RefVoiceSpec> voices;
    std::vector<int> frames;  // frames (from 0) whose sample is compared
};

// The sound table: start Hz, end Hz, duration, volume, delay, waveform of each voice.
const RefSound kSounds[] = {
    {"click", SoundId::click, {{1400, 1100, 0.05f, 0.30f, 0, Wave::sine}}, {2, 30, 700, 1500, 1900}},
    {"build", SoundId::build,
     {{160, 70, 0.18f, 0.55f, 0, Wave::sine}, {0, 0, 0.08f, 0.20f, 0, Wave::noise}},
     {5, 120, 1000, 3000, 5000, 7000}},
    {"bulldoze", SoundId::bulldoze,
     {{0, 0, 0.30f, 0.45f, 0, Wave::noise}, {120, 60, 0.25f, 0.25f, 0, Wave::sine}},
     {7, 300, 2500, 6000, 10000, 11000}},
    {"notice", SoundId::notice,
     {{1046, 1046, 0.08f, 0.30f, 0, Wave::sine}, {1568, 1568, 0.16f, 0.25f, 0.08f, Wave::sine}},
     {10, 1000, 3000, 3540, 3700, 6000, 7000}},
    {"error", SoundId::error, {{180, 150, 0.16f, 0.22f, 0, Wave::square}}, {3, 200, 1700, 4000, 5200, 5800, 6500}},
    {"missionComplete", SoundId::missionComplete,
     {{523, 523, 0.14f, 0.28f, 0, Wave::sine},
      {659, 659, 0.14f, 0.28f, 0.14f, Wave::sine},
      {784, 784, 0.30f, 0.28f, 0.28f, Wave::sine}},
     {20, 3000, 6200, 9000, 12400, 16000, 22000}},
    {"stepBell", SoundId::stepBell,
     {{880, 880, 1.6f, 0.20f, 0, Wave::sine}, {1320, 1320, 1.2f, 0.08f, 0, Wave::sine}},
     {4, 500, 8000, 30000, 52000, 60000, 70000}},
};

struct RefVoice {
    RefVoiceSpec spec;
    bool active = true;
    float elapsed = 0, delay = 0, phase = 0;
    uint32_t noise = 0;
};

// The engine's generator from its seed 12345: x = 1664525 x + 1013904223 (mod 2^32), value
// (x >> 8) / 16777215.
struct RefGenerator {
    uint32_t state = 12345u;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777215.0f;
    }
};

// The voices of one sound started together on a fresh engine, mixed frame by frame.
std::vector<float> referenceSamples(const RefSound& sound, int frames) {
    const float dt = 1.0f / 44100.0f;
    const float twoPi = 6.2831855f;
    RefGenerator gen;
    std::vector<RefVoice> voices;
    for (const RefVoiceSpec& s : sound.voices) {
        RefVoice v;
        v.spec = s;
        v.delay = s.delay;
        v.noise = static_cast<uint32_t>(std::trunc(gen.next() * 100000.0f)) + 7u;
        voices.push_back(v);
    }
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
        float sum = 0;
        for (RefVoice& v : voices) {
            if (!v.active) continue;
            if (v.delay > 0) {
                v.delay -= dt;
                continue;
            }
            v.elapsed += dt;
            if (v.elapsed >= v.spec.duration) {
                v.active = false;
                continue;
            }
            const float p = v.elapsed / v.spec.duration;
            const float f = v.spec.startHz + (v.spec.endHz - v.spec.startHz) * p;
            v.phase = (f * twoPi) * dt + v.phase;
            if (v.phase > twoPi) v.phase -= twoPi;
            float wave = std::sin(v.phase);
            if (v.spec.wave == Wave::square) wave = wave >= 0 ? 1.0f : -1.0f;
            if (v.spec.wave == Wave::noise) {
                v.noise = v.noise * 1664525u + 1013904223u;
                wave = static_cast<float>(v.noise >> 8) / 8388608.0f - 1.0f;
            }
            const float k = v.spec.duration > 0.5f ? 0.6f : 1.5f;
            const float envelope = std::min(300.0f * v.elapsed, 1.0f) * std::exp(k * (-6.0f * p));
            sum += envelope * wave * v.spec.volume;
        }
        out.push_back(sum);
    }
    return out;
}

}  // namespace

TEST(SynthReference, EffectSamplesAtFixedFrames) {
    for (const RefSound& sound : kSounds) {
        SCOPED_TRACE(sound.name);
        const int frames = sound.frames.back() + 1;
        const std::vector<float> want = referenceSamples(sound, frames);

        // Effects alone: no drones (music volume 0), no chime, effects at full volume.
        AudioEngine engine;
        setAudioVolumes(engine, 0.0f, 1.0f);
        engine.chimeTimer = 1.0e9f;
        startSoundVoices(engine, sound.id);
        std::vector<float> got;
        std::vector<float> buffer(kAudioBufferFrames * 2);
        for (int done = 0; done < frames; done += kAudioBufferFrames) {
            const int n = std::min(kAudioBufferFrames, frames - done);
            std::fill(buffer.begin(), buffer.end(), 0.0f);
            mixAudio(engine, buffer.data(), n);
            for (int i = 0; i < n; ++i) got.push_back(buffer[2 * i]);
        }
        for (int f : sound.frames) {
            SCOPED_TRACE(f);
            EXPECT_GT(std::fabs(want[static_cast<size_t>(f)]), 2e-5f) << "a frame where the sound is audible";
            EXPECT_NEAR(got[static_cast<size_t>(f)], want[static_cast<size_t>(f)], 1e-6f);
        }
    }
}
