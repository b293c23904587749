// Byte-exact file access by UTF-8 path on every platform, and the pieces of an atomic
// replacement (write a temporary file, force it to disk, rename it over the target). On
// Windows the narrow C runtime functions take the ANSI code page, not UTF-8, so paths go
// through the wide API there.
#pragma once

#include <cstdio>
#include <string>

namespace city_files {

// Opens the file for reading raw bytes ("rb") or for writing them, creating or truncating it
// ("wb"). Null when the path is empty, holds a NUL byte, is not valid UTF-8 (Windows) or the
// file cannot be opened.
std::FILE* openFile(const std::string& path, bool forWriting);

// Flushes the C buffers and asks the system to put the file's bytes on the disk. False when
// either fails.
bool flushToDisk(std::FILE* file);

// Renames `from` to `to`, replacing `to` when it exists. False on failure.
bool replaceFile(const std::string& from, const std::string& to);

// Deletes the file; quietly does nothing when it cannot.
void removeFile(const std::string& path);

}  // namespace city_files
