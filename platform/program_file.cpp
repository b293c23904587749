#include "platform/program_file.h"

#include "platform/utf16.h"

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

std::string runningProgramPath() {
    // The buffer grows until the whole path fits (long paths can exceed MAX_PATH).
    for (DWORD size = MAX_PATH; size <= 32768 * 2; size *= 2) {
        std::vector<wchar_t> buffer(size);
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) return std::string();
        if (length < size) {
            std::string path;
            return narrowUtf16(buffer.data(), path) ? path : std::string();
        }
    }
    return std::string();
}

#elif defined(__linux__)

#include <unistd.h>

std::string runningProgramPath() {
    return access("/proc/self/exe", R_OK) == 0 ? std::string("/proc/self/exe") : std::string();
}

#else

std::string runningProgramPath() { return std::string(); }

#endif
