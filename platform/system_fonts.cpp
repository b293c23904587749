#include "platform/system_fonts.h"

#ifdef _WIN32

#include "platform/files.h"
#include "platform/utf16.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shlobj.h>

#include <cstdlib>

namespace {

// '/' separators, none at the end; letter case as given.
std::wstring normalised(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'\\') c = L'/';
    }
    while (!path.empty() && path.back() == L'/') path.pop_back();
    return path;
}

void addFolder(std::vector<std::wstring>& folders, const std::wstring& folder) {
    std::string utf8;
    if (!narrowUtf16(folder.c_str(), utf8) || !isAbsolutePath(utf8)) return;
    const std::wstring path = normalised(folder);
    for (const std::wstring& known : folders) {
        if (CompareStringOrdinal(known.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL) return;
    }
    folders.push_back(path);
}

}  // namespace

std::vector<std::string> systemFontFolders() {
    std::vector<std::wstring> folders;
    if (const wchar_t* windows = _wgetenv(L"WINDIR")) addFolder(folders, normalised(windows) + L"/Fonts");
    wchar_t known[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_FONTS, nullptr, SHGFP_TYPE_CURRENT, known))) addFolder(folders, known);
    std::vector<std::string> out;
    for (const std::wstring& folder : folders) {
        std::string utf8;
        if (narrowUtf16(folder.c_str(), utf8)) out.push_back(utf8);
    }
    return out;
}

#else

std::vector<std::string> systemFontFolders() { return {}; }

#endif
