// The synthesiser, ambient bed and mixer, run headless through mixAudio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "audio/audio_engine.h"

namespace {

// Mixes `frames` frames in device-sized buffers and returns the left channel.
std::vector<float> mixLeft(AudioEngine& engine, int frames) {
    std::vector<float> left;
    left.reserve(static_cast<size_t>(frames));
    std::vector<float> buffer(kAudioBufferFrames * 2);
    for (int done = 0; done < frames; done += kAudioBufferFrames) {
        const int n = std::min(kAudioBufferFrames, frames - done);
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        mixAudio(engine, buffer.data(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(buffer[2 * i], buffer[2 * i + 1]) << "the mix is the same on both channels";
            left.push_back(buffer[2 * i]);
        }
    }
    return left;
}

int seconds(double s) { return static_cast<int>(s * kAudioRate + 0.5); }

float peak(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) p = std::max(p, std::fabs(samples[i]));
    return p;
}

// Effects alone: no drone (music volume 0) and no chime within the test.
AudioEngine effectsOnly(float effects = 1.0f) {
    AudioEngine engine;
    setAudioVolumes(engine, 0.0f, effects);
    engine.chimeTimer = 1.0e9f;
    return engine;
}

int activeVoices(const AudioEngine& engine) {
    int n = 0;
    for (const Voice& v : engine.voices) n += v.active ? 1 : 0;
    return n;
}

struct EffectCase {
    const char* name;
    SoundId id;
    int voices;
    double length;      // seconds until the last voice ends
    float volumeSum;    // bound of the summed voice volumes
};

void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

class EffectTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectTest, SoundsBoundedAndEnds) {
    const EffectCase& c = GetParam();
    AudioEngine engine = effectsOnly();
    startSoundVoices(engine, c.id);
    ASSERT_EQ(activeVoices(engine), c.voices);

    const std::vector<float> out = mixLeft(engine, seconds(c.length + 0.1));
    for (float x : out) ASSERT_TRUE(std::isfinite(x));
    EXPECT_GT(peak(out), 0.02f);
    EXPECT_LE(peak(out), c.volumeSum + 1e-6f);
    // Silent once its last voice has run out (give or take the drift of the single-precision
    // clocks), and every voice is free again.
    EXPECT_EQ(peak(out, static_cast<size_t>(seconds(c.length * 1.005)) + 10), 0.0f);
    EXPECT_EQ(activeVoices(engine), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, EffectTest,
    ::testing::Values(EffectCase{"click", SoundId::click, 1, 0.05, 0.30f},
                      EffectCase{"build", SoundId::build, 2, 0.18, 0.75f},
                      EffectCase{"bulldoze", SoundId::bulldoze, 2, 0.30, 0.70f},
                      EffectCase{"notice", SoundId::notice, 2, 0.24, 0.55f},
                      EffectCase{"error", SoundId::error, 1, 0.16, 0.22f},
                      EffectCase{"missionComplete", SoundId::missionComplete, 3, 0.58, 0.84f},
                      EffectCase{"stepBell", SoundId::stepBell, 2, 1.6, 0.28f}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

TEST(Synth, UnknownSoundPlaysNothing) {
    AudioEngine engine = effectsOnly();
    startSoundVoices(engine, static_cast<SoundId>(7));
    startSoundVoices(engine, static_cast<SoundId>(0xFFFFFFFFu));
    EXPECT_EQ(activeVoices(engine), 0);
    EXPECT_EQ(engine.rngState, 12345u);
}

TEST(Synth, ErrorIsSquareGlidingFrom180To150Hz) {
    AudioEngine engine = effectsOnly();
    startSoundVoices(engine, SoundId::error);
    const std::vector<float> out = mixLeft(engine, seconds(0.16));

    // A square wave: every sample is the envelope itself, with a sign.
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        const double t = static_cast<double>(i + 1) / kAudioRate;
        const double envelope = std::min(300.0 * t, 1.0) * std::exp(-1.5 * 6.0 * t / 0.16);
        ASSERT_NEAR(std::fabs(out[i]), 0.22 * envelope, 1e-4) << i;
    }
    std::vector<int> flips;
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i] == 0.0f) continue;
        if ((out[i] > 0.0f) != (out[i - 1] > 0.0f) && out[i - 1] != 0.0f) flips.push_back(static_cast<int>(i));
    }
    // About 2 x 165 Hz x 0.16 s sign changes in all.
    EXPECT_GE(flips.size(), 50u);
    EXPECT_LE(flips.size(), 55u);
    ASSERT_GE(flips.size(), 3u);
    // Half a period is 122.5 frames at 180 Hz at the start and 147 frames at 150 Hz at the end.
    EXPECT_NEAR(flips[0], 122.5, 3.0);
    EXPECT_NEAR(flips[flips.size() - 1] - flips[flips.size() - 2], 147.0, 3.0);
}

TEST(Synth, DelayedNoteWaitsBeforeItSounds) {
    AudioEngine engine = effectsOnly();
    startSoundVoices(engine, SoundId::missionComplete);
    mixLeft(engine, seconds(0.28) - 20);
    EXPECT_EQ(engine.voices[2].elapsed, 0.0f);
    EXPECT_GT(engine.voices[2].delay, 0.0f);
    mixLeft(engine, 40);
    EXPECT_GT(engine.voices[2].elapsed, 0.0f);
    // Only the third note is left from 0.28 s on, pitched at 784 Hz: one sign change per
    // 28.1 frames.
    const std::vector<float> out = mixLeft(engine, seconds(0.1));
    int flips = 0;
    for (size_t i = 1; i < out.size(); ++i) flips += (out[i] >= 0.0f) != (out[i - 1] >= 0.0f) ? 1 : 0;
    EXPECT_NEAR(flips, 2 * 784 * 0.1, 3.0);
}

TEST(Synth, VoicesAreRecycledPast24) {
    AudioEngine engine = effectsOnly();
    for (int i = 0; i < 12; ++i) startSoundVoices(engine, SoundId::stepBell);
    ASSERT_EQ(activeVoices(engine), kVoiceCount);

    // A 25th voice is dropped without a trace, and the generator does not move.
    const uint32_t rng = engine.rngState;
    startSoundVoices(engine, SoundId::click);
    EXPECT_EQ(engine.rngState, rng);
    for (const Voice& v : engine.voices) EXPECT_EQ(v.tag, 4u);

    // A chime that comes due while every voice is busy is skipped the same way, but its two
    // random numbers are still drawn.
    engine.chimeTimer = 0.5f / kAudioRate;
    mixLeft(engine, 1);
    EXPECT_GT(engine.chimeTimer, 1.0f);
    EXPECT_NE(engine.rngState, rng);
    for (const Voice& v : engine.voices) EXPECT_EQ(v.tag, 4u);

    // Once the bells have rung out the voices serve again, the first one first.
    engine.chimeTimer = 1.0e9f;
    mixLeft(engine, seconds(1.65));
    EXPECT_EQ(activeVoices(engine), 0);
    startSoundVoices(engine, SoundId::click);
    EXPECT_TRUE(engine.voices[0].active);
    EXPECT_EQ(engine.voices[0].tag, 0u);
    EXPECT_EQ(activeVoices(engine), 1);
}

TEST(Mixer, SoftClip) {
    struct Case {
        float in;
        float want;
    };
    const float knee = 1.0f - 0.8f;
    const Case cases[] = {
        {0.0f, 0.0f},
        {0.5f, 0.5f},
        {0.8f, 0.8f},
        {-0.8f, -0.8f},
        {0.9f, 0.8f + knee * std::tanh(0.5f)},
        {-0.9f, -(0.8f + knee * std::tanh(0.5f))},
        {-3.0f, -1.0f},
        {50.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(softClipSample(c.in), c.want) << c.in;
        // The mixer applies it to what the buffer already holds plus its own layers (silent here).
        AudioEngine engine;
        setAudioVolumes(engine, 0.0f, 0.0f);
        float frame[2] = {c.in, c.in};
        mixAudio(engine, frame, 1);
        EXPECT_FLOAT_EQ(frame[0], c.want) << c.in;
        EXPECT_FLOAT_EQ(frame[1], c.want) << c.in;
    }
    EXPECT_NEAR(softClipSample(0.9f), 0.892f, 0.0005f);

    // All 24 voices at once, loud noise and low sines: the mix stays within -1..1.
    AudioEngine loud = effectsOnly();
    setAudioVolumes(loud, 1.0f, 1.0f);
    for (int i = 0; i < 12; ++i) startSoundVoices(loud, i % 2 ? SoundId::build : SoundId::bulldoze);
    const std::vector<float> out = mixLeft(loud, seconds(0.3));
    EXPECT_GT(peak(out), 0.9f);
    EXPECT_LE(peak(out), 1.0f);
}

TEST(Mixer, VolumesScaleTheirLayers) {
    // Effects: the same sounds at half the effects volume are half as loud.
    AudioEngine full = effectsOnly(1.0f);
    AudioEngine half = effectsOnly(0.5f);
    for (AudioEngine* e : {&full, &half}) {
        startSoundVoices(*e, SoundId::stepBell);
        startSoundVoices(*e, SoundId::bulldoze);
    }
    const std::vector<float> a = mixLeft(full, seconds(0.5));
    const std::vector<float> b = mixLeft(half, seconds(0.5));
    ASSERT_LT(peak(a), 0.8f) << "stay below the soft clip";
    for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(b[i], a[i] * 0.5f, 1e-6f) << i;

    // The ambient bed follows the music volume and not the effects volume.
    AudioEngine bedFull, bedHalf;
    setAudioVolumes(bedFull, 1.0f, 0.0f);
    setAudioVolumes(bedHalf, 0.5f, 1.0f);
    bedFull.chimeTimer = bedHalf.chimeTimer = 1.0e9f;
    const std::vector<float> c = mixLeft(bedFull, seconds(0.2));
    const std::vector<float> d = mixLeft(bedHalf, seconds(0.2));
    EXPECT_GT(peak(c), 0.03f);
    EXPECT_LT(peak(c), 0.06f);
    for (size_t i = 0; i < c.size(); ++i) ASSERT_NEAR(d[i], c[i] * 0.5f, 1e-7f) << i;

    // Out-of-range volumes are held to 0..1.
    AudioEngine e;
    setAudioVolumes(e, 1.5f, -0.2f);
    EXPECT_EQ(e.musicVolume, 1.0f);
    EXPECT_EQ(e.effectsVolume, 0.0f);
    setAudioVolumes(e, std::nanf(""), 0.25f);
    EXPECT_EQ(e.musicVolume, 0.0f);
    EXPECT_EQ(e.effectsVolume, 0.25f);
}

TEST(Mixer, AmbientBedFadesInWithoutMusic) {
    // As right after music stopped: the bed is down and rises again, passing half its level
    // after about 0.46 s; no chime starts below that.
    AudioEngine engine;
    setAudioVolumes(engine, 1.0f, 1.0f);
    engine.ambientLevel = 0.0f;
    engine.chimeTimer = 0.3f;
    const std::vector<float> out = mixLeft(engine, seconds(0.44));
    EXPECT_LT(engine.ambientLevel, 0.5f);
    EXPECT_GT(engine.ambientLevel, 0.45f);
    EXPECT_EQ(activeVoices(engine), 0) << "the chime due at 0.3 s was skipped";
    EXPECT_GT(engine.chimeTimer, 1.0f);
    EXPECT_LT(peak(out, 0, 1000), peak(out, out.size() - 1000)) << "the drones grow louder";
    mixLeft(engine, seconds(0.04));
    EXPECT_GE(engine.ambientLevel, 0.5f);

    // At full level the chimes come every 1.2 to 2.8 s, one of the six pitches, as voice 0.
    engine.ambientLevel = 1.0f;
    engine.chimeTimer = 0.01f;
    mixLeft(engine, seconds(0.02));
    ASSERT_EQ(activeVoices(engine), 1);
    const Voice& chime = engine.voices[0];
    EXPECT_EQ(chime.tag, kChimeTag);
    EXPECT_FLOAT_EQ(chime.duration, 2.2f);
    EXPECT_EQ(chime.startHz, chime.endHz);
    EXPECT_NE(std::find(std::begin(chimePitches), std::end(chimePitches), chime.startHz), std::end(chimePitches));
    EXPECT_GE(engine.chimeTimer, 1.2f - 0.02f);
    EXPECT_LE(engine.chimeTimer, 2.8f);
    engine.chimeTimer = 1.0e9f;
    const std::vector<float> ring = mixLeft(engine, seconds(2.3));
    EXPECT_EQ(activeVoices(engine), 0);
    EXPECT_GT(peak(ring), 0.06f) << "the chime sounds over the drones";
}

TEST(Mixer, SameCallsGiveTheSameNoise) {
    auto render = [](int warmUpDraws) {
        AudioEngine engine = effectsOnly();
        for (int i = 0; i < warmUpDraws; ++i) audioRandomUnit(engine);
        startSoundVoices(engine, SoundId::bulldoze);
        startSoundVoices(engine, SoundId::build);
        return mixLeft(engine, seconds(0.3));
    };
    EXPECT_EQ(render(0), render(0));
    EXPECT_NE(render(0), render(1));

    // The generator's first value from the seed 12345.
    AudioEngine engine;
    const uint32_t next = 12345u * 1664525u + 1013904223u;
    EXPECT_FLOAT_EQ(audioRandomUnit(engine), static_cast<float>(next >> 8) / 16777215.0f);
    startVoice(engine, 2, 0, 0, 0.1f, 0.2f, 0, VoiceWaveform::noise);
    const uint32_t after = next * 1664525u + 1013904223u;
    EXPECT_EQ(engine.voices[0].noiseState,
              static_cast<uint32_t>(std::trunc(static_cast<float>(after >> 8) / 16777215.0f * 100000.0f)) + 7u);
}

TEST(Mixer, CallbackZeroesThenMixes) {
    AudioEngine a = effectsOnly();
    startSoundVoices(a, SoundId::notice);
    AudioEngine b = a;

    std::vector<float> stream(kAudioBufferFrames * 2, 123.0f);
    audioCallback(&a, reinterpret_cast<Uint8*>(stream.data()), static_cast<int>(stream.size() * sizeof(float)));
    std::vector<float> direct(kAudioBufferFrames * 2, 0.0f);
    mixAudio(b, direct.data(), kAudioBufferFrames);
    EXPECT_EQ(stream, direct);
    EXPECT_GT(peak(stream), 0.05f);
}

}  // namespace
