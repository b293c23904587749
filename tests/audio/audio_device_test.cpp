// The engine on real SDL output devices: the disk driver (the raw mix written to a file, as fast
// as it can) and the dummy driver (the callback running in real time), and the failures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_engine.h"
#include "tests/audio/mp3_tools.h"
#include "tests/support/test_support.h"

using testing_support::TempDir;

namespace {

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnv {
public:
    void set(const char* name, const std::string& value) {
        // The old value has to be saved before setenv replaces it.
        remember(name);
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // Restoring runs backwards so that a name set twice ends at its first saved value: unset,
        // then "a", then "b" is put back to "a" and finally unset.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

private:
    void remember(const char* name) {
        const char* old = std::getenv(name);
        // The value is copied because a later setenv may invalidate getenv's pointer. nullopt
        // keeps an unset variable apart from one set to an empty string.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

long long fileSize(const std::string& path) {
    struct stat st;
    // A file that does not exist yet counts as 0 bytes, so the polling loop can start before the
    // driver has written anything.
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

std::vector<float> readFloats(const std::string& path) {
    const std::vector<unsigned char> bytes = testing_support::readFileBytes(path);
    // The division drops a trailing partial float, so a file cut in the middle of a sample is
    // still readable.
    std::vector<float> samples(bytes.size() / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

TEST(AudioDevice, DiskDriverWritesTheMix) {
    TempDir dir;
    const std::string raw = dir.file("out.raw");
    // Declared before the engine, so the variables are restored only after the engine is
    // destroyed. They must be set before openAudio, since SDL chooses its driver from them.
    ScopedEnv env;
    env.set("SDL_AUDIODRIVER", "disk");
    env.set("SDL_DISKAUDIOFILE", raw);
    env.set("SDL_DISKAUDIODELAY", "0");

    // Effects only and no chimes, so everything before the sound is exact silence.
    AudioEngine engine;
    // Puts the next chime far beyond the length of the test.
    engine.chimeTimer = 1.0e9f;
    std::string log;
    ASSERT_TRUE(openAudio(engine, &log)) << log;
    EXPECT_NE(engine.device, 0u);
    EXPECT_EQ(log, "");
    setAudioVolumes(engine, 0.0f, 1.0f);
    sleepMs(10);
    playSound(engine, SoundId::build);
    // Let the device write a good stretch after the sound started (its writes are buffered).
    const long long atPlay = fileSize(raw);
    // The loop below waits for 1 MiB more, which is 262144 floats or 131072 stereo frames; the
    // deadline keeps a stalled device from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fileSize(raw) < atPlay + (1 << 20) && std::chrono::steady_clock::now() < deadline) sleepMs(5);
    // Closing comes before reading, so that the device no longer writes to the file while it is
    // compared.
    closeAudio(engine);
    EXPECT_EQ(engine.device, 0u);

    const std::vector<float> out = readFloats(raw);
    // kAudioRate counts frames and each frame is two floats, so this asks for more than half a
    // second of sound.
    ASSERT_GT(out.size(), static_cast<size_t>(kAudioRate)) << "the disk driver runs flat out";
    size_t first = 0;
    while (first < out.size() && out[first] == 0.0f) ++first;
    ASSERT_LT(first, out.size()) << "the sound reached the output";
    // The sound starts with a buffer, and what follows is exactly what the mixer makes of it.
    EXPECT_EQ(first % (kAudioBufferFrames * 2), 0u);
    // A second engine with the same settings, mixed by hand. It has no device, so the voices are
    // started directly: playSound does nothing without one.
    AudioEngine reference;
    reference.chimeTimer = 1.0e9f;
    setAudioVolumes(reference, 0.0f, 1.0f);
    startSoundVoices(reference, SoundId::build);
    std::vector<float> want(kAudioBufferFrames * 2);
    float peak = 0.0f;
    // Compares at most ten buffers and only whole ones, so a partial buffer at the end of the file
    // is left out.
    for (size_t at = first; at + want.size() <= out.size() && at < first + 10 * want.size(); at += want.size()) {
        // Cleared before each mix, so nothing of the previous buffer gets into the expected
        // samples.
        std::fill(want.begin(), want.end(), 0.0f);
        mixAudio(reference, want.data(), kAudioBufferFrames);
        for (size_t i = 0; i < want.size(); ++i) {
            // Exact equality is meant: the driver writes the floats unchanged, and both engines
            // run the same mixing code from the same start.
            ASSERT_EQ(out[at + i], want[i]) << "sample " << at + i;
            peak = std::max(peak, std::fabs(out[at + i]));
        }
    }
    // Guards against a match between two nearly silent stretches.
    EXPECT_GT(peak, 0.2f);
}

TEST(AudioDevice, DummyDriverPlaysInRealTime) {
    TempDir dir;
    audio_test::ToneSpec spec;
    // Longer than the sleep below, so the track should not restart and reset fadeTime before it is
    // checked.
    spec.seconds = 1.0;
    ASSERT_EQ(audio_test::makeToneMp3(dir.file("music1.mp3"), spec), "");
    ScopedEnv env;
    env.set("SDL_AUDIODRIVER", "dummy");

    AudioEngine engine;
    std::string log;
    ASSERT_TRUE(openAudio(engine, &log)) << log;
    EXPECT_TRUE(openAudio(engine, &log)) << "a second open keeps the device";
    EXPECT_TRUE(loadMusic(engine, dir.path() + "/", &log));
    EXPECT_EQ(log, "Music: 1 track(s)\n");
    setAudioVolumes(engine, 0.4f, 0.6f);
    setMusicMode(engine, MusicMode::menu);
    playSound(engine, SoundId::stepBell);
    // About 0.3 s of callback time is expected; the bounds of 0.1 and 1.0 below leave room for a
    // slow or busy machine.
    sleepMs(300);

    // The lock holds the callback off, so the fields are read as one consistent state. It is
    // released before the calls below, which are meant to overlap with the callback.
    SDL_LockAudioDevice(engine.device);
    const MusicPlayer& music = engine.music;
    EXPECT_EQ(music.mode, static_cast<uint32_t>(MusicMode::menu));
    EXPECT_TRUE(music.playing);
    EXPECT_GT(music.fadeTime, 0.1f) << "the callback mixes the music";
    EXPECT_LT(music.fadeTime, 1.0f);
    EXPECT_TRUE(engine.voices[0].active);
    EXPECT_GT(engine.voices[0].elapsed, 0.1f);
    EXPECT_LT(engine.ambientLevel, 1.0f) << "the bed gives way to the music";
    EXPECT_EQ(engine.musicVolume, 0.4f);
    EXPECT_EQ(engine.effectsVolume, 0.6f);
    SDL_UnlockAudioDevice(engine.device);

    // Main-thread calls racing the callback, as a busy frame loop makes them.
    for (int i = 0; i < 200; ++i) {
        // The remainder walks through sound ids 0 to 6, while the mode flips on each turn, so
        // changes arrive while earlier ones may still be pending.
        playSound(engine, static_cast<SoundId>(i % 7));
        setMusicMode(engine, i % 2 ? MusicMode::game : MusicMode::menu);
        setAudioVolumes(engine, 0.5f, 0.7f);
    }
    closeAudio(engine);
    EXPECT_EQ(engine.device, 0u);
    // Closed: sounds and mode changes do nothing any more.
    for (Voice& v : engine.voices) v.active = 0;
    // The voices were cleared by hand because some may still have been active at closing; one
    // active now could only come from this call.
    playSound(engine, SoundId::click);
    setMusicMode(engine, MusicMode::off);
    for (const Voice& v : engine.voices) EXPECT_FALSE(v.active);
    // The loop left the mode at menu or game, depending on how far the last ramp got, so the test
    // only rules out off.
    EXPECT_NE(engine.music.mode, static_cast<uint32_t>(MusicMode::off));
    // Closing an engine that is already closed has to be harmless.
    closeAudio(engine);
}

TEST(AudioDevice, FailuresAreLoggedAndTheGameGoesOnSilent) {
    TempDir dir;
    audio_test::ToneSpec spec;
    spec.seconds = 0.3;
    ASSERT_EQ(audio_test::makeToneMp3(dir.file("music1.mp3"), spec), "");

    struct Case {
        const char* driver;
        std::string file;
        const char* prefix;
    };
    // The first case fails because SDL knows no such driver, the second because the output file's
    // folder does not exist. The prefixes tell the two stages apart.
    const Case cases[] = {
        {"no-such-driver", "", "No audio: "},
        {"disk", dir.file("missing-folder/out.raw"), "No audio device: "},
    };
    for (const Case& c : cases) {
        // Scoped to one turn, so no case inherits the variables of the one before.
        ScopedEnv env;
        env.set("SDL_AUDIODRIVER", c.driver);
        if (!c.file.empty()) env.set("SDL_DISKAUDIOFILE", c.file);
        AudioEngine engine;
        // Text already in the log shows that openAudio appends and does not overwrite.
        std::string log = "earlier line\n";
        EXPECT_FALSE(openAudio(engine, &log));
        EXPECT_EQ(engine.device, 0u);
        const std::string want = std::string("earlier line\n") + c.prefix;
        EXPECT_EQ(log.compare(0, want.size(), want), 0) << log;
        // The extra 1 stands for the closing newline, so at least one character of error text must
        // lie between the prefix and it.
        EXPECT_GT(log.size(), want.size() + 1) << "SDL's error text follows";
        EXPECT_EQ(log.back(), '\n');
        // A repeated attempt fails again, and a null log is accepted.
        EXPECT_FALSE(openAudio(engine, nullptr));

        playSound(engine, SoundId::build);
        for (const Voice& v : engine.voices) EXPECT_FALSE(v.active);
        // Loading reads files and needs no device, but the mode below stays off because
        // setMusicMode passes nothing on without one.
        EXPECT_TRUE(loadMusic(engine, dir.path() + "/", nullptr)) << "the tracks still load";
        EXPECT_EQ(engine.music.tracks.size(), 1u);
        setMusicMode(engine, MusicMode::menu);
        EXPECT_EQ(engine.music.mode, static_cast<uint32_t>(MusicMode::off));
        EXPECT_FALSE(engine.music.playing);
        // Closing must also work on an engine whose device never opened.
        closeAudio(engine);
    }
}

}  // namespace
