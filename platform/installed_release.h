// Which release is installed in a game folder: the setup program that installs a release it
// carries leaves that release's SHA-256 (the digest of the setup program file, the one a
// release manifest names) beside the game, and the update check compares the manifest with it.
// Only an install that really finished writes it, so a downloaded release that was never
// installed never counts as the installed one.
#pragma once

#include <string>

// The file beside the game program: 64 lowercase hexadecimal digits and a line feed.
constexpr const char* kInstalledReleaseFileName = "installed-release.sha256";

// Replaces the folder's record with `sha256Hex` (64 hexadecimal digits, either case; stored in
// lowercase) in one step. False, and no record left half written, when the digest is not 64
// hexadecimal digits or the file cannot be written.
bool writeInstalledRelease(const std::string& folder, const std::string& sha256Hex);

// The digest recorded in the folder, in lowercase. False, `sha256Hex` untouched, when there is
// no record or it is not a regular file of one digest (an optional line end after it).
bool readInstalledRelease(const std::string& folder, std::string& sha256Hex);

// Removes the folder's record: an install that starts to replace the game's files no longer
// has the recorded release in place.
void removeInstalledRelease(const std::string& folder);
