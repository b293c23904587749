// The temporary folder, and a private folder inside it for files the game later starts (made
// with platform/files.h's createNewFile and kPrivateNewFile).
#pragma once

#include <cstdio>
#include <string>

// The path separator the system's own tools expect: '\' on Windows, '/' elsewhere.
char nativePathSeparator();

// Windows: TEMP when it names an existing folder by an absolute path, else the system's own
// temporary folder (GetTempPathW), never the current folder; empty only when the system names
// none. Elsewhere: TMPDIR when it is set and not empty, else "/tmp". No trailing separator
// (but for a drive root).
std::string temporaryFolder();

// A folder that no other user can write to or swap, for files that are started after they were
// written. Windows: the temporary folder itself (it belongs to the user). Elsewhere:
// <temporary folder>/vellmora-<user id>, created with mode 0700 when missing and accepted only
// when it is a real folder (not a link), owned by this user and closed to everybody else. When
// something else has that name, a fresh folder <temporary folder>/vellmora-<user id>-XXXXXX
// made exclusively with mode 0700 (mkdtemp). The folder chosen is kept for the rest of the run
// while it stays private and the temporary folder stays the same, so the download and a later
// check or uninstall find the same one. Empty when no such folder can be had.
std::string privateTemporaryFolder();

