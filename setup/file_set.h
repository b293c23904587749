// The installed file sets, copied flat into the install folder; the first entry is the game
// program. Windows ships the game with its two SDL libraries; elsewhere SDL comes from the
// system, so the set is the program, the music and the two texts. Both lists are here for every
// build, because the tool that packs a release setup runs on the build machine for either.
#pragma once

#include <cstddef>

inline constexpr const char* kWindowsSetupFiles[] = {"Vellmora.exe", "SDL2.dll",   "SDL2_ttf.dll", "music1.mp3",
                                                     "music2.mp3",   "music3.mp3", "README.txt",   "LICENSE.txt"};
inline constexpr const char* kPosixSetupFiles[] = {"Vellmora",   "music1.mp3", "music2.mp3",
                                                   "music3.mp3", "README.txt", "LICENSE.txt"};

// The set this build's setup program installs.
#ifdef _WIN32
inline constexpr const auto& setupFileNames = kWindowsSetupFiles;
#else
inline constexpr const auto& setupFileNames = kPosixSetupFiles;
#endif
inline constexpr size_t kSetupFileCount = sizeof(setupFileNames) / sizeof(setupFileNames[0]);
