// Small file-system layer: opening files by UTF-8 path, forcing written data to disk,
// replacing a file by another in one step, and creating a folder tree with the system's own
// message when that fails. Windows and POSIX each have their own body.
#pragma once

#include <cstdio>
#include <string>

// fopen with a UTF-8 path (Windows converts it to the wide form so non-ASCII folder names work).
std::FILE* openFile(const std::string& path, const char* mode);

// How createNewFile makes its file.
struct NewFileOptions {
    bool ownerOnly = false;  // elsewhere than Windows readable and writable by its owner only
    bool text = false;       // a text-mode stream: carriage return and line feed on Windows
};
// A file the game starts later, or one only this user may read: owner only, binary.
constexpr NewFileOptions kPrivateNewFile{true, false};

// Creates a new file for writing only when nothing exists at `path` yet, a link included; on
// Windows no other handle may open it while it is written. Null on failure, with *taken (when
// asked for) telling whether something already held the name; nothing is left at `path` then.
std::FILE* createNewFile(const std::string& path, const NewFileOptions& options = NewFileOptions(),
                         bool* taken = nullptr);

// Flushes the stream and asks the system to put its data on disk. True on success.
bool syncFile(std::FILE* file);

// Moves `from` over `to`, replacing `to` when it exists, as one step: a reader sees either the
// old or the new file, never a partial one. True on success.
bool replaceFile(const std::string& from, const std::string& to);

// Creates the folder at `path` (UTF-8) with every missing folder above it; a folder that is
// already there is no error, a file in its way is. False on failure, with the operating
// system's own message in `errorText`. Windows walks the path from its root (a drive or a
// network share) with the wide-character call and gives FormatMessageW's text, in the user's
// language; a root that does not exist (a missing drive) is reported at once and named.
// Elsewhere the text is strerror's.
bool createFolderTree(const std::string& path, std::string& errorText);

// folder + name with one '/' between them unless the folder is empty (the name alone) or
// already ends in '/' or '\' (a plain concatenation).
std::string joinPath(const std::string& folder, const std::string& name);

// A path that names its place by itself, whatever the current folder: on Windows "X:\..." (or
// "X:/...") or "\\server\..."; elsewhere one that starts with '/'.
bool isAbsolutePath(const std::string& path);

// The path made absolute against the current folder (UTF-8); empty stays empty, and a path that
// cannot be resolved is returned as it is.
std::string absolutePath(const std::string& path);

// Removes a file; a missing file is no error worth reporting, so nothing is returned.
void removeFile(const std::string& path);

// The name of the game's program file in its install folder: "Vellmora.exe" on Windows,
// "Vellmora" elsewhere. Every caller that builds the program's path asks here.
const char* gameProgramFileName();
