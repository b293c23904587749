/*
 * Moves the settings record to and from a text file of key=value lines, and turns the stored
 * choices into pixel sizes. Loading applies the lines over what the record already holds and only
 * then brings the numbers into range, so the order of lines in the file does not affect the
 * checks. Saving writes the whole record to a temporary file and swaps it in.
 */
#include "game/settings.h"

#include "platform/files.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t parseDecimalInt(const char* text) {
    // strtol saturates at the limits of long. The tests below are needed where long is wider than
    // int; where both have 32 bits, strtol's own limit already gives the result.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(value);
}

namespace {

int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

void applyLine(Settings& s, const std::string& line) {
    // The first equals sign splits the line, and a line without one, such as an empty line, is
    // skipped. Keys must match exactly: a blank before the sign becomes part of the key, which
    // then matches nothing.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return;
    const std::string key = line.substr(0, eq);
    const int32_t value = parseDecimalInt(line.c_str() + eq + 1);
    // Any nonzero number switches a flag on, so 5 is stored as 1; text without digits parses as 0
    // and switches it off.
    const uint8_t flag = value != 0 ? 1 : 0;
    // An unknown key changes nothing, and when a key occurs twice the later line wins.
    if (key == "language") s.language = value;
    else if (key == "resolution") s.resolution = value;
    else if (key == "quality") s.quality = value;
    else if (key == "musicVolume") s.musicVolume = value;
    else if (key == "sfxVolume") s.sfxVolume = value;
    else if (key == "fullscreen") s.fullscreen = flag;
    else if (key == "vsync") s.vsync = flag;
    else if (key == "showFps") s.showFps = flag;
    else if (key == "tutorialDone") s.tutorialDone = flag;
}

}  // namespace

bool loadSettings(Settings& settings, const std::string& path) {
    std::FILE* f = openFile(path, "r");
    if (!f) return false;
    std::string line;
    int c;
    // Lines end at a line feed; a carriage return left by a file from Windows stays in the value
    // text, where the number parser stops before it.
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            applyLine(settings, line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    // The last line may lack a line feed and would otherwise be lost.
    if (!line.empty()) applyLine(settings, line);
    std::fclose(f);

    // A choice out of range goes back to its default, while a volume moves to the nearer limit:
    // resolution 9 becomes 1, but musicVolume 130 becomes 100.
    if (settings.language < -1 || settings.language > 13) settings.language = -1;
    if (settings.resolution < 0 || settings.resolution > 2) settings.resolution = 1;
    if (settings.quality < 0 || settings.quality > 2) settings.quality = 1;
    settings.musicVolume = clampInt(settings.musicVolume, 0, 100);
    settings.sfxVolume = clampInt(settings.sfxVolume, 0, 100);
    return true;
}

bool saveSettings(const Settings& s, const std::string& path) {
    // Written next to the real file and moved over it once complete, so a crash or a full disk
    // never leaves a truncated settings file behind.
    const std::string temporary = path + ".tmp";
    std::FILE* f = openFile(temporary, "w");  // text mode: the platform's line ends
    if (!f) return false;
    const int written = std::fprintf(f,
                                     "language=%d\nresolution=%d\nfullscreen=%d\nquality=%d\nvsync=%d\nshowFps=%d\n"
                                     "musicVolume=%d\nsfxVolume=%d\ntutorialDone=%d\n",
                                     s.language, s.resolution, s.fullscreen ? 1 : 0, s.quality, s.vsync ? 1 : 0,
                                     s.showFps ? 1 : 0, s.musicVolume, s.sfxVolume, s.tutorialDone ? 1 : 0);
    bool ok = written > 0 && !std::ferror(f) && syncFile(f);
    // fclose stands on the left so that it runs even after an earlier failure. Its own result
    // counts too, since closing can still fail to write out buffered data, and the file must be
    // closed before it is moved.
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = replaceFile(temporary, path);
    if (!ok) removeFile(temporary);
    return ok;
}

void resolutionSize(const Settings& settings, int& width, int& height) {
    static const int kSizes[3][2] = {{1280, 720}, {1600, 900}, {1920, 1080}};
    // Clamped again because a record need not have come through loadSettings; an index of 7 would
    // give 1920x1080 instead of reading past the table.
    const int index = clampInt(settings.resolution, 0, 2);
    width = kSizes[index][0];
    height = kSizes[index][1];
}

int32_t shadowMapSize(const Settings& settings) {
    // Values other than 0 and 2 get the middle size, even those out of range.
    if (settings.quality == 0) return 0;
    if (settings.quality == 2) return 2048;
    return 1024;
}
