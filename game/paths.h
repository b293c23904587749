// The game's folders as SDL reports them.
#pragma once

#include <string>

// The user's preference folder for the game (created by SDL when missing), ending in a path
// separator; "./" when SDL cannot give one.
std::string preferenceFolder();
// The folder of the game program, ending in a path separator; "./" when SDL cannot give one.
std::string programFolder();
