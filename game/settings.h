// The user's settings and their file "settings.ini" in the preference folder.
#pragma once

#include <cstdint>
#include <string>

struct Settings {
    int32_t language = -1;  // -1 follows the system language; else 0..13
    int32_t resolution = 1;  // index into 1280x720, 1600x900, 1920x1080
    uint8_t fullscreen = 0;
    int32_t quality = 1;  // 0 no shadows, 1 shadow map 1024, 2 shadow map 2048
    uint8_t vsync = 1;
    uint8_t showFps = 0;
    int32_t musicVolume = 50;  // percent
    int32_t sfxVolume = 70;  // percent
    uint8_t tutorialDone = 0;
};

// Reads the file over `settings`: keys found replace fields, the rest stay. False (and the record
// untouched) when the file cannot be opened, is not a regular file (a named pipe is not waited
// for) or holds more than 4 KiB.
bool loadSettings(Settings& settings, const std::string& path);
// Writes all nine settings. The new file replaces the old one only once it is complete.
bool saveSettings(const Settings& settings, const std::string& path);
void resolutionSize(const Settings& settings, int& width, int& height);
int32_t shadowMapSize(const Settings& settings);

// Decimal integer as atoi reads it (leading blanks, optional sign, digits, the rest ignored; no
// digits gives 0), but defined for every input: values beyond int's range saturate.
int32_t parseDecimalInt(const char* text);
