#include "platform/system_fonts.h"

#ifdef _WIN32

#include "platform/utf16.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shlobj.h>

#include <cstdlib>

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool isAbsolutePath(const std::wstring& path) {
    const bool drive = path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                       path[1] == L':' && isSeparator(path[2]);
    const bool share = path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
    return drive || share;
}

// '/' separators, none at the end; letter case as given.
std::wstring normalised(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'\\') c = L'/';
    }
    while (!path.empty() && path.back() == L'/') path.pop_back();
    return path;
}

void addFolder(std::vector<std::wstring>& folders, const std::wstring& folder) {
    if (!isAbsolutePath(folder)) return;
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
