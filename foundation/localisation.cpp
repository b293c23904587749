// The language list, the text table assembled from one text file per language
// (foundation/texts/<code>.inc, edited by translators without touching code) and tr().
#include "foundation/localisation.h"

#include <SDL.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <utility>

// Builds one text column per language into a constant table with a row per text, then answers each
// lookup from the current language's cell, or the English one when that cell is null or empty. The
// order of this array, the order of kColumns and the values of Language must agree, since one
// number indexes all three. setCurrentLanguage changes the column that later tr calls read; a
// pointer fetched earlier keeps its old text. Finding the system's language doesn't select it: the
// result still has to go to setCurrentLanguage.
const LanguageInfo languageTable[kLanguageCount] = {
    {"en", "English", 0},
    {"pl", "Polski", 0},
    {"pt", "Português", 0},
    {"es", "Español", 0},
    {"de", "Deutsch", 0},
    {"fr", "Français", 0},
    {"it", "Italiano", 0},
    {"ru", "Русский", 0},
    {"uk", "Українська", 0},
    {"tr", "Türkçe", 0},
    {"zh", "中文", 0},
    {"ja", "日本語", 0},
    {"ar", "العربية", 1},
    {"hi", "हिन्दी", 0},
};

namespace {

constexpr const char* kEn[] = {
#include "foundation/texts/en.inc"
};
// Only the number of entries is checked, so two swapped lines would still compile and show the
// wrong text.
static_assert(std::size(kEn) == kTextCount, "en.inc must hold one text per TextId");

constexpr const char* kPl[] = {
#include "foundation/texts/pl.inc"
};
static_assert(std::size(kPl) == kTextCount, "pl.inc must hold one text per TextId");

constexpr const char* kPt[] = {
#include "foundation/texts/pt.inc"
};
static_assert(std::size(kPt) == kTextCount, "pt.inc must hold one text per TextId");

constexpr const char* kEs[] = {
#include "foundation/texts/es.inc"
};
static_assert(std::size(kEs) == kTextCount, "es.inc must hold one text per TextId");

constexpr const char* kDe[] = {
#include "foundation/texts/de.inc"
};
static_assert(std::size(kDe) == kTextCount, "de.inc must hold one text per TextId");

constexpr const char* kFr[] = {
#include "foundation/texts/fr.inc"
};
static_assert(std::size(kFr) == kTextCount, "fr.inc must hold one text per TextId");

constexpr const char* kIt[] = {
#include "foundation/texts/it.inc"
};
static_assert(std::size(kIt) == kTextCount, "it.inc must hold one text per TextId");

constexpr const char* kRu[] = {
#include "foundation/texts/ru.inc"
};
static_assert(std::size(kRu) == kTextCount, "ru.inc must hold one text per TextId");

constexpr const char* kUk[] = {
#include "foundation/texts/uk.inc"
};
static_assert(std::size(kUk) == kTextCount, "uk.inc must hold one text per TextId");

constexpr const char* kTr[] = {
#include "foundation/texts/tr.inc"
};
static_assert(std::size(kTr) == kTextCount, "tr.inc must hold one text per TextId");

constexpr const char* kZh[] = {
#include "foundation/texts/zh.inc"
};
static_assert(std::size(kZh) == kTextCount, "zh.inc must hold one text per TextId");

constexpr const char* kJa[] = {
#include "foundation/texts/ja.inc"
};
static_assert(std::size(kJa) == kTextCount, "ja.inc must hold one text per TextId");

constexpr const char* kAr[] = {
#include "foundation/texts/ar.inc"
};
static_assert(std::size(kAr) == kTextCount, "ar.inc must hold one text per TextId");

constexpr const char* kHi[] = {
#include "foundation/texts/hi.inc"
};
static_assert(std::size(kHi) == kTextCount, "hi.inc must hold one text per TextId");

// Here the arrays become bare pointers and lose their lengths; the asserts above are what keep
// every row index in bounds.
constexpr const char* const* kColumns[kLanguageCount] = {kEn, kPl, kPt, kEs, kDe, kFr, kIt,
                                                         kRu, kUk, kTr, kZh, kJa, kAr, kHi};

// Turns columns into a row: buildRow(5)[1] is kPl[5].
constexpr std::array<const char*, kLanguageCount> buildRow(size_t row) {
    std::array<const char*, kLanguageCount> cells{};
    for (size_t language = 0; language < cells.size(); ++language) {
        cells[language] = kColumns[language][row];
    }
    return cells;
}

// Expands to buildRow(0), buildRow(1) and so on to kTextCount - 1, so rows follow the numeric
// order of TextId.
template <size_t... Row>
constexpr TextTable buildTextTable(std::index_sequence<Row...>) {
    return TextTable{{buildRow(Row)...}};
}

// Written only by the main thread, between frames.
Language gCurrentLanguage = Language::english;

}  // namespace

constexpr TextTable textTable = buildTextTable(std::make_index_sequence<kTextCount>{});

const LanguageInfo& languageInfo(Language language) { return languageTable[static_cast<size_t>(language)]; }

// Takes a raw number and keeps the stored language a valid index for tr, which doesn't check it:
// 13 selects Hindi, 14 falls back to English.
void setCurrentLanguage(uint8_t language) {
    gCurrentLanguage = language < kLanguageCount ? static_cast<Language>(language) : Language::english;
}

Language currentLanguage() { return gCurrentLanguage; }

const char* tr(TextId id) {
    const auto& row = textTable[static_cast<size_t>(id)];
    const char* text = row[static_cast<size_t>(gCurrentLanguage)];
    if (text && text[0] != '\0') return text;
    return row[static_cast<size_t>(Language::english)];
}

// Compares without regard to case and accepts a region suffix: "pt-BR" gives Portuguese.
Language languageFromCode(const char* code) {
    if (!code) return Language::english;
    for (int language = 0; language < kLanguageCount; ++language) {
        const char* own = languageTable[language].code;
        const size_t length = SDL_strlen(own);
        if (SDL_strncasecmp(code, own, length) != 0) continue;
        // strncasecmp stops at the end of a shorter code, so code[length] is in bounds here.
        const char next = code[length];
        // Without this test a longer code would match by its prefix: "est" would pass as "es" and
        // give Spanish, where now it ends in English.
        if (next == '\0' || next == '-' || next == '_') return static_cast<Language>(language);
    }
    return Language::english;
}

// Only the first preferred locale counts: Dutch before German gives English. The code is resolved
// before SDL_free, because the string belongs to the freed list.
Language systemLanguage() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return Language::english;
    Language result = Language::english;
    if (locales[0].language) result = languageFromCode(locales[0].language);
    SDL_free(locales);
    return result;
}

