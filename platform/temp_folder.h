// The temporary folder, a private folder inside it for files the game later starts, and
// exclusive creation of new files there.
#pragma once

#include <cstdio>
#include <string>

// The path separator the system's own tools expect: '\' on Windows, '/' elsewhere.
char nativePathSeparator();

// Windows: the value of TEMP when the variable exists (even when empty), else ".".
// Elsewhere: TMPDIR when it is set and not empty, else "/tmp". No trailing separator is added.
std::string temporaryFolder();

// A folder that no other user can write to or swap, for files that are started after they were
// written. Windows: the temporary folder itself (it belongs to the user). Elsewhere:
// <temporary folder>/vellmora-<user id>, created with mode 0700 when missing and accepted only
// when it is a real folder (not a link), owned by this user and closed to everybody else.
// Empty when no such folder can be had.
std::string privateTemporaryFolder();

// Creates a new file for writing ("wb") only when nothing exists at `path` yet, a link
// included; elsewhere than Windows it is readable and writable by its owner only. Null on
// failure.
std::FILE* createNewFile(const std::string& path);
