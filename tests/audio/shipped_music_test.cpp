// The three music tracks that ship with the game (assets/music1.mp3 .. music3.mp3), decoded by
// the game's own music player: they load as a set, decode whole into 44100 Hz stereo of the
// length their score gives, sit at a comfortable level below clipping and fade out to
// silence, so a repeat of the menu theme or the next game track enters cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "audio/music_player.h"
#include "tests/support/test_support.h"

namespace {

const std::string kAssetFolder = std::string(VELLMORA_SOURCE_DIR) + "/assets/";

// Each track's score (scripts/make-music.sh): bars of four beats at its tempo, then 2.5 s in
// which the last chord rings out.
struct ShippedTrack {
    const char* file;
    int bars;
    int bpm;
    double seconds() const { return bars * 4 * 60.0 / bpm + 2.5; }
};
void PrintTo(const ShippedTrack& track, std::ostream* os) { *os << track.file; }

const ShippedTrack kTracks[] = {
    {"music1.mp3", 24, 76},  // the menu theme
    {"music2.mp3", 36, 98},
    {"music3.mp3", 32, 84},
};

struct Level {
    double peak = 0.0;
    double rmsDb = -200.0;
};

// Peak and RMS level (dBFS) of the interleaved stereo frames [first, first + count).
Level levelOf(const std::vector<float>& frames, size_t first, size_t count) {
    Level level;
    double sum = 0.0;
    for (size_t i = first * 2; i < (first + count) * 2; ++i) {
        const double v = frames[i];
        level.peak = std::max(level.peak, std::fabs(v));
        sum += v * v;
    }
    if (count > 0 && sum > 0.0) level.rmsDb = 10.0 * std::log10(sum / static_cast<double>(count * 2));
    return level;
}

struct DecodedTrack {
    std::vector<float> frames;  // interleaved stereo, as the player buffers them
    double step = 0.0;
    size_t count() const { return frames.size() / 2; }
};

DecodedTrack decodeWithPlayer(const std::vector<unsigned char>& bytes) {
    MusicTrack track;
    track.bytes.assign(bytes.begin(), bytes.end());
    std::vector<MusicTrack> list;
    list.push_back(std::move(track));
    MusicPlayer player;
    setMusicTracks(player, std::move(list));
    DecodedTrack decoded;
    if (!startTrackFrom(player, 0)) return decoded;
    while (decodeMusicFrame(player)) {
    }
    decoded.frames = std::move(player.frames);
    decoded.step = player.step;
    return decoded;
}

// Channel count and sample rate of every MP3 frame that carries audio, as the decoder reports
// them (the player turns mono into two equal channels, so only the frames tell).
struct FrameFormats {
    int audioFrames = 0;
    int nonStereo = 0;
    int otherRate = 0;
};
FrameFormats scanFrameFormats(const std::vector<unsigned char>& bytes) {
    FrameFormats formats;
    mp3dec_t decoder;
    mp3dec_init(&decoder);
    std::vector<mp3d_sample_t> pcm(MINIMP3_MAX_SAMPLES_PER_FRAME);
    size_t offset = 0;
    while (offset < bytes.size()) {
        mp3dec_frame_info_t info{};
        const int samples = mp3dec_decode_frame(&decoder, bytes.data() + offset, static_cast<int>(bytes.size() - offset),
                                                pcm.data(), &info);
        if (info.frame_bytes == 0) break;
        offset += static_cast<size_t>(info.frame_bytes);
        if (samples <= 0) continue;
        ++formats.audioFrames;
        if (info.channels != 2) ++formats.nonStereo;
        if (info.hz != 44100) ++formats.otherRate;
    }
    return formats;
}

TEST(ShippedMusic, TheProgramFolderScanFindsAllThreeTracks) {
    MusicPlayer player;
    std::string log;
    ASSERT_TRUE(loadMusicFiles(player, kAssetFolder, &log));
    EXPECT_EQ(log, "Music: 3 track(s)\n");
    ASSERT_EQ(player.tracks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(player.tracks[i].bytes.size(),
                  testing_support::readFileBytes(kAssetFolder + kTracks[i].file).size())
            << kTracks[i].file;
    }
}

class ShippedTrackTest : public testing::TestWithParam<ShippedTrack> {};

TEST_P(ShippedTrackTest, DecodesIntoStereoAt44100HzOfTheScoredLength) {
    const ShippedTrack& t = GetParam();
    const std::vector<unsigned char> bytes = testing_support::readFileBytes(kAssetFolder + t.file);
    ASSERT_FALSE(bytes.empty()) << t.file << " is missing or empty";
    // 128 kbit/s keeps the three well below 10 MB together.
    EXPECT_LT(bytes.size(), 3u * 1024u * 1024u);

    const FrameFormats formats = scanFrameFormats(bytes);
    EXPECT_GT(formats.audioFrames, 0);
    EXPECT_EQ(formats.nonStereo, 0);
    EXPECT_EQ(formats.otherRate, 0);

    const DecodedTrack d = decodeWithPlayer(bytes);
    EXPECT_DOUBLE_EQ(d.step, 1.0);  // 44100 Hz: copied frame for frame
    // The decoder keeps the encoder's delay and an Info frame of silence: a few hundredths of a
    // second more than the score, never less.
    const double seconds = static_cast<double>(d.count()) / 44100.0;
    EXPECT_GE(seconds, t.seconds() - 0.01);
    EXPECT_LE(seconds, t.seconds() + 0.1);

    // Both channels carry their own sound (the voices are spread across the stereo field).
    size_t differing = 0;
    for (size_t i = 0; i < d.count(); ++i) {
        if (std::fabs(d.frames[2 * i] - d.frames[2 * i + 1]) > 1e-3f) ++differing;
    }
    EXPECT_GT(differing, d.count() / 4);
}

TEST_P(ShippedTrackTest, PlaysWellBelowClippingAndFadesOutToSilence) {
    const ShippedTrack& t = GetParam();
    const DecodedTrack d = decodeWithPlayer(testing_support::readFileBytes(kAssetFolder + t.file));
    ASSERT_GT(d.count(), 44100u * 60u);

    const Level whole = levelOf(d.frames, 0, d.count());
    EXPECT_LT(whole.peak, 0.8);  // mastered to -3 dBFS; MP3 may overshoot a little
    EXPECT_GT(whole.rmsDb, -22.0);
    EXPECT_LT(whole.rmsDb, -12.0);

    // Music throughout, not silence: every ten-second stretch before the ending has sound.
    for (size_t first = 0; first + 441000 < d.count() - 44100 * 4; first += 441000) {
        EXPECT_GT(levelOf(d.frames, first, 441000).rmsDb, -30.0) << "at " << first / 44100 << " s";
    }
    // The last quarter second is silent and the opening is gentle, so the track repeats or
    // hands over without a jump.
    EXPECT_LT(levelOf(d.frames, d.count() - 11025, 11025).rmsDb, -60.0);
    EXPECT_LT(levelOf(d.frames, 0, 4410).peak, whole.peak * 0.5);
}

INSTANTIATE_TEST_SUITE_P(Tracks, ShippedTrackTest, testing::ValuesIn(kTracks),
                         [](const testing::TestParamInfo<ShippedTrack>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
