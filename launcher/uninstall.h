// Uninstalling the game: after checking that it runs from a real install (a folder named
// exactly "Vellmora" holding the game program), the game writes a small script into the
// temporary folder, starts it detached and quits; the script waits until the folder can be
// removed, removes it and the game's two shortcuts, and deletes itself. Saved games and
// settings live elsewhere and stay.
#pragma once

#include "foundation/text_ids.h"

#include <cstdint>
#include <string>
#include <vector>

struct App;

// Why an uninstall did not go ahead (the App's uninstallRefusal); none once the script runs.
enum class UninstallRefusal : uint8_t {
    none = 0,
    notInstalled = 1,      // the folder is not an install: not named "Vellmora", or no game program in it
    protectedFolder = 2,   // the folder is, or holds, a folder of the user or of the system
    scriptNotWritten = 3,  // no temporary folder, or the script could not be written there
    notStarted = 4,        // the script was written but could not be started
};

// Either writes and starts the script, sets app.quitRequested and returns none, or does
// nothing else and returns why. Nothing is done for a folder that is, or holds, the preference
// folder, a file-system root or one of the folders of platform/user_folders.h's
// protectedUserFolders (the home folder among them).
UninstallRefusal uninstallGame(App& app);

// The text the confirmation page shows for a refusal (none has no text of its own).
TextId uninstallRefusalText(UninstallRefusal refusal);

// Every '/' replaced by '\', then every trailing '\' removed.
std::string toWindowsPath(const std::string& path);

// The install folder to remove: exeDir without trailing separators, when its last part is
// exactly "Vellmora", the path is absolute and exePath is a regular file. Empty otherwise.
std::string checkedInstallFolder(const std::string& exeDir, const std::string& exePath);

// A path as a batch file carries it inside double quotes: each '%' written as "%%" (the
// quotes make '&', '^', '|', '<', '>', '(' and ')' plain). False for a path that cannot be
// carried safely: one with a double quote or a control character (a line break would end the
// command early).
bool batchQuotedPath(const std::string& path, std::string& quoted);

// The Windows batch script, every line ending in CR LF. It first changes to the folder it lies
// in, so that it never holds the install folder as its current folder. A null desktop or
// startMenu leaves its line out, as does a shortcut path that cannot be carried; empty when the
// folder cannot.
std::string windowsUninstallScript(const std::string& folder, const std::string* desktop,
                                   const std::string* startMenu);

// The POSIX script, which names no path itself: /bin/sh runs it with the install folder and
// then the shortcut files as its arguments.
const char* posixUninstallScript();

// The shortcut files the setup program creates, "Vellmora" + the shortcut extension in the
// desktop folder and in the application menu folder (platform/user_folders.h); the desktop one
// is left out when the user has no desktop folder. The POSIX uninstaller removes these.
std::vector<std::string> posixShortcutFiles();
