// Shortcut files that start a program: a shell link (.lnk) on Windows, written by Windows
// PowerShell through the WScript.Shell object; a desktop entry (.desktop) elsewhere, written
// directly. No path is ever pasted into text that a command interpreter parses: PowerShell gets
// its script Base64-encoded with each path as a quoted literal, and desktop entries quote and
// escape their Exec field by the desktop-entry rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/process.h"

// Writes the shortcut file `linkPath` (missing parent folders are created) that starts
// `targetPath` in `workingFolder`, described by `description`; waits until it exists. True when
// the file was written (Windows: when PowerShell reported success and the link is there).
bool createShortcutFile(const std::string& linkPath, const std::string& targetPath, const std::string& workingFolder,
                        const std::string& description);

// One shortcut being written while the caller goes on: on Windows the PowerShell command runs
// on its own and is asked each frame whether it has ended; elsewhere the desktop entry is
// written at once, so the job has ended when it has been started.
struct ShortcutJob {
    WatchedProgram command;  // the command that writes the link, while it runs
    std::string linkPath;
    bool running = false;  // started and not yet ended or stopped
    bool made = false;     // once ended: the link was written
};

// Starts writing the shortcut that createShortcutFile writes, and returns without waiting.
void startShortcutFile(ShortcutJob& job, const std::string& linkPath, const std::string& targetPath,
                       const std::string& workingFolder, const std::string& description);
// Starts `program` with `arguments` as the command that writes `linkPath`: the shortcut counts as
// made when the command ends with exit code 0 and the link is there. (The Windows writer runs
// PowerShell through it.)
void startShortcutCommand(ShortcutJob& job, const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& linkPath);
// Never blocks: true once the job has ended (`made` then tells whether the link was written),
// false while its command runs.
bool shortcutJobEnded(ShortcutJob& job);
// Ends the job's command if it still runs; the shortcut then counts as not made.
void stopShortcutJob(ShortcutJob& job);

// Standard Base64 with '=' padding.
std::string base64Encode(const uint8_t* bytes, size_t count);

// A PowerShell single-quoted literal of the text: the quotes around it, and every quote character
// PowerShell accepts as a single quote (', U+2018, U+2019, U+201A, U+201B) written twice.
std::string powerShellLiteral(const std::string& text);

// The script that creates the shortcut with WScript.Shell.
std::string shortcutScript(const std::string& linkPath, const std::string& targetPath, const std::string& workingFolder,
                           const std::string& description);

// The value PowerShell takes after -EncodedCommand: Base64 of the script's UTF-16LE bytes
// (platform/utf16.h). Empty for a script that is not UTF-8: it is never run changed.
std::string powerShellEncodedCommand(const std::string& script);

// A desktop-entry string value: backslash, newline, tab and carriage return written as the
// escapes \\ \n \t \r.
std::string desktopStringValue(const std::string& text);

// One Exec argument: in double quotes with '"', '`', '$' and '\' backslash-escaped, '%' written
// as "%%", then the whole passed through desktopStringValue (the file is unescaped first, then the
// Exec line is split into arguments).
std::string desktopExecArgument(const std::string& argument);

// The whole desktop entry of an application shortcut; empty when any of the texts holds a control
// character, which a desktop entry cannot carry safely.
std::string desktopEntryText(const std::string& targetPath, const std::string& workingFolder,
                             const std::string& description);
