// Makes small MP3 files for the audio tests with sox (a sine tone as WAV) and lame (WAV to
// MP3). Both are required: a missing tool is reported as an error, so the test fails.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace audio_test {

// The absolute path of a program found on PATH, or "" when there is none.
inline std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + name;
            struct stat st;
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return "";
}

struct ToneSpec {
    int rate = 44100;
    int channels = 2;
    double seconds = 2.0;
    int hz = 440;
    bool infoTag = true;  // false: lame -t, no Info frame at the start
    int kbps = 128;
    bool freeFormat = false;  // lame --freeformat: the frame headers give no bitrate
};

// Writes `mp3Path` with a -6 dB sine tone; returns "" on success, else what went wrong.
inline std::string makeToneMp3(const std::string& mp3Path, const ToneSpec& spec) {
    const std::string sox = findProgram("sox");
    const std::string lame = findProgram("lame");
    if (sox.empty() || lame.empty()) {
        return "sox and lame are required by the audio tests (scripts/install-deps.sh installs them)";
    }
    const std::string wav = mp3Path + ".wav";
    // -R: sox dithers the tone to 16 bits with a fixed seed, so the same spec always gives the
    // same samples (an encoding with and one without the Info frame can then be compared).
    testing_support::RunResult r = testing_support::runProgram(
        {sox, "-R", "-n", "-r", std::to_string(spec.rate), "-c", std::to_string(spec.channels), "-b", "16", wav,
         "synth", std::to_string(spec.seconds), "sine", std::to_string(spec.hz), "gain", "-6"},
        {}, {}, 60);
    if (r.exitCode != 0) return "sox failed: " + r.err;
    std::vector<std::string> args = {lame, "--silent", "-b", std::to_string(spec.kbps)};
    if (!spec.infoTag) args.push_back("-t");
    if (spec.freeFormat) args.push_back("--freeformat");
    args.push_back(wav);
    args.push_back(mp3Path);
    r = testing_support::runProgram(args, {}, {}, 60);
    unlink(wav.c_str());
    if (r.exitCode != 0) return "lame failed: " + r.err;
    return "";
}

}  // namespace audio_test
