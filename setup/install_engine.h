// The work behind the setup wizard's pages: checking that the game files lie beside the setup
// program, creating the install folder, copying the files in frame-sized slices, creating the
// shortcuts and starting the installed game. Everything works on the wizard's InstallState and
// reports a failure by filling its errorMessage and switching the page to failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/shortcut.h"
#include "setup/file_set.h"

struct InstallState;

// Starts the job that writes one shortcut (platform/shortcut.h's startShortcutFile; a test may
// give a command of its own).
using ShortcutStarter = void (*)(ShortcutJob& job, const std::string& link, const std::string& target,
                                 const std::string& folder, const std::string& description);

enum class FileCopyStatus : int32_t {
    waiting = 0,
    copying = 1,
    done = 2,
};

// One file of the installed set, measured at start-up.
struct SourceFile {
    std::string name;
    uint64_t size = 0;
    FileCopyStatus status = FileCopyStatus::waiting;
    uint64_t carriedOffset = 0;  // where its bytes start inside the setup program, when carried
};

constexpr uint64_t kCopyBudgetPerFrame = 3145728;  // 3 MiB
constexpr size_t kCopyReadSize = 65536;
constexpr uint64_t kShortcutWeight = 1048576;      // progress units per shortcut
constexpr const char* kShortcutDescription = "Vellmora";
constexpr uint32_t kShortcutTimeLimitMs = 20000;  // how long one shortcut command may run

// Fills files and totalBytes. A setup program (programPath) that carries a set installs that
// set and nothing else: it is checked whole (every entry's name, size and SHA-256) before
// anything is installed, and when it is intact files are its entries (fromCarriedSet) and
// programSha256 is the digest of the program file, which names the release. A setup program
// that carries nothing installs the files beside it. False with `missing` set to the first file
// that is not intact in the carried set (carriedSetDamaged) or, for a setup that carries
// nothing, not beside it (missing, or not a regular file); `files` then holds the entries found
// before it.
bool scanSourceFiles(InstallState& state, std::string& missing);
// The failed page's text for a file of the set that is missing beside the setup program.
std::string missingFilesMessage(const std::string& name);
// The failed page's text after a failed scan: the damaged-setup text for a carried set that is
// damaged or incomplete, else the missing-files text naming `missing`.
std::string scanFailureMessage(const InstallState& state, const std::string& missing);
// Creates the install folder, removes its record of an installed release (the files are about
// to be replaced) and starts the copy (page installing), or fails (page failed); after a failed
// scan it fails with the scan's text and starts nothing.
void startInstall(InstallState& state);
// Copies at most one frame's budget. Once the last file of a carried set is in place, the
// install folder records the release (platform/installed_release.h).
void copyFilesStep(InstallState& state);
// Never waits: starts the next chosen shortcut's command, or asks the running one whether it has
// ended and, once it has run for shortcutTimeLimitMs, stops it (a shortcut not made, which is not
// reported); once every chosen shortcut is through, finishes the install (page done).
void createShortcutsStep(InstallState& state);
// Ends an install that the program's end cuts off (the window closed while it runs): the
// partial copy of the file being copied is removed and a running shortcut command is stopped.
void abandonInstall(InstallState& state);
// Starts the installed game; a failure is not reported.
void launchGame(InstallState& state);

// The two shortcut files: on the desktop and in the application menu; empty when the platform
// has no such folder (a desktop switched off in the XDG user directories).
std::string desktopShortcutPath();
std::string startMenuShortcutPath();

// Every single quote written twice.
std::string escapeSingleQuotes(const std::string& text);
