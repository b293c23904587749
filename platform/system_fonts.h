// Where the system keeps its font files, for fonts that the font lists name by file name.
#pragma once

#include <string>
#include <vector>

// Windows: the Fonts folder of the Windows folder as the system names it, first
// %WINDIR%\Fonts (when WINDIR is an absolute path), then the fonts folder the shell knows;
// each folder once, with '/' as its separator and no trailing one. Windows need not live on
// drive C. Elsewhere: none, as the font lists name whole paths there.
std::vector<std::string> systemFontFolders();
