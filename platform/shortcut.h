// Shortcut files that start a program: a shell link (.lnk) on Windows, written by Windows
// PowerShell through the WScript.Shell object; a desktop entry (.desktop) elsewhere, written
// directly. No path is ever pasted into text that a command interpreter parses: PowerShell gets
// its script Base64-encoded with each path as a quoted literal, and desktop entries quote and
// escape their Exec field by the desktop-entry rules.
#pragma once

#include <cstdint>
#include <string>

// Writes the shortcut file `linkPath` (missing parent folders are created) that starts
// `targetPath` in `workingFolder`, described by `description`; waits until it exists. True when
// the file was written (Windows: when PowerShell reported success and the link is there).
bool createShortcutFile(const std::string& linkPath, const std::string& targetPath, const std::string& workingFolder,
                        const std::string& description);

// UTF-8 to UTF-16 code units; a malformed sequence becomes U+FFFD.
std::u16string utf8ToUtf16(const std::string& text);

// Standard Base64 with '=' padding.
std::string base64Encode(const uint8_t* bytes, size_t count);

// A PowerShell single-quoted literal of the text: the quotes around it, and every quote character
// PowerShell accepts as a single quote (', U+2018, U+2019, U+201A, U+201B) written twice.
std::string powerShellLiteral(const std::string& text);

// The script that creates the shortcut with WScript.Shell.
std::string shortcutScript(const std::string& linkPath, const std::string& targetPath, const std::string& workingFolder,
                           const std::string& description);

// The value PowerShell takes after -EncodedCommand: Base64 of the script's UTF-16LE bytes.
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
