// Interface text over SDL2_ttf: a regular and a bold font file per language chosen from fixed
// lists of the system's font files, every opened font kept by size and weight, and rendered
// texts kept as GL textures in a cache keyed by size, weight, color and text.
#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/complex_script.h"

// One cached rendering of a text; all zero means nothing to draw.
struct TextTexture {
    uint32_t texture = 0;  // GL texture, owned by the renderer's cache
    int32_t width = 0;
    int32_t height = 0;
};

// "Can this font file be opened?" Font selection asks this of every candidate; null means the
// real check (SDL2_ttf opens the file at size 16 and closes it again). Tests put a fake here.
using FontProbe = bool (*)(const char* path);

struct TextRenderer {
    uint8_t language = 0;  // the language whose font set is loaded
    ScriptMode scriptMode = ScriptMode::plain;
    std::string regularFontPath;  // empty: no usable font, nothing is measured or drawn
    std::string boldFontPath;     // the regular file when the pair has no usable bold file
    std::map<int32_t, TTF_Font*> fonts;  // key size * 2 + bold; null records a failed open
    std::unordered_map<std::string, TextTexture> textures;
    // Textures dropped by a cache clear. A quad queued earlier in the frame may still name one,
    // so they are deleted only by releaseRetiredTextTextures, after the frame's UI flush.
    std::vector<uint32_t> retiredTextures;
    bool ttfReady = false;  // SDL2_ttf was initialised by this renderer
    FontProbe fontProbe = nullptr;
};

// Initialises SDL2_ttf and loads the English font set; true when a regular font was found.
// Warning lines are appended to *log when given.
bool initTextRenderer(TextRenderer& renderer, std::string* log);

// Chooses the font pair and script mode of a language; keeps nothing open.
void selectFontsForLanguage(TextRenderer& renderer, uint8_t language, std::string* log);

// Switches to a language's fonts, dropping every font and cached texture; does nothing when
// that language is already loaded with a usable font.
void setTextLanguage(TextRenderer& renderer, uint8_t language);

// The font of a size and weight, opened on first use; null when it cannot be opened.
TTF_Font* getFont(TextRenderer& renderer, int32_t size, bool bold);

// Width in pixels of the text as prepared for the script; 0 for an empty text or no font.
int32_t textWidth(TextRenderer& renderer, std::string_view text, int32_t size, bool bold);

// TTF_FontLineSkip of the font, or the size itself when there is no font.
int32_t fontLineSkip(TextRenderer& renderer, int32_t size, bool bold);

// color: red in the highest byte, then green, blue, alpha. The texture stays the cache's and is
// valid until the cache is next cleared; a clear only retires it (see retiredTextures).
TextTexture getTextTexture(TextRenderer& renderer, std::string_view text, int32_t size, uint32_t color,
                           bool bold);

// Empties the cache; its textures are retired, not yet deleted.
void clearTextCache(TextRenderer& renderer);

// Deletes the retired textures. The 2D UI calls this at the end of its flush, once every queued
// quad has been drawn; nothing else needs to.
void releaseRetiredTextTextures(TextRenderer& renderer);

// Releases everything (all textures at once, fonts) and shuts SDL2_ttf down. Needs the GL
// context; a second call finds nothing to do.
void shutdownTextRenderer(TextRenderer& renderer);

// The key of the text cache: size, "b|" or "|", packed color, "|", the text's bytes.
std::string textCacheKey(std::string_view text, int32_t size, uint32_t color, bool bold);

// One candidate pair of a font list: regular file and bold file (equal when there is no bold).
struct FontCandidate {
    const char* regular;
    const char* bold;
};

// The candidate list of a language (the Chinese, Japanese, Arabic, Devanagari or default list).
const std::vector<FontCandidate>& fontCandidatesForLanguage(uint8_t language);
const std::vector<FontCandidate>& defaultFontCandidates();

// Whether a candidate path may be opened at all: on Windows every path; elsewhere only absolute
// paths, so "C:/Windows/..." is never opened relative to the working directory.
bool fontPathAllowed(const char* path, bool windowsRules);
bool fontPathAllowed(const char* path);

// The script mode of a language: arabic for 12, devanagari for 13, plain otherwise.
ScriptMode scriptModeForLanguage(uint8_t language);
