// Cost of the audio callback's work: one second of output (44100 frames in 1024-frame buffers)
// with all 24 voices sounding and the MP3 music decoding and resampling on demand; and, for
// damaged music files, the slowest single buffer and the time the track list and the first
// start take.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "tests/audio/damaged_mp3.h"

extern char** environ;

namespace {

// Runs a program found on PATH, without a shell, and waits for it. A program that cannot start, is
// killed by a signal or exits with a nonzero status gives false.
bool run(std::vector<std::string> argv) {
    std::vector<char*> args;
    // The pointers refer to argv's own strings, so argv must stay unchanged until the spawn.
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A new folder holding "music1.mp3": a stereo tone of two sines of the given length and rate.
// Empty when sox or lame are missing.
std::string makeMusicFolder(const std::string& seconds, const std::string& rate) {
    std::error_code ec;
    std::string dir = (std::filesystem::temp_directory_path(ec) / "vellmora-audio-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return "";
    const std::string wav = dir + "/tone.wav", mp3 = dir + "/music1.mp3";
    if (!run({"sox", "-n", "-r", rate, "-c", "2", "-b", "16", wav, "synth", seconds, "sine", "300", "sine", "450",
              "gain", "-9"}) ||
        !run({"lame", "--silent", "-b", "192", wav, mp3})) {
        std::filesystem::remove_all(dir, ec);
        return "";
    }
    return dir + "/";
}

// Each call starts at least one voice if a slot is free, so 24 calls fill every slot whatever was
// left over. Surplus voices are dropped.
void keepAllVoicesBusy(AudioEngine& engine) {
    static const SoundId cycle[] = {SoundId::bulldoze, SoundId::stepBell, SoundId::build, SoundId::error};
    for (int i = 0; i < kVoiceCount; ++i) {
        startSoundVoices(engine, cycle[i % 4]);
    }
}

void mixOneSecond(benchmark::State& state, bool withMusic) {
    std::string folder;
    AudioEngine engine;
    if (withMusic) {
        // 20 s at 48000 Hz, so the resampler has work.
        folder = makeMusicFolder("20", "48000");
        if (folder.empty() || !loadMusic(engine, folder, nullptr)) {
            state.SkipWithError("sox and lame are needed to make the benchmark's MP3");
            return;
        }
        setPlayerMode(engine.music, MusicMode::game);
    }
    std::vector<float> buffer(kAudioBufferFrames * 2);
    int voiceFrames = 0, frames = 0;
    for (auto _ : state) {
        for (int done = 0; done < kAudioRate; done += kAudioBufferFrames) {
            keepAllVoicesBusy(engine);
            const int n = std::min(kAudioBufferFrames, kAudioRate - done);
            std::fill(buffer.begin(), buffer.begin() + 2 * n, 0.0f);
            mixAudio(engine, buffer.data(), n);
            for (const Voice& v : engine.voices) voiceFrames += v.active ? n : 0;
            frames += n;
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.counters["voicesActiveAfterBuffer"] = frames ? static_cast<double>(voiceFrames) / frames : 0.0;
    state.counters["musicPlaying"] = engine.music.playing;
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
}

void BM_MixOneSecondVoicesAndMusic(benchmark::State& state) { mixOneSecond(state, true); }
void BM_MixOneSecondVoicesOnly(benchmark::State& state) { mixOneSecond(state, false); }

BENCHMARK(BM_MixOneSecondVoicesAndMusic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixOneSecondVoicesOnly)->Unit(benchmark::kMillisecond);

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One damaged music file, in two places. Alone as the first of two tracks in game mode:
// scanMs, the track list being set (what loading the music does with the files' bytes), and
// startMs, the first mode change, which starts the first track that plays. After half a second
// of good sound in the one track of menu mode, so that the mixer meets the damage every time
// the track comes round: worstMixMs and meanMixMs, one 1024-frame buffer of the whole mixer
// over 8 s of output. The figures are the worst of the iterations.
void BM_DamagedTrack(benchmark::State& state) {
    const std::string folder = makeMusicFolder("0.5", "44100");
    if (folder.empty()) {
        state.SkipWithError("sox and lame are needed to make the benchmark's MP3");
        return;
    }
    std::vector<MusicTrack> good = readMusicFiles(folder);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (good.empty()) {
        state.SkipWithError("the benchmark's MP3 could not be read");
        return;
    }
    const std::vector<uint8_t>& tone = good[0].bytes;
    std::vector<uint8_t> damaged;
    switch (state.range(0)) {
        case 0:
            state.SetLabel("non-chaining free-format headers, 1 MiB");
            damaged = audio_test::nonChainingFreeFormatHeaders(1 << 20);
            break;
        case 1:
            state.SetLabel("header-only frames, 1 MiB");
            damaged = audio_test::headerOnlyFrames(1 << 20);
            break;
        case 2:
            state.SetLabel("random bytes, 1 MiB");
            damaged = audio_test::randomBytes(1 << 20, 11);
            break;
        case 3:
            state.SetLabel("a truncated frame");
            damaged.assign(tone.begin(), tone.begin() + static_cast<std::ptrdiff_t>(musicAudioStart(tone) + 200));
            break;
        default:
            state.SetLabel("32 KiB of free-format headers, then a good track");
            damaged = audio_test::concatenated(audio_test::nonChainingFreeFormatHeaders(32 << 10), tone);
            break;
    }
    const std::vector<uint8_t> afterSound = audio_test::concatenated(tone, damaged);

    double scanMs = 0.0, startMs = 0.0, worstMixMs = 0.0, mixMs = 0.0;
    int mixes = 0;
    std::vector<float> buffer(kAudioBufferFrames * 2);
    for (auto _ : state) {
        AudioEngine engine;
        std::vector<MusicTrack> tracks(2);
        tracks[0].bytes = damaged;
        tracks[1].bytes = tone;
        auto t0 = std::chrono::steady_clock::now();
        setMusicTracks(engine.music, std::move(tracks));
        scanMs = std::max(scanMs, millisecondsSince(t0));
        t0 = std::chrono::steady_clock::now();
        setPlayerMode(engine.music, MusicMode::game);
        startMs = std::max(startMs, millisecondsSince(t0));

        std::vector<MusicTrack> one(1);
        one[0].bytes = afterSound;
        setMusicTracks(engine.music, std::move(one));
        setPlayerMode(engine.music, MusicMode::off);
        setPlayerMode(engine.music, MusicMode::menu);
        for (int done = 0; done < 8 * kAudioRate; done += kAudioBufferFrames) {
            std::fill(buffer.begin(), buffer.end(), 0.0f);
            t0 = std::chrono::steady_clock::now();
            mixAudio(engine, buffer.data(), kAudioBufferFrames);
            const double ms = millisecondsSince(t0);
            worstMixMs = std::max(worstMixMs, ms);
            mixMs += ms;
            ++mixes;
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.counters["scanMs"] = scanMs;
    state.counters["startMs"] = startMs;
    state.counters["worstMixMs"] = worstMixMs;
    state.counters["meanMixMs"] = mixes ? mixMs / mixes : 0.0;
}

BENCHMARK(BM_DamagedTrack)->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
