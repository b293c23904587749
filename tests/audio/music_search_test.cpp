// Damaged and unusual music files cost the audio thread a bounded amount of work: the
// decoder's frame search sees a window of bytes at a time, each mixing call lets it search only
// so much without finding sound, and the scan of a loaded track gives up after a bounded
// search. Good tracks decode exactly as with the whole file in view.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/music_player.h"
#include "minimp3.h"
#include "tests/audio/damaged_mp3.h"
#include "tests/audio/mp3_tools.h"
#include "tests/audio/music_decode.h"
#include "tests/support/test_support.h"

using audio_test::decodeAll;
using audio_test::fileBytes;
using audio_test::trackOf;
using testing_support::TempDir;

namespace {

#define MAKE_TONE(path, spec) ASSERT_EQ(audio_test::makeToneMp3((path), (spec)), "")

// Processor time of this thread, so that other programs on a loaded machine do not count.
double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Bounds on processor time, well above what the bounded search takes in a release build
// (some 40 ms for the scan and start of the worst file, about 3 ms for the slowest mixing
// call) and far below what the damage cost with an unbounded search (0.7 to 3 s for a start,
// 20 ms to 1.9 s for a mixing call). The sanitizers make the decoder a few times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlowdown = 5.0;
#else
constexpr double kSlowdown = 1.0;
#endif
constexpr double kStartBoundMs = 250.0 * kSlowdown;
constexpr double kMixBoundMs = 12.0 * kSlowdown;

// The tracks the damage is made from: a 0.3 s tone with the encoder's Info frame, and the same
// without it.
struct Tones {
    std::vector<uint8_t> tagged;
    std::vector<uint8_t> plain;
};

struct DamageCase {
    const char* name;
    std::vector<uint8_t> (*make)(const Tones&);
    bool sound;  // the file still holds a track that plays
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

constexpr size_t kMiB = 1 << 20;

std::vector<uint8_t> freeFormatHeaders(const Tones&) { return audio_test::nonChainingFreeFormatHeaders(kMiB); }
std::vector<uint8_t> headerOnlyFrames(const Tones&) { return audio_test::headerOnlyFrames(kMiB); }
std::vector<uint8_t> randomBytes(const Tones&) { return audio_test::randomBytes(kMiB, 5); }
std::vector<uint8_t> truncatedFrame(const Tones& t) {
    // The Info frame and the first 200 bytes of the first sound frame.
    const uint64_t end = musicAudioStart(t.tagged) + 200;
    return std::vector<uint8_t>(t.tagged.begin(), t.tagged.begin() + static_cast<std::ptrdiff_t>(end));
}
std::vector<uint8_t> junkThenGood(const Tones& t) {
    return audio_test::concatenated(audio_test::nonChainingFreeFormatHeaders(16 << 10), t.plain);
}

class DamagedTrackTest : public ::testing::TestWithParam<DamageCase> {
protected:
    static void SetUpTestSuite() {
        TempDir dir;
        audio_test::ToneSpec spec;
        spec.seconds = 0.3;
        ASSERT_EQ(audio_test::makeToneMp3(dir.file("tagged.mp3"), spec), "");
        spec.infoTag = false;
        ASSERT_EQ(audio_test::makeToneMp3(dir.file("plain.mp3"), spec), "");
        tones = new Tones{fileBytes(dir.file("tagged.mp3")), fileBytes(dir.file("plain.mp3"))};
    }
    static void TearDownTestSuite() {
        delete tones;
        tones = nullptr;
    }
    static Tones* tones;
};
Tones* DamagedTrackTest::tones = nullptr;

// The damaged file alone: the scan and the first start are bounded, a file without sound is
// given up by the scan (playback then never searches it), and one with sound after junk plays
// exactly the good track.
TEST_P(DamagedTrackTest, StartIsBounded) {
    ASSERT_NE(tones, nullptr);
    const std::vector<uint8_t> damaged = GetParam().make(*tones);
    MusicPlayer p;
    const double t0 = threadMilliseconds();
    setMusicTracks(p, {trackOf(damaged)});
    setPlayerMode(p, MusicMode::menu);
    const double ms = threadMilliseconds() - t0;
    EXPECT_LT(ms, kStartBoundMs);
    EXPECT_EQ(p.playing != 0, GetParam().sound);
    if (!GetParam().sound) {
        EXPECT_EQ(p.tracks[0].audioStart, damaged.size()) << "the scan gave the track up";
    } else {
        EXPECT_TRUE(decodeAll(damaged).frames == decodeAll(tones->plain).frames);
    }
}

// The damage after good sound, met by the mixer every time the track comes round in menu
// mode: no mixing call takes long or passes over more than its allowance, the damage is
// passed, and the tone plays again.
TEST_P(DamagedTrackTest, EveryMixingCallIsBounded) {
    ASSERT_NE(tones, nullptr);
    AudioEngine engine;
    engine.effectsVolume = 0.0f;
    setMusicTracks(engine.music, {trackOf(audio_test::concatenated(tones->tagged, GetParam().make(*tones)))});
    setPlayerMode(engine.music, MusicMode::menu);
    ASSERT_TRUE(engine.music.playing);

    std::vector<float> buffer(kAudioBufferFrames * 2);
    double worstMs = 0.0;
    uint64_t mostPassed = 0;
    int restarts = 0;
    bool soundAfterRestart = false;
    for (int n = 0; n < 60 * kAudioRate / kAudioBufferFrames && !soundAfterRestart; ++n) {
        const float fadeBefore = engine.music.fadeTime;
        const uint64_t skippedBefore = engine.music.skippedBytes;
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        const double t0 = threadMilliseconds();
        mixAudio(engine, buffer.data(), kAudioBufferFrames);
        worstMs = std::max(worstMs, threadMilliseconds() - t0);
        ASSERT_TRUE(engine.music.playing);
        if (engine.music.fadeTime < fadeBefore) {
            ++restarts;  // the track ended and started again within this call
        } else {
            mostPassed = std::max(mostPassed, engine.music.skippedBytes - skippedBefore);
        }
        if (restarts > 0 && engine.music.fadeTime > 0.1f) {
            float peak = 0.0f;
            for (float s : buffer) peak = std::max(peak, std::fabs(s));
            soundAfterRestart = peak > 0.05f;
        }
    }
    EXPECT_LT(worstMs, kMixBoundMs);
    EXPECT_LE(mostPassed, kMusicSearchBytesPerCall + kMusicSearchWindow);
    EXPECT_GE(restarts, 1) << "the damage was passed within a minute of sound";
    EXPECT_TRUE(soundAfterRestart);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedTrackTest,
                         ::testing::Values(DamageCase{"freeFormatHeaders", freeFormatHeaders, false},
                                           DamageCase{"headerOnlyFrames", headerOnlyFrames, false},
                                           DamageCase{"randomBytes", randomBytes, false},
                                           DamageCase{"truncatedFrame", truncatedFrame, false},
                                           DamageCase{"junkThenGood", junkThenGood, true}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// The player's decoding before its search had a window: minimp3 given all the bytes left at
// every call, from where the track's sound starts.
std::vector<float> decodeWithTheWholeFileInView(const std::vector<uint8_t>& bytes) {
    std::vector<float> frames;
    mp3dec_t decoder;
    mp3dec_init(&decoder);
    std::vector<mp3d_sample_t> pcm(MINIMP3_MAX_SAMPLES_PER_FRAME);
    for (uint64_t at = musicAudioStart(bytes); at < bytes.size();) {
        mp3dec_frame_info_t info{};
        const int samples = mp3dec_decode_frame(&decoder, bytes.data() + at, static_cast<int>(bytes.size() - at),
                                                pcm.data(), &info);
        if (info.frame_bytes <= 0) break;
        at += static_cast<uint64_t>(info.frame_bytes);
        for (int k = 0; k < samples; ++k) {
            const int c = info.channels;
            frames.push_back(pcm[static_cast<size_t>(k * c)] / 32768.0f);
            frames.push_back(pcm[static_cast<size_t>(k * c + c - 1)] / 32768.0f);
        }
    }
    return frames;
}

// Covers free-format streams up to the longest frame the window is made for (448 kbit/s at
// 44100 Hz: 1463 bytes), the longest standard layer III frames (320 kbit/s at 32000 Hz: 1440
// bytes) and the rates and channel counts of the format tests.
TEST(MusicSearch, GoodTracksDecodeAsWithTheWholeFileInView) {
    struct Format {
        const char* name;
        audio_test::ToneSpec spec;  // rate, channels, seconds, Hz, Info frame, kbit/s, free format
    };
    const Format formats[] = {
        {"stereo 44100", {44100, 2, 1.0, 440, true, 128, false}},
        {"no Info frame", {44100, 2, 1.0, 440, false, 128, false}},
        {"mono 22050", {22050, 1, 1.0, 440, true, 64, false}},
        {"stereo 48000", {48000, 2, 1.0, 440, true, 192, false}},
        {"320 kbit/s at 32000", {32000, 2, 1.0, 440, true, 320, false}},
        {"free format 320", {44100, 2, 1.0, 440, true, 320, true}},
        {"free format 448", {44100, 2, 1.0, 440, true, 448, true}},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const audio_test::ToneSpec& spec = f.spec;
        MAKE_TONE(dir.file("music1.mp3"), spec);
        const std::vector<uint8_t> bytes = fileBytes(dir.file("music1.mp3"));
        const std::vector<float> whole = decodeWithTheWholeFileInView(bytes);
        ASSERT_GE(whole.size() / 2, static_cast<size_t>(spec.rate)) << "the reference decodes the whole tone";
        EXPECT_TRUE(decodeAll(bytes).frames == whole);
        // The load's scan finds the sound where the track starts.
        MusicPlayer p;
        ASSERT_TRUE(loadMusicFiles(p, dir.path() + "/", nullptr));
        EXPECT_EQ(p.tracks[0].audioStart, musicAudioStart(bytes));
    }
}

// Loading leaves out every file in which the scan found no sound, with the log of a missing
// file; the numbering goes on past it. A large ID3v2 tag (a cover picture) before the sound is
// skipped by its size rather than searched, so such a file loads and starts at once; junk
// beyond the scan's reach before the sound has the file left out.
TEST(MusicSearch, LoadLeavesOutTracksWithoutSound) {
    TempDir dir;
    audio_test::ToneSpec spec;
    spec.seconds = 0.5;
    MAKE_TONE(dir.file("tone.mp3"), spec);
    const std::vector<uint8_t> tone = fileBytes(dir.file("tone.mp3"));
    // Two ID3v2 tags: one of 200 KiB of picture-like bytes, then a small one.
    const uint32_t big = 200 << 10;
    std::vector<uint8_t> tagged = {'I', 'D', '3', 4, 0, 0, static_cast<uint8_t>((big >> 21) & 0x7F),
                                   static_cast<uint8_t>((big >> 14) & 0x7F), static_cast<uint8_t>((big >> 7) & 0x7F),
                                   static_cast<uint8_t>(big & 0x7F)};
    tagged = audio_test::concatenated(tagged, audio_test::randomBytes(big, 3));
    tagged = audio_test::concatenated(tagged, {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20});
    tagged.resize(tagged.size() + 20, 0);
    const size_t tagBytes = tagged.size();
    tagged = audio_test::concatenated(tagged, tone);

    const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(testing_support::writeFileBytes(dir.file(name), std::vector<unsigned char>(bytes.begin(), bytes.end())));
    };
    write("music1.mp3", audio_test::nonChainingFreeFormatHeaders(kMiB));
    write("music2.mp3", tone);
    write("music3.mp3", audio_test::randomBytes(kMiB, 9));
    write("music4.mp3", tagged);
    write("music5.mp3", audio_test::concatenated(audio_test::nonChainingFreeFormatHeaders(64 << 10), tone));
    write("music6.mp3", audio_test::concatenated(audio_test::headerOnlyFrames(8 << 10), tone));

    AudioEngine engine;
    std::string log;
    const double t0 = threadMilliseconds();
    EXPECT_TRUE(loadMusic(engine, dir.path() + "/", &log));
    EXPECT_LT(threadMilliseconds() - t0, 4 * kStartBoundMs);
    EXPECT_EQ(log, "Music: 3 track(s)\n");
    ASSERT_EQ(engine.music.tracks.size(), 3u);
    EXPECT_EQ(engine.music.tracks[0].bytes, tone);
    EXPECT_EQ(engine.music.tracks[1].bytes, tagged);
    EXPECT_EQ(engine.music.tracks[1].audioStart, tagBytes + musicAudioStart(tone));
    EXPECT_TRUE(decodeAll(tagged).frames == decodeAll(tone).frames);
    // music6 starts among its last few empty frames, not at the first of 2048.
    EXPECT_GE(engine.music.tracks[2].audioStart + 64, 8u << 10);

    // Nothing that sounds: the log of a folder without music.
    TempDir bad;
    ASSERT_TRUE(testing_support::writeFileBytes(bad.file("music1.mp3"), std::vector<unsigned char>(4096, 0xFF)));
    MusicPlayer p;
    log.clear();
    EXPECT_FALSE(loadMusicFiles(p, bad.path() + "/", &log));
    EXPECT_EQ(log, "No music files found; playing without music\n");
    EXPECT_TRUE(p.tracks.empty());
}

}  // namespace
