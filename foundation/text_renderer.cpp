// Interface text over SDL2_ttf with per-script font lists and a GL texture cache. SDL2_ttf keeps
// its default direction and script: texts arrive already shaped and in visual order.
#include "foundation/text_renderer.h"

#include <SDL.h>

#include "foundation/gl.h"
#include "platform/system_fonts.h"

#include <string_view>

namespace {

// Languages with fonts of their own; every other language uses the default list.
constexpr uint8_t kChinese = 10;
constexpr uint8_t kJapanese = 11;
constexpr uint8_t kArabic = 12;
constexpr uint8_t kHindi = 13;

// The probe opens a font only to see whether it loads and closes it at once, so this size never
// shows on screen.
constexpr int kProbeSize = 16;
// Checked with > before an insert, so the cache can reach 901 entries; the next text that is not
// in it empties the whole cache first.
constexpr size_t kCacheLimit = 900;

// Order is preference: the first pair whose regular file opens wins. A pair that names one file
// twice has no bold face of its own, so bold text comes out in the regular one.
const std::vector<FontCandidate> kChineseFonts = {
    {"C:/Windows/Fonts/msyh.ttc", "C:/Windows/Fonts/msyhbd.ttc"},
    {"C:/Windows/Fonts/simhei.ttf", "C:/Windows/Fonts/simhei.ttf"},
    {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"},
};

const std::vector<FontCandidate> kJapaneseFonts = {
    {"C:/Windows/Fonts/YuGothM.ttc", "C:/Windows/Fonts/YuGothB.ttc"},
    {"C:/Windows/Fonts/meiryo.ttc", "C:/Windows/Fonts/meiryob.ttc"},
    {"C:/Windows/Fonts/msgothic.ttc", "C:/Windows/Fonts/msgothic.ttc"},
    {"/usr/share/fonts/truetype/fonts-japanese-gothic.ttf", "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"},
    {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"},
};

const std::vector<FontCandidate> kArabicFonts = {
    {"C:/Windows/Fonts/segoeui.ttf", "C:/Windows/Fonts/segoeuib.ttf"},
    {"C:/Windows/Fonts/arial.ttf", "C:/Windows/Fonts/arialbd.ttf"},
    {"C:/Windows/Fonts/tahoma.ttf", "C:/Windows/Fonts/tahomabd.ttf"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
};

const std::vector<FontCandidate> kDevanagariFonts = {
    {"C:/Windows/Fonts/Nirmala.ttc", "C:/Windows/Fonts/NirmalaB.ttc"},
    {"C:/Windows/Fonts/mangal.ttf", "C:/Windows/Fonts/mangal.ttf"},
    // Debian's Devanagari faces: FreeSans first, as it also has the Latin letters of the Hindi
    // texts (the game's name, "FPS", "X"), which Noto Sans Devanagari lacks.
    {"/usr/share/fonts/truetype/freefont/FreeSans.ttf", "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf"},
};

// Also the second choice for every other language, when none of its own fonts opens.
const std::vector<FontCandidate> kDefaultFonts = {
    {"C:/Windows/Fonts/segoeui.ttf", "C:/Windows/Fonts/segoeuib.ttf"},
    {"C:/Windows/Fonts/arial.ttf", "C:/Windows/Fonts/arialbd.ttf"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
     "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"},
};

// TTF_OpenFont fails until TTF_Init has run, so without a fontProbe hook the fonts can be picked
// only after that.
bool openProbe(const char* path) {
    TTF_Font* font = TTF_OpenFont(path, kProbeSize);
    if (!font) return false;
    TTF_CloseFont(font);
    return true;
}

// The path rule comes first, so a fontProbe hook is asked only about paths the platform allows.
bool canOpen(const TextRenderer& renderer, const char* path) {
    if (!fontPathAllowed(path)) return false;
    return renderer.fontProbe ? renderer.fontProbe(path) : openProbe(path);
}

// The folder the font lists name for Windows fonts; Windows may live on another drive, so the
// same files are first looked for in the font folders the system names.
constexpr std::string_view kListedWindowsFonts = "C:/Windows/Fonts/";

// Owns its strings, because paths in the system's font folders are put together at run time.
struct FontPair {
    std::string regular;
    std::string bold;
};

// substr clamps to the length of the path, so a path shorter than the prefix simply compares
// unequal.
bool inListedWindowsFolder(std::string_view path) { return path.substr(0, kListedWindowsFonts.size()) == kListedWindowsFonts; }

// Folds only ASCII letters, and every other byte must match exactly: "c:/windows/fonts" equals
// "C:/Windows/Fonts".
bool sameFolderIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[k]) != lower(b[k])) return false;
    }
    return true;
}

// The list as it is tried: each pair in a listed Windows folder first in every font folder the
// system names (both files of a pair from the same folder), then at its listed path.
std::vector<FontPair> candidatePairs(const std::vector<FontCandidate>& list, const std::vector<std::string>& fontFolders) {
    // Drops the closing slash, so the name compares equal to a folder given without one.
    const std::string_view listedFolder = kListedWindowsFonts.substr(0, kListedWindowsFonts.size() - 1);
    std::vector<FontPair> pairs;
    for (const FontCandidate& pair : list) {
        const std::string_view regular = pair.regular, bold = pair.bold;
        // A pair with only one file in the listed folder is tried at its listed path alone, since
        // its two files could not come from one system folder.
        if (inListedWindowsFolder(regular) && inListedWindowsFolder(bold)) {
            for (const std::string& folder : fontFolders) {
                if (sameFolderIgnoringCase(folder, listedFolder)) continue;  // tried at its listed path below
                // With the folder "D:/Windows/Fonts", "C:/Windows/Fonts/arial.ttf" becomes
                // "D:/Windows/Fonts/arial.ttf".
                pairs.push_back({folder + "/" + std::string(regular.substr(kListedWindowsFonts.size())),
                                 folder + "/" + std::string(bold.substr(kListedWindowsFonts.size()))});
            }
        }
        pairs.push_back({pair.regular, pair.bold});
    }
    return pairs;
}

// The first pair of the list whose regular file opens; its bold file when that opens too.
bool pickFromList(TextRenderer& renderer, const std::vector<FontCandidate>& list, const std::vector<std::string>& fontFolders) {
    for (const FontPair& pair : candidatePairs(list, fontFolders)) {
        // Only the regular file decides. A missing bold file does not reject the pair; the regular
        // file then stands in for it.
        if (!canOpen(renderer, pair.regular.c_str())) continue;
        renderer.regularFontPath = pair.regular;
        renderer.boldFontPath = canOpen(renderer, pair.bold.c_str()) ? pair.bold : pair.regular;
        return true;
    }
    // The renderer's paths are untouched here, so they stay empty if the caller cleared them
    // first.
    return false;
}

// Must run before TTF_Quit, and whenever the font paths change, because the map's keys hold only
// size and weight. Null entries mark sizes that could not be opened.
void closeFonts(TextRenderer& renderer) {
    for (auto& entry : renderer.fonts) {
        if (entry.second) TTF_CloseFont(entry.second);
    }
    renderer.fonts.clear();
}

void deleteTextures(std::vector<uint32_t>& textures) {
    // With nothing to delete no GL function is called, so a renderer that never drew text can be
    // shut down without a context.
    if (textures.empty()) return;
    gl.glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    textures.clear();
}

}  // namespace

// Taking the rule set as an argument lets both be checked on either platform. Without the Windows
// rules a path must be absolute, which drops the "C:/" entries of the lists without touching the
// disk.
bool fontPathAllowed(const char* path, bool windowsRules) {
    if (!path || path[0] == '\0') return false;
    if (windowsRules) return true;
    return path[0] == '/';
}

bool fontPathAllowed(const char* path) {
#ifdef _WIN32
    return fontPathAllowed(path, true);
#else
    return fontPathAllowed(path, false);
#endif
}

ScriptMode scriptModeForLanguage(uint8_t language) {
    if (language == kArabic) return ScriptMode::arabic;
    if (language == kHindi) return ScriptMode::devanagari;
    return ScriptMode::plain;
}

const std::vector<FontCandidate>& defaultFontCandidates() { return kDefaultFonts; }

const std::vector<FontCandidate>& fontCandidatesForLanguage(uint8_t language) {
    switch (language) {
        case kChinese: return kChineseFonts;
        case kJapanese: return kJapaneseFonts;
        case kArabic: return kArabicFonts;
        case kHindi: return kDevanagariFonts;
        default: return kDefaultFonts;
    }
}

// The paths are cleared first, so an empty regularFontPath afterwards means that no font was
// found. The script mode follows the language even when the default fonts stand in.
void selectFontsForLanguage(TextRenderer& renderer, uint8_t language, std::string* log) {
    renderer.scriptMode = scriptModeForLanguage(language);
    renderer.regularFontPath.clear();
    renderer.boldFontPath.clear();
    const std::vector<std::string> fontFolders = systemFontFolders();
    if (!pickFromList(renderer, fontCandidatesForLanguage(language), fontFolders)) {
        // The pick must stand before the log test: the other way round, a caller without a log
        // would get no fallback font.
        if (pickFromList(renderer, kDefaultFonts, fontFolders) && log) {
            *log += "No font for this language, using " + renderer.regularFontPath + "\n";
        }
    }
    renderer.language = language;
}

// When no font is found this returns false but ttfReady stays true, so shutdownTextRenderer is
// still needed to give SDL2_ttf back.
bool initTextRenderer(TextRenderer& renderer, std::string* log) {
    // A second init of the same renderer must not take a second SDL2_ttf reference that its
    // one shut-down would never give back.
    if (!renderer.ttfReady) {
        if (TTF_Init() != 0) {
            if (log) *log += std::string("TTF_Init failed: ") + SDL_GetError() + "\n";
            return false;
        }
        renderer.ttfReady = true;
    }
    selectFontsForLanguage(renderer, 0, log);
    if (renderer.regularFontPath.empty()) {
        if (log) *log += "No usable font found. Text will not be drawn.\n";
        return false;
    }
    return true;
}

void setTextLanguage(TextRenderer& renderer, uint8_t language) {
    // While no font is selected, even the same language goes through the selection again.
    if (renderer.language == language && !renderer.regularFontPath.empty()) return;
    // Neither cache has the language or font path in its keys, so old entries would otherwise be
    // returned for the new language.
    clearTextCache(renderer);
    closeFonts(renderer);
    selectFontsForLanguage(renderer, language, nullptr);
}

TTF_Font* getFont(TextRenderer& renderer, int32_t size, bool bold) {
    // Size and weight share one number: 16 regular is 32, 16 bold is 33. The renderer owns the
    // returned font, which is valid until closeFonts.
    const int32_t key = size * 2 + (bold ? 1 : 0);
    auto found = renderer.fonts.find(key);
    if (found != renderer.fonts.end()) return found->second;
    const std::string& path = bold ? renderer.boldFontPath : renderer.regularFontPath;
    TTF_Font* font = nullptr;
    // Without a usable font (or SDL2_ttf) nothing is opened; the null entry is remembered too.
    if (!path.empty() && renderer.ttfReady && size > 0) font = TTF_OpenFont(path.c_str(), size);
    renderer.fonts.emplace(key, font);
    return font;
}

int32_t textWidth(TextRenderer& renderer, std::string_view text, int32_t size, bool bold) {
    if (text.empty() || renderer.regularFontPath.empty()) return 0;
    TTF_Font* font = getFont(renderer, size, bold);
    if (!font) return 0;
    // Measures the shaped text, as getTextTexture draws it, so widths agree with the picture. The
    // string also supplies the closing NUL that a string_view need not have.
    const std::string prepared = prepareComplexScript(text, renderer.scriptMode);
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(font, prepared.c_str(), &width, &height) != 0) return 0;
    return width;
}

int32_t fontLineSkip(TextRenderer& renderer, int32_t size, bool bold) {
    TTF_Font* font = getFont(renderer, size, bold);
    // Without a font the size itself serves as line height, so a layout still advances.
    if (!font) return size;
    return TTF_FontLineSkip(font);
}

// Bold "Play" at size 16 in color 255 gives "16b|255|Play". The text comes last, so a '|' inside
// it cannot make two keys equal.
std::string textCacheKey(std::string_view text, int32_t size, uint32_t color, bool bold) {
    std::string key = std::to_string(size);
    key += bold ? "b|" : "|";
    key += std::to_string(color);
    key += '|';
    key.append(text.data(), text.size());
    return key;
}

TextTexture getTextTexture(TextRenderer& renderer, std::string_view text, int32_t size, uint32_t color, bool bold) {
    if (text.empty() || renderer.regularFontPath.empty()) return {};
    std::string key = textCacheKey(text, size, color, bold);
    auto found = renderer.textures.find(key);
    if (found != renderer.textures.end()) return found->second;
    // Clearing only retires the textures, so names handed out earlier can still be drawn until
    // releaseRetiredTextTextures.
    if (renderer.textures.size() > kCacheLimit) clearTextCache(renderer);

    TTF_Font* font = getFont(renderer, size, bold);
    // Failures return an empty result and are not cached, so the next call tries again.
    if (!font) return {};
    const std::string prepared = prepareComplexScript(text, renderer.scriptMode);
    // The color is 0xRRGGBBAA: 0xFF800040 gives red 255, green 128, blue 0, alpha 64.
    const SDL_Color sdlColor = {static_cast<Uint8>(color >> 24), static_cast<Uint8>(color >> 16),
                                static_cast<Uint8>(color >> 8), static_cast<Uint8>(color)};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, prepared.c_str(), sdlColor);
    if (!rendered) return {};
    // On a little-endian machine ABGR8888 lies in memory as R, G, B, A, the byte order that
    // GL_RGBA with GL_UNSIGNED_BYTE reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return {};

    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    // This is state of the whole context and stays set after the call.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // SDL gives a 32-bit surface rows of exactly width * 4 bytes, so the pixels upload as they are.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindTexture(GL_TEXTURE_2D, 0);

    // Width and height are copied before the surface that holds them is freed.
    const TextTexture result = {texture, rgba->w, rgba->h};
    SDL_FreeSurface(rgba);
    renderer.textures.emplace(std::move(key), result);
    return result;
}

// Needs no GL context, as it only moves the texture names to the retired list.
void clearTextCache(TextRenderer& renderer) {
    for (const auto& entry : renderer.textures) {
        if (entry.second.texture != 0) renderer.retiredTextures.push_back(entry.second.texture);
    }
    renderer.textures.clear();
}

// Needs the GL context, and must wait until nothing still to be drawn uses a retired texture.
void releaseRetiredTextTextures(TextRenderer& renderer) { deleteTextures(renderer.retiredTextures); }

// The order matters: textures must be retired before they can be released, and fonts closed before
// TTF_Quit. A second call finds everything empty and ttfReady false, so SDL2_ttf is given back
// once.
void shutdownTextRenderer(TextRenderer& renderer) {
    clearTextCache(renderer);
    releaseRetiredTextTextures(renderer);
    closeFonts(renderer);
    if (renderer.ttfReady) {
        TTF_Quit();
        renderer.ttfReady = false;
    }
    renderer.regularFontPath.clear();
    renderer.boldFontPath.clear();
}
