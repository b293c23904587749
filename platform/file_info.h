// A status query on one path: size, modification time and whether it is a regular file.
#pragma once

#include <cstdint>
#include <string>

struct FileInfo {
    int64_t size = -1;
    int64_t modified = 0;  // seconds since 1970-01-01 UTC
    bool regular = false;  // a regular file (a link counts as what it points to)
};

// False when the path cannot be queried; `info` is then left as it was. `path` is UTF-8.
bool queryFileInfo(const std::string& path, FileInfo& info);

// The local time of a moment as "%d.%m.%Y %H:%M"; false when it cannot be converted.
bool formatLocalDateTime(int64_t secondsSince1970, std::string& text);
