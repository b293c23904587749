// The music player on small MP3 files made at run time with sox and lame.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/music_player.h"
#include "tests/audio/mp3_tools.h"
#include "tests/audio/music_decode.h"
#include "tests/support/test_support.h"

using testing_support::TempDir;

namespace {

#define MAKE_TONE(path, spec) ASSERT_EQ(audio_test::makeToneMp3((path), (spec)), "")

using audio_test::Decoded;
using audio_test::decodeAll;
using audio_test::fileBytes;
using audio_test::trackOf;

void mixInBuffers(MusicPlayer& p, std::vector<float>& out, int frames, float volume) {
    out.assign(static_cast<size_t>(frames) * 2, 0.0f);
    for (int done = 0; done < frames; done += kAudioBufferFrames) {
        mixMusic(p, out.data() + static_cast<size_t>(done) * 2, std::min(kAudioBufferFrames, frames - done), volume);
    }
}

struct FormatCase {
    const char* name;
    audio_test::ToneSpec spec;
    double wantStep;
    size_t samplesPerFrame;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class MusicFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MusicFormatTest, DecodesResamplesAndFades) {
    const FormatCase& c = GetParam();
    TempDir dir;
    const std::string mp3 = dir.file("music1.mp3");
    MAKE_TONE(mp3, c.spec);

    const Decoded d = decodeAll(fileBytes(mp3));
    EXPECT_DOUBLE_EQ(d.step, c.wantStep);
    EXPECT_EQ(d.count() % c.samplesPerFrame, 0u);
    // The whole tone plus the encoder's delay and padding; the Info frame is skipped.
    const size_t toneFrames = static_cast<size_t>(c.spec.seconds * c.spec.rate);
    EXPECT_GE(d.count(), toneFrames);
    EXPECT_LE(d.count(), toneFrames + 3 * c.samplesPerFrame);
    if (c.spec.rate == 44100 && c.spec.channels == 2 && c.spec.infoTag) {
        EXPECT_EQ(d.count(), 78u * 1152u);
    }
    float peak = 0.0f;
    for (size_t i = 0; i < d.count(); ++i) {
        peak = std::max(peak, std::fabs(d.frames[2 * i]));
        // The tone is the same on both channels; a mono track is copied to both.
        if (c.spec.channels == 1) {
            ASSERT_EQ(d.frames[2 * i], d.frames[2 * i + 1]) << i;
        }
    }
    EXPECT_NEAR(peak, 0.5f, 0.08f) << "a -6 dB tone";

    // Mixed through the player in menu mode for longer than the track, so it repeats: every
    // output frame is the linear interpolation of the decoded frames at the running source
    // position, faded in over 1.2 s from each track start.
    MusicPlayer p;
    loadMusicFiles(p, dir.path() + "/", nullptr);
    setPlayerMode(p, MusicMode::menu);
    ASSERT_TRUE(p.playing);
    const float volume = 0.8f;
    const int total = static_cast<int>((c.spec.seconds + 1.5) * kAudioRate);
    std::vector<float> out;
    mixInBuffers(p, out, total, volume);

    uint64_t k = 0;
    double fraction = 0.0;
    float fadeTime = 0.0f;
    int restarts = 0;
    for (int i = 0; i < total; ++i) {
        if (k + 2 > d.count()) {  // the end of the track: menu mode starts it again
            k = 0;
            fraction = 0.0;
            fadeTime = 0.0f;
            ++restarts;
        }
        const float f = static_cast<float>(fraction);
        const float gain = std::min(fadeTime / 1.2f, 1.0f);
        for (int ch = 0; ch < 2; ++ch) {
            const float want = (d.frames[2 * (k + 1) + ch] * f + d.frames[2 * k + ch] * (1.0f - f)) * volume * gain;
            ASSERT_FLOAT_EQ(out[2 * i + ch], want) << "frame " << i << " channel " << ch;
        }
        if (c.spec.rate == 44100) {
            ASSERT_EQ(fraction, 0.0) << "copied frame for frame";
        }
        fadeTime += 1.0f / 44100.0f;
        fraction += d.step;
        while (fraction >= 1.0) {
            fraction -= 1.0;
            ++k;
        }
    }
    EXPECT_GE(restarts, 1);
    EXPECT_EQ(p.currentTrack, 0);
    EXPECT_TRUE(p.playing);
    // Played frames are dropped from the buffer as it goes.
    EXPECT_LT(p.frames.size() / 2, 8193u + 2 + 1152 + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MusicFormatTest,
    ::testing::Values(FormatCase{"stereo44100", {44100, 2, 2.0, 440, true}, 1.0, 1152},
                      FormatCase{"stereo44100NoTag", {44100, 2, 1.0, 440, false}, 1.0, 1152},
                      FormatCase{"mono22050", {22050, 1, 2.0, 330, true}, 0.5, 576},
                      FormatCase{"stereo48000", {48000, 2, 1.0, 550, true}, 48000.0 / 44100.0, 1152}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(MusicFrames, OnlyLayoutsThePlayerReadsAreTaken) {
    struct Case {
        int32_t channels, rate, samples;
        bool taken;
    };
    const Case cases[] = {
        {1, 22050, 576, true},  {2, 8000, 576, true},    {2, 48000, 1152, true}, {1, 44100, 2304, true},
        {3, 44100, 100, false}, {0, 44100, 100, false},  {-1, 44100, 1, false},  {2, 96000, 1152, false},
        {2, 0, 1152, false},    {2, -44100, 10, false},  {2, 7999, 10, false},   {2, 44100, 1153, false},
        {1, 44100, 2305, false}, {2, 44100, 0, false},
    };
    std::vector<int16_t> pcm(MINIMP3_MAX_SAMPLES_PER_FRAME + 8);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(i * 7 - 8000);
    for (const Case& c : cases) {
        MusicPlayer p;
        p.step = 0.25;
        const bool taken = appendMusicSamples(p, pcm.data(), c.samples, c.channels, c.rate);
        EXPECT_EQ(taken, c.taken) << c.channels << " channels, " << c.rate << " Hz, " << c.samples;
        if (!taken) {
            EXPECT_TRUE(p.frames.empty());
            EXPECT_EQ(p.step, 0.25) << "a skipped frame leaves the rate alone";
            continue;
        }
        ASSERT_EQ(p.frames.size(), static_cast<size_t>(c.samples) * 2);
        EXPECT_DOUBLE_EQ(p.step, c.rate / 44100.0);
        const int32_t last = c.samples - 1;
        EXPECT_EQ(p.frames[2 * last], pcm[last * c.channels] / 32768.0f);
        EXPECT_EQ(p.frames[2 * last + 1], pcm[last * c.channels + c.channels - 1] / 32768.0f);
    }
}

TEST(MusicFiles, LoadStopsAtTheFirstMissingNumber) {
    TempDir dir;
    audio_test::ToneSpec spec;
    spec.seconds = 0.3;
    MAKE_TONE(dir.file("music1.mp3"), spec);
    spec.hz = 660;
    MAKE_TONE(dir.file("music2.mp3"), spec);
    MAKE_TONE(dir.file("music4.mp3"), spec);

    MusicPlayer p;
    std::string log;
    EXPECT_TRUE(loadMusicFiles(p, dir.path() + "/", &log));
    EXPECT_EQ(log, "Music: 2 track(s)\n");
    ASSERT_EQ(p.tracks.size(), 2u);
    EXPECT_EQ(p.tracks[0].bytes, fileBytes(dir.file("music1.mp3")));
    EXPECT_EQ(p.tracks[1].bytes, fileBytes(dir.file("music2.mp3")));

    // Loading again replaces the list.
    EXPECT_TRUE(loadMusicFiles(p, dir.path() + "/", nullptr));
    EXPECT_EQ(p.tracks.size(), 2u);

    TempDir empty;
    log.clear();
    EXPECT_FALSE(loadMusicFiles(p, empty.path() + "/", &log));
    EXPECT_EQ(log, "No music files found; playing without music\n");
    EXPECT_TRUE(p.tracks.empty());
    // Without tracks the mode is only recorded.
    setPlayerMode(p, MusicMode::menu);
    EXPECT_EQ(p.mode, static_cast<uint32_t>(MusicMode::menu));
    EXPECT_FALSE(p.playing);
    std::vector<float> out;
    mixInBuffers(p, out, 2048, 1.0f);
    EXPECT_EQ(out, std::vector<float>(4096, 0.0f));
}

TEST(MusicFiles, EmptyFileAndFolderNamedLikeATrack) {
    TempDir dir;
    audio_test::ToneSpec spec;
    spec.seconds = 0.3;
    MAKE_TONE(dir.file("music1.mp3"), spec);
    ASSERT_TRUE(testing_support::writeFileBytes(dir.file("music2.mp3"), {}));
    ASSERT_EQ(mkdir(dir.file("music3.mp3").c_str(), 0700), 0);
    MAKE_TONE(dir.file("music4.mp3"), spec);

    // The empty file is an empty track; a folder cannot be read and ends the list.
    MusicPlayer p;
    EXPECT_TRUE(loadMusicFiles(p, dir.path() + "/", nullptr));
    ASSERT_EQ(p.tracks.size(), 2u);
    EXPECT_TRUE(p.tracks[1].bytes.empty());
    // The empty track never plays: starting from it moves on to the next one.
    EXPECT_TRUE(startTrackFrom(p, 1));
    EXPECT_EQ(p.currentTrack, 0);

    TempDir onlyFolder;
    ASSERT_EQ(mkdir(onlyFolder.file("music1.mp3").c_str(), 0700), 0);
    EXPECT_FALSE(loadMusicFiles(p, onlyFolder.path() + "/", nullptr));
}

// Anything but a regular file of at most the bound in a track's place counts as missing: the
// load comes back at once with the tracks before it and the log of a folder without that file.
// A file of exactly the bound is a track. Each load runs in a child process, so that one
// waiting for a named pipe's writer fails the test instead of stopping it.
TEST(MusicFiles, OnlyRegularFilesUpToTheBoundAreTracks) {
    TempDir dir;
    audio_test::ToneSpec spec;
    spec.seconds = 0.3;
    MAKE_TONE(dir.file("first.mp3"), spec);
    spec.hz = 660;
    MAKE_TONE(dir.file("third.mp3"), spec);
    const std::vector<uint8_t> first = fileBytes(dir.file("first.mp3"));
    const std::vector<uint8_t> third = fileBytes(dir.file("third.mp3"));
    // The tone followed by zeros (a sparse file) up to `size` bytes: a sounding track of any length.
    const auto paddedTone = [&](size_t size) {
        return [&, size](const std::string& p) {
            return testing_support::writeFileBytes(p, {first.begin(), first.end()}) && truncate(p.c_str(), off_t(size)) == 0;
        };
    };
    const struct {
        const char* name;
        std::function<bool(const std::string&)> make;  // puts the case at the path
        bool track;
    } cases[] = {
        {"a named pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, false},
        {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }, false},
        {"a link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }, false},
        {"a dangling link", [&](const std::string& p) { return symlink(dir.file("nothing.mp3").c_str(), p.c_str()) == 0; },
         false},
        {"a file one byte over the bound", paddedTone(kMusicMaxTrackBytes + 1), false},
        {"a file of 900 MB", paddedTone(900u << 20), false},
        {"a file of exactly the bound", paddedTone(kMusicMaxTrackBytes), true},
    };
    // The reference: the same folder without the second file.
    TempDir missing;
    ASSERT_TRUE(testing_support::writeFileBytes(missing.file("music1.mp3"), {first.begin(), first.end()}));
    ASSERT_TRUE(testing_support::writeFileBytes(missing.file("music3.mp3"), {third.begin(), third.end()}));
    MusicPlayer reference;
    std::string missingLog;
    ASSERT_TRUE(loadMusicFiles(reference, missing.path() + "/", &missingLog));
    ASSERT_EQ(missingLog, "Music: 1 track(s)\n");

    std::vector<std::function<bool()>> loads;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string folder = dir.file(std::to_string(i));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_TRUE(testing_support::writeFileBytes(folder + "/music1.mp3", {first.begin(), first.end()}));
        ASSERT_TRUE(cases[i].make(folder + "/music2.mp3")) << cases[i].name;
        ASSERT_TRUE(testing_support::writeFileBytes(folder + "/music3.mp3", {third.begin(), third.end()}));
        const bool track = cases[i].track;
        loads.push_back([folder, track, &first, &third, &missingLog] {
            MusicPlayer p;
            std::string log;
            if (!loadMusicFiles(p, folder + "/", &log) || p.tracks.empty() || p.tracks[0].bytes != first) return false;
            if (!track) return log == missingLog && p.tracks.size() == 1;
            return log == "Music: 3 track(s)\n" && p.tracks.size() == 3 &&
                   p.tracks[1].bytes.size() == kMusicMaxTrackBytes && p.tracks[2].bytes == third;
        });
    }
    const std::vector<int> outcomes = testing_support::runInChildren(loads, 60);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(outcomes[i], 0) << cases[i].name;
}

// Whether the order runs through `cycle` again and again for at least `atLeast` track starts.
::testing::AssertionResult cycles(const std::vector<int32_t>& order, const std::vector<int32_t>& cycle,
                                  size_t atLeast) {
    std::string seen;
    for (int32_t t : order) seen += std::to_string(t) + " ";
    if (order.size() < atLeast) return ::testing::AssertionFailure() << "too few track starts: " << seen;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] != cycle[i % cycle.size()]) return ::testing::AssertionFailure() << "order: " << seen;
    }
    return ::testing::AssertionSuccess();
}

// The order in which the player goes through its tracks, as seen from the mixer.
std::vector<int32_t> trackOrder(MusicPlayer& p, double seconds) {
    std::vector<int32_t> order = {p.currentTrack};
    std::vector<float> buffer(kAudioBufferFrames * 2);
    for (int done = 0; done < seconds * kAudioRate; done += 64) {
        mixMusic(p, buffer.data(), 64, 1.0f);
        if (p.currentTrack != order.back()) order.push_back(p.currentTrack);
    }
    return order;
}

TEST(MusicModes, GameCyclesAndSkipsBadTracksMenuRepeatsTheFirst) {
    TempDir dir;
    audio_test::ToneSpec spec;
    spec.seconds = 0.25;
    const std::string a = dir.file("a.mp3"), b = dir.file("b.mp3");
    MAKE_TONE(a, spec);
    spec.hz = 880;
    MAKE_TONE(b, spec);
    std::vector<uint8_t> junk(5000);
    uint32_t x = 99;
    for (uint8_t& byte : junk) byte = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);

    MusicPlayer p;
    setMusicTracks(p, {trackOf(fileBytes(a)), trackOf(fileBytes(b)), trackOf(junk)});
    setPlayerMode(p, MusicMode::game);
    EXPECT_TRUE(cycles(trackOrder(p, 1.5), {0, 1}, 4));

    setMusicTracks(p, {trackOf(fileBytes(a)), trackOf(junk), trackOf(fileBytes(b))});
    EXPECT_TRUE(p.playing) << "a new list restarts playback in the current mode";
    EXPECT_TRUE(cycles(trackOrder(p, 1.5), {0, 2}, 4));

    // Menu mode repeats the first track, fading in afresh each time. The change waits for the
    // playing track's ramp-out.
    setPlayerMode(p, MusicMode::menu);
    EXPECT_EQ(p.mode, static_cast<uint32_t>(MusicMode::game));
    std::vector<float> out;
    mixInBuffers(p, out, kModeSwitchFrames, 1.0f);
    EXPECT_EQ(p.mode, static_cast<uint32_t>(MusicMode::menu));
    EXPECT_EQ(p.currentTrack, 0);
    EXPECT_EQ(p.fadeTime, 0.0f);
    mixInBuffers(p, out, static_cast<int>(1.0 * kAudioRate), 1.0f);
    EXPECT_EQ(p.currentTrack, 0);
    EXPECT_LT(p.fadeTime, 0.3f) << "restarted within the last track length";
    // A bad first track in menu mode: the next good one plays in its place.
    setMusicTracks(p, {trackOf(junk), trackOf(fileBytes(b))});
    EXPECT_EQ(trackOrder(p, 1.0), (std::vector<int32_t>{1}));

    // The same mode again changes nothing; another mode restarts from track 0 faded out.
    setMusicTracks(p, {trackOf(fileBytes(a)), trackOf(fileBytes(b))});
    mixInBuffers(p, out, 4096, 1.0f);
    const float before = p.fadeTime;
    setPlayerMode(p, MusicMode::menu);
    EXPECT_EQ(p.fadeTime, before);
    setPlayerMode(p, MusicMode::game);
    setPlayerMode(p, MusicMode::game);  // the same as the pending change: the ramp goes on
    mixInBuffers(p, out, kModeSwitchFrames - 1, 1.0f);
    EXPECT_EQ(p.mode, static_cast<uint32_t>(MusicMode::menu)) << "still ramping out";
    mixInBuffers(p, out, 1, 1.0f);
    EXPECT_EQ(p.mode, static_cast<uint32_t>(MusicMode::game));
    EXPECT_EQ(p.fadeTime, 0.0f);
    EXPECT_EQ(p.currentTrack, 0);
    setPlayerMode(p, MusicMode::off);
    EXPECT_TRUE(p.playing) << "ramping out";
    mixInBuffers(p, out, kModeSwitchFrames, 1.0f);
    EXPECT_FALSE(p.playing);
    mixInBuffers(p, out, 4096, 1.0f);
    EXPECT_EQ(out, std::vector<float>(8192, 0.0f));

    // A new list during a ramp-out takes the pending mode at once.
    setPlayerMode(p, MusicMode::menu);
    mixInBuffers(p, out, 4096, 1.0f);
    setPlayerMode(p, MusicMode::game);
    setMusicTracks(p, {trackOf(fileBytes(a)), trackOf(fileBytes(b))});
    EXPECT_EQ(p.mode, static_cast<uint32_t>(MusicMode::game));
    EXPECT_EQ(p.switchFramesLeft, 0);
    EXPECT_TRUE(p.playing);

    // Nothing decodable at all: playback stops for good.
    setMusicTracks(p, {trackOf(junk), trackOf({})});
    setPlayerMode(p, MusicMode::game);
    EXPECT_FALSE(p.playing);
}

// The encoder's Info frame holds no sound: a track starts with its first sound frame, on every
// start and at every loop. The same tone encoded without the tag is the tagged file less its
// first frame, so both must decode to the same frames; an ID3v2 tag before the Info frame is
// skipped with it. Covers MPEG-1 and MPEG-2, mono and stereo (the four side-information sizes
// in front of the tag).
TEST(MusicInfoFrame, TrackStartsWithItsFirstSoundFrame) {
    const struct {
        const char* name;
        int rate, channels;
        size_t samplesPerFrame;
    } formats[] = {{"stereo 44100", 44100, 2, 1152}, {"mono 44100", 44100, 1, 1152},
                   {"stereo 22050", 22050, 2, 576},  {"mono 22050", 22050, 1, 576}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        audio_test::ToneSpec spec;
        spec.rate = f.rate;
        spec.channels = f.channels;
        spec.seconds = 1.0;
        MAKE_TONE(dir.file("tagged.mp3"), spec);
        spec.infoTag = false;
        MAKE_TONE(dir.file("plain.mp3"), spec);
        const std::vector<uint8_t> tagged = fileBytes(dir.file("tagged.mp3"));
        const std::vector<uint8_t> plain = fileBytes(dir.file("plain.mp3"));
        ASSERT_GT(tagged.size(), plain.size());
        ASSERT_TRUE(std::equal(plain.begin(), plain.end(), tagged.end() - static_cast<std::ptrdiff_t>(plain.size())));

        const size_t infoBytes = tagged.size() - plain.size();
        EXPECT_EQ(musicAudioStart(tagged), infoBytes);
        EXPECT_EQ(musicAudioStart(plain), 0u) << "a sound frame first is not skipped";
        std::vector<uint8_t> withId3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 100};  // a 100-byte ID3v2 tag
        withId3.resize(110, 0);
        withId3.insert(withId3.end(), tagged.begin(), tagged.end());
        EXPECT_EQ(musicAudioStart(withId3), 110 + infoBytes);

        const Decoded fromTagged = decodeAll(tagged);
        const Decoded fromPlain = decodeAll(plain);
        ASSERT_GT(fromPlain.count(), 0u);
        EXPECT_TRUE(fromTagged.frames == fromPlain.frames);
        EXPECT_TRUE(decodeAll(withId3).frames == fromPlain.frames);
        EXPECT_EQ(fromTagged.count() % f.samplesPerFrame, 0u);
    }
    EXPECT_EQ(musicAudioStart({}), 0u);
    EXPECT_EQ(musicAudioStart({'I', 'n', 'f', 'o'}), 0u);
}

// A change between the menu and the game ramps the old track out over 10 ms instead of cutting
// it: through the whole mixer, no sample steps further than the tone itself does (a cut would
// jump by the whole sample value). Each switch is made where the tone is loud.
TEST(MusicModes, SwitchRampsTheOldTrackOutWithoutAClick) {
    TempDir dir;
    std::vector<MusicTrack> tracks;
    for (const int hz : {440, 660}) {
        audio_test::ToneSpec spec;
        spec.seconds = 3.0;  // no track ends between the switches
        spec.hz = hz;
        const std::string path = dir.file("tone" + std::to_string(hz) + ".mp3");
        MAKE_TONE(path, spec);
        tracks.push_back(trackOf(fileBytes(path)));
    }

    AudioEngine engine;
    engine.musicVolume = 1.0f;
    engine.effectsVolume = 0.0f;  // no chimes
    setMusicTracks(engine.music, std::move(tracks));
    setPlayerMode(engine.music, MusicMode::menu);
    std::vector<float> out;
    const auto mix = [&](int frames) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(frames) * 2, 0.0f);
        mixAudio(engine, out.data() + at, frames);
    };
    const auto mixSeconds = [&](double seconds) {
        for (int done = 0; done < seconds * kAudioRate; done += kAudioBufferFrames) mix(kAudioBufferFrames);
    };
    mixSeconds(1.3);  // the track has faded in and the ambient bed given way

    const MusicMode switches[] = {MusicMode::game, MusicMode::menu, MusicMode::game};
    for (const MusicMode mode : switches) {
        for (int i = 0; i < 200 && std::fabs(out.back()) < 0.3f; ++i) mix(8);
        ASSERT_GE(std::fabs(out.back()), 0.3f);
        const uint32_t before = engine.music.mode;
        setPlayerMode(engine.music, mode);
        mix(kModeSwitchFrames - 1);
        EXPECT_EQ(engine.music.mode, before) << "the old track is still ramping out";
        EXPECT_LT(std::fabs(out.back()), 0.01f) << "and is nearly silent";
        mix(1);
        EXPECT_EQ(engine.music.mode, static_cast<uint32_t>(mode));
        EXPECT_EQ(engine.music.currentTrack, 0);
        EXPECT_EQ(engine.music.fadeTime, 0.0f) << "the new track fades in as ever";
        mixSeconds(1.3);
    }
    float biggestStep = 0.0f;
    for (size_t i = 2; i < out.size(); ++i) biggestStep = std::max(biggestStep, std::fabs(out[i] - out[i - 2]));
    // A -6 dB tone of 440 or 660 Hz moves at most 0.5 x 2 pi x 660 / 44100 = 0.047 per sample.
    EXPECT_LT(biggestStep, 0.06f);
}

struct Damage {
    const char* name;
    std::vector<uint8_t> (*apply)(std::vector<uint8_t>);
    bool soundLeft;  // some frames still decode
};

std::vector<uint8_t> firstHalf(std::vector<uint8_t> b) {
    b.resize(b.size() / 2);
    return b;
}
std::vector<uint8_t> cutInsideAHeader(std::vector<uint8_t> b) {
    // Two bytes into the sync word of a frame well inside the file.
    for (size_t i = b.size() / 3; i + 1 < b.size(); ++i) {
        if (b[i] == 0xFF && (b[i + 1] & 0xE0) == 0xE0) {
            b.resize(i + 2);
            break;
        }
    }
    return b;
}
std::vector<uint8_t> first300(std::vector<uint8_t> b) {
    b.resize(std::min<size_t>(b.size(), 300));
    return b;
}
std::vector<uint8_t> flipped(std::vector<uint8_t> b) {
    for (size_t i = 0; i < b.size(); i += 97) b[i] ^= 0x5A;
    return b;
}
std::vector<uint8_t> zeroedMiddle(std::vector<uint8_t> b) {
    std::fill(b.begin() + static_cast<std::ptrdiff_t>(b.size() / 3),
              b.begin() + static_cast<std::ptrdiff_t>(2 * b.size() / 3), 0);
    return b;
}
std::vector<uint8_t> garbage(std::vector<uint8_t> b) {
    uint32_t x = 7;
    for (uint8_t& byte : b) byte = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    return b;
}
std::vector<uint8_t> headersOnly(std::vector<uint8_t> b) {
    // Valid-looking frame headers and nothing else, over the whole length.
    static const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x64};
    for (size_t i = 0; i < b.size(); ++i) b[i] = header[i % 4];
    return b;
}
std::vector<uint8_t> fourBytes(std::vector<uint8_t>) { return {0xFF, 0xFB, 0x90, 0x64}; }
std::vector<uint8_t> tagOnly(std::vector<uint8_t>) {
    // A tag header that claims far more bytes than there are.
    return {'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F, 0xFF, 0xFB};
}
std::vector<uint8_t> secondHalf(std::vector<uint8_t> b) {
    // Starts in the middle of a frame, with the bit reservoir of earlier frames missing.
    return std::vector<uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(b.size() / 2 + 17), b.end());
}

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedMusicTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedMusicTest, NeverCrashesOrReadsOutside) {
    TempDir dir;
    audio_test::ToneSpec spec;
    spec.seconds = 1.0;
    MAKE_TONE(dir.file("tone.mp3"), spec);
    const std::vector<uint8_t> good = fileBytes(dir.file("tone.mp3"));
    const std::vector<uint8_t> damaged = GetParam().apply(good);
    ASSERT_NE(damaged, good);

    // The track's bytes are a vector of exactly its size, so a read past the end would be
    // seen by the address sanitizer.
    const Decoded d = decodeAll(damaged);
    EXPECT_LE(d.count(), decodeAll(good).count());
    EXPECT_EQ(d.count() > 0, GetParam().soundLeft);
    for (float s : d.frames) ASSERT_TRUE(std::isfinite(s) && std::fabs(s) <= 1.0f);

    // Played through the engine in game mode, the damaged track beside a good one.
    AudioEngine engine;
    setMusicTracks(engine.music, {trackOf(damaged), trackOf(good)});
    setPlayerMode(engine.music, MusicMode::game);
    std::vector<float> buffer(kAudioBufferFrames * 2);
    for (int done = 0; done < 3 * kAudioRate; done += kAudioBufferFrames) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        mixAudio(engine, buffer.data(), kAudioBufferFrames);
        for (float s : buffer) ASSERT_TRUE(std::isfinite(s) && std::fabs(s) <= 1.0f);
    }
    EXPECT_TRUE(engine.music.playing) << "the good track keeps the music going";
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedMusicTest,
                         ::testing::Values(Damage{"firstHalf", firstHalf, true},
                                           Damage{"cutInsideAHeader", cutInsideAHeader, true},
                                           Damage{"first300", first300, false},
                                           Damage{"flipped", flipped, true},
                                           Damage{"zeroedMiddle", zeroedMiddle, true},
                                           Damage{"garbage", garbage, false},
                                           Damage{"headersOnly", headersOnly, false},
                                           Damage{"fourBytes", fourBytes, false},
                                           Damage{"tagOnly", tagOnly, false},
                                           Damage{"secondHalf", secondHalf, true}),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(MusicDamage, TruncatedTrackPlaysWhatItHas) {
    TempDir dir;
    audio_test::ToneSpec spec;
    spec.seconds = 1.0;
    MAKE_TONE(dir.file("tone.mp3"), spec);
    const std::vector<uint8_t> good = fileBytes(dir.file("tone.mp3"));
    const size_t full = decodeAll(good).count();
    const size_t half = decodeAll(firstHalf(good)).count();
    EXPECT_GT(half, full / 3);
    EXPECT_LT(half, full * 2 / 3);
    // A corrupted middle loses frames but the decoder finds its way back to the rest.
    const size_t holed = decodeAll(zeroedMiddle(good)).count();
    EXPECT_GT(holed, full / 2);
}

TEST(MusicAndAmbient, BedGivesWayToMusicAndReturns) {
    TempDir dir;
    audio_test::ToneSpec spec;
    spec.seconds = 1.0;
    MAKE_TONE(dir.file("music1.mp3"), spec);

    AudioEngine engine;
    ASSERT_TRUE(loadMusic(engine, dir.path() + "/", nullptr));
    // Without a device the mode is not passed on.
    setMusicMode(engine, MusicMode::menu);
    EXPECT_EQ(engine.music.mode, static_cast<uint32_t>(MusicMode::off));
    setPlayerMode(engine.music, MusicMode::menu);

    std::vector<float> buffer(kAudioBufferFrames * 2);
    float musicPeak = 0.0f;
    auto mixSeconds = [&](double s) {
        for (int done = 0; done < s * kAudioRate; done += kAudioBufferFrames) {
            std::fill(buffer.begin(), buffer.end(), 0.0f);
            mixAudio(engine, buffer.data(), kAudioBufferFrames);
            for (float x : buffer) musicPeak = std::max(musicPeak, std::fabs(x));
        }
    };
    engine.chimeTimer = 1.0e9f;
    mixSeconds(0.5);
    EXPECT_LT(engine.ambientLevel, 0.5f);
    // No chime starts while the bed is below half its level.
    engine.chimeTimer = 0.01f;
    mixSeconds(2.0);
    EXPECT_LT(engine.ambientLevel, 0.1f);
    for (const Voice& v : engine.voices) EXPECT_FALSE(v.active);
    EXPECT_GT(musicPeak, 0.15f) << "music at half volume";

    setPlayerMode(engine.music, MusicMode::off);
    mixSeconds(1.0);
    EXPECT_GT(engine.ambientLevel, 0.7f);
}

}  // namespace
