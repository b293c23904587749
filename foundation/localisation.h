// The 14 interface languages, the table of every interface text in all of them, the
// process-wide current language and the lookup tr(). Both programs link the same table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/text_ids.h"
// Many texts are printf formats, filled with formatText.
#include "platform/text_format.h"

// The value is both the column of textTable and the row of languageTable.
enum class Language : uint8_t {
    english = 0,
    polish = 1,
    portuguese = 2,
    spanish = 3,
    german = 4,
    french = 5,
    italian = 6,
    russian = 7,
    ukrainian = 8,
    turkish = 9,
    chinese = 10,
    japanese = 11,
    arabic = 12,
    hindi = 13,
};

constexpr int kLanguageCount = 14;

struct LanguageInfo {
    const char* code;        // two-letter lower-case code, "en"
    const char* nativeName;  // the language's own name in UTF-8, as the language choosers show it
    uint8_t rightToLeft;     // 1 for Arabic; the text code itself goes by the script mode instead
};

extern const LanguageInfo languageTable[kLanguageCount];

// Row = TextId, column = Language; every entry is a NUL-terminated UTF-8 text.
using TextTable = std::array<std::array<const char*, kLanguageCount>, kTextCount>;
extern const TextTable textTable;

// The languageTable row of a language (below 14).
const LanguageInfo& languageInfo(Language language);

// 14 or more makes English current.
void setCurrentLanguage(uint8_t language);
Language currentLanguage();

// The text of a row in the current language, or its English text when that entry is missing or
// empty. Never copies: the pointer lives as long as the program.
const char* tr(TextId id);

// "pt", "PT", "pt-BR", "pt_BR", "zh-Hans-CN" are recognised; null, "", "pt.UTF-8", "ptx", "p"
// and unknown languages give English.
Language languageFromCode(const char* code);

// The language of the operating system's first preferred locale (SDL), else English.
Language systemLanguage();

