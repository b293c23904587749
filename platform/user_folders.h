// The user's folders as the installer and uninstaller need them: where per-user programs go,
// the desktop and the application menu. Windows takes them from USERPROFILE, LOCALAPPDATA and
// APPDATA; elsewhere they follow the XDG base-directory and user-directory conventions.
// Every path is UTF-8 with '/' as its separator (Windows accepts it).
#pragma once

#include <string>
#include <vector>

// The value of an environment variable as UTF-8; empty when unset.
std::string environmentText(const char* name);

// Windows: USERPROFILE. Elsewhere: HOME, else the account's home from the user database.
// "." when neither is known.
std::string homeFolder();

// Per-user application data. Windows: LOCALAPPDATA ("." when unset or empty).
// Elsewhere: XDG_DATA_HOME when it is an absolute path, else <home>/.local/share.
std::string userDataFolder();

// The desktop folder. Windows: <USERPROFILE or ".">/Desktop. Elsewhere: XDG_DESKTOP_DIR from
// <config>/user-dirs.dirs, else <home>/Desktop; empty when the user has switched the desktop
// folder off (it names the home folder itself), in which case no desktop shortcut is made.
std::string desktopFolder();

// The folder whose shortcuts make up the application menu. Windows:
// <APPDATA or ".">/Microsoft/Windows/Start Menu/Programs. Elsewhere: <data>/applications.
std::string applicationMenuFolder();

// The folders that hold the user's own files and the system's: an uninstaller must never remove
// one of them, nor a folder that holds one. Windows: USERPROFILE, its desktop, APPDATA, its Start
// menu, LOCALAPPDATA and TEMP. Elsewhere: the home folder, the file-system root, the desktop, the
// application menu folder, the XDG data, config and cache base folders and the temporary folder.
// Only absolute paths are listed (an unset variable protects nothing, rather than the working
// folder).
std::vector<std::string> protectedUserFolders();

// ".lnk" on Windows, ".desktop" elsewhere.
const char* shortcutFileExtension();

// Reads XDG_DESKTOP_DIR out of the text of a user-dirs.dirs file: a double-quoted value that is
// "$HOME", starts with "$HOME/" or is absolute, with backslash escapes. Returns the folder with
// $HOME replaced, or empty when the file does not set it usably.
std::string desktopFolderFromUserDirs(const std::string& fileText, const std::string& home);
