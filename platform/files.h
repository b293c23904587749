// Small file-system layer: opening files by UTF-8 path, forcing written data to disk, and
// replacing a file by another in one step. Windows and POSIX each have their own body.
#pragma once

#include <cstdio>
#include <string>

// fopen with a UTF-8 path (Windows converts it to the wide form so non-ASCII folder names work).
std::FILE* openFile(const std::string& path, const char* mode);

// Flushes the stream and asks the system to put its data on disk. True on success.
bool syncFile(std::FILE* file);

// Moves `from` over `to`, replacing `to` when it exists, as one step: a reader sees either the
// old or the new file, never a partial one. True on success.
bool replaceFile(const std::string& from, const std::string& to);

// Removes a file; a missing file is no error worth reporting, so nothing is returned.
void removeFile(const std::string& path);

// The name of the game's program file in its install folder: "Vellmora.exe" on Windows,
// "Vellmora" elsewhere. Every caller that builds the program's path asks here.
const char* gameProgramFileName();
