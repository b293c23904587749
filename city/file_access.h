// Byte-exact file writing by UTF-8 path on every platform: replacing a file whole through a
// temporary file of its own. On Windows the narrow C runtime functions take the ANSI code page,
// not UTF-8, so paths go through the wide API there. The game's settings file goes through here
// too, so both files the game keeps share one way of being replaced; both are read through
// readRegularFile (platform/regular_file.h).
#pragma once

#include <cstddef>
#include <string>

namespace city_files {

// Replaces the file at `target` with `size` bytes. They go to a new file beside the target,
// under a name no other writer uses at the same time ("<target>.<8 hex digits>.tmp", created
// exclusively), which is flushed to the disk, closed and then renamed over the target: a
// reader sees the old file or the new one, whole, and of two writers the last rename wins.
// `text` writes through a text-mode stream (carriage return and line feed on Windows). False
// when any step fails; the temporary file is then removed and the target left as it was.
bool replaceFileContents(const std::string& target, const void* data, size_t size, bool text);

}  // namespace city_files
