// Cost of the audio callback's work: one second of output (44100 frames in 1024-frame buffers)
// with all 24 voices sounding and the MP3 music decoding and resampling on demand.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_engine.h"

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

// A folder holding "music1.mp3": a 20 s stereo tone at 48000 Hz, so the resampler has work.
// Empty when sox or lame are missing.
std::string makeMusicFolder() {
    std::error_code ec;
    std::string dir = (std::filesystem::temp_directory_path(ec) / "vellmora-audio-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so dir then holds the real name.
    if (!mkdtemp(dir.data())) return "";
    const std::string wav = dir + "/tone.wav", mp3 = dir + "/music1.mp3";
    if (!run({"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", wav, "synth", "20", "sine", "300", "sine", "450",
              "gain", "-9"}) ||
        !run({"lame", "--silent", "-b", "192", wav, mp3})) {
        std::filesystem::remove_all(dir, ec);
        return "";
    }
    // readMusicFiles appends the file name directly, so the separator is required.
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
        folder = makeMusicFolder();
        if (folder.empty() || !loadMusic(engine, folder, nullptr)) {
            state.SkipWithError("sox and lame are needed to make the benchmark's MP3");
            return;
        }
        // Called on the player itself, since setMusicMode does nothing without a device. With
        // nothing sounding, track 0 starts at once.
        setPlayerMode(engine.music, MusicMode::game);
    }
    std::vector<float> buffer(kAudioBufferFrames * 2);
    int voiceFrames = 0, frames = 0;
    for (auto _ : state) {
        for (int done = 0; done < kAudioRate; done += kAudioBufferFrames) {
            keepAllVoicesBusy(engine);
            // 44100 is 43 x 1024 + 68, so the last buffer has 68 frames.
            const int n = std::min(kAudioBufferFrames, kAudioRate - done);
            // Without clearing, each mix would add to the previous one.
            std::fill(buffer.begin(), buffer.begin() + 2 * n, 0.0f);
            mixAudio(engine, buffer.data(), n);
            // Counted after the mix and weighted by buffer length, so voices that ended within the
            // buffer pull the average below 24.
            for (const Voice& v : engine.voices) voiceFrames += v.active ? n : 0;
            frames += n;
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.counters["voicesActiveAfterBuffer"] = frames ? static_cast<double>(voiceFrames) / frames : 0.0;
    // Shows whether music was still playing at the end, so a run without decoding can be told
    // apart.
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

}  // namespace
