// Arabic shaping with lam-alef ligatures, right-to-left visual order and the Devanagari vowel
// sign I reordering. SDL2_ttf draws code points one after another from left to right, so the
// text it gets must already be in the forms and the order in which it is seen.
#include "foundation/complex_script.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// Stands in for a byte that starts no known UTF-8 sequence, or whose sequence would run past the
// end of the text.
constexpr uint32_t kReplacement = 0xFFFD;

// One row per letter with its presentation forms. Letters that do not join forward repeat their
// isolated form as initial and their final form as medial, so each field holds a drawable code
// point.
struct ArabicLetterForms {
    uint32_t codePoint;
    uint32_t isolated;
    uint32_t finalForm;
    uint32_t initial;
    uint32_t medial;
    char joining;  // 'U' joins neither side, 'R' only the letter before, 'D' both sides
};

// Sorted by code point.
constexpr ArabicLetterForms kArabicLetters[] = {
    {0x0621, 0xFE80, 0xFE80, 0xFE80, 0xFE80, 'U'}, {0x0622, 0xFE81, 0xFE82, 0xFE81, 0xFE82, 'R'},
    {0x0623, 0xFE83, 0xFE84, 0xFE83, 0xFE84, 'R'}, {0x0624, 0xFE85, 0xFE86, 0xFE85, 0xFE86, 'R'},
    {0x0625, 0xFE87, 0xFE88, 0xFE87, 0xFE88, 'R'}, {0x0626, 0xFE89, 0xFE8A, 0xFE8B, 0xFE8C, 'D'},
    {0x0627, 0xFE8D, 0xFE8E, 0xFE8D, 0xFE8E, 'R'}, {0x0628, 0xFE8F, 0xFE90, 0xFE91, 0xFE92, 'D'},
    {0x0629, 0xFE93, 0xFE94, 0xFE93, 0xFE94, 'R'}, {0x062A, 0xFE95, 0xFE96, 0xFE97, 0xFE98, 'D'},
    {0x062B, 0xFE99, 0xFE9A, 0xFE9B, 0xFE9C, 'D'}, {0x062C, 0xFE9D, 0xFE9E, 0xFE9F, 0xFEA0, 'D'},
    {0x062D, 0xFEA1, 0xFEA2, 0xFEA3, 0xFEA4, 'D'}, {0x062E, 0xFEA5, 0xFEA6, 0xFEA7, 0xFEA8, 'D'},
    {0x062F, 0xFEA9, 0xFEAA, 0xFEA9, 0xFEAA, 'R'}, {0x0630, 0xFEAB, 0xFEAC, 0xFEAB, 0xFEAC, 'R'},
    {0x0631, 0xFEAD, 0xFEAE, 0xFEAD, 0xFEAE, 'R'}, {0x0632, 0xFEAF, 0xFEB0, 0xFEAF, 0xFEB0, 'R'},
    {0x0633, 0xFEB1, 0xFEB2, 0xFEB3, 0xFEB4, 'D'}, {0x0634, 0xFEB5, 0xFEB6, 0xFEB7, 0xFEB8, 'D'},
    {0x0635, 0xFEB9, 0xFEBA, 0xFEBB, 0xFEBC, 'D'}, {0x0636, 0xFEBD, 0xFEBE, 0xFEBF, 0xFEC0, 'D'},
    {0x0637, 0xFEC1, 0xFEC2, 0xFEC3, 0xFEC4, 'D'}, {0x0638, 0xFEC5, 0xFEC6, 0xFEC7, 0xFEC8, 'D'},
    {0x0639, 0xFEC9, 0xFECA, 0xFECB, 0xFECC, 'D'}, {0x063A, 0xFECD, 0xFECE, 0xFECF, 0xFED0, 'D'},
    {0x0641, 0xFED1, 0xFED2, 0xFED3, 0xFED4, 'D'}, {0x0642, 0xFED5, 0xFED6, 0xFED7, 0xFED8, 'D'},
    {0x0643, 0xFED9, 0xFEDA, 0xFEDB, 0xFEDC, 'D'}, {0x0644, 0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0, 'D'},
    {0x0645, 0xFEE1, 0xFEE2, 0xFEE3, 0xFEE4, 'D'}, {0x0646, 0xFEE5, 0xFEE6, 0xFEE7, 0xFEE8, 'D'},
    {0x0647, 0xFEE9, 0xFEEA, 0xFEEB, 0xFEEC, 'D'}, {0x0648, 0xFEED, 0xFEEE, 0xFEED, 0xFEEE, 'R'},
    {0x0649, 0xFEEF, 0xFEF0, 0xFEEF, 0xFEF0, 'R'}, {0x064A, 0xFEF1, 0xFEF2, 0xFEF3, 0xFEF4, 'D'},
};

// A lam and the alef after it merge into one glyph. Only two forms exist because an alef never
// joins the letter after it.
struct LamAlefLigature {
    uint32_t alef;
    uint32_t isolated;
    uint32_t finalForm;
};

constexpr LamAlefLigature kLamAlef[] = {
    {0x0622, 0xFEF5, 0xFEF6},
    {0x0623, 0xFEF7, 0xFEF8},
    {0x0625, 0xFEF9, 0xFEFA},
    {0x0627, 0xFEFB, 0xFEFC},
};

constexpr uint32_t kLam = 0x0644;
constexpr uint32_t kVowelSignI = 0x093F;
constexpr uint32_t kNukta = 0x093C;

// Binary search, so a new row in kArabicLetters must keep the ascending order or lookups will miss
// letters. Code points without a row, such as marks, Latin letters and forms that are already
// shaped, give a null pointer.
const ArabicLetterForms* findLetter(uint32_t c) {
    const ArabicLetterForms* begin = std::begin(kArabicLetters);
    const ArabicLetterForms* end = std::end(kArabicLetters);
    const ArabicLetterForms* it =
        std::lower_bound(begin, end, c, [](const ArabicLetterForms& row, uint32_t cp) { return row.codePoint < cp; });
    return (it != end && it->codePoint == c) ? it : nullptr;
}

const LamAlefLigature* findLamAlef(uint32_t c) {
    for (const LamAlefLigature& row : kLamAlef) {
        if (row.alef == c) return &row;
    }
    return nullptr;
}

// shapeArabic looks through these marks when it searches for neighbours, and bidiClass makes them
// neutral so that they follow the text around them.
bool isArabicMark(uint32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

bool isDevanagariConsonant(uint32_t c) { return c >= 0x0915 && c <= 0x0939; }

// Contextual forms in logical order.
std::vector<uint32_t> shapeArabic(const std::vector<uint32_t>& in) {
    std::vector<uint32_t> out;
    out.reserve(in.size());
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = in[i];
        const ArabicLetterForms* letter = findLetter(c);
        if (!letter) {
            out.push_back(c);
            continue;
        }
        // Neighbours, looking through marks (they are transparent for joining).
        const ArabicLetterForms* prev = nullptr;
        // The decrement sits in the condition because j is unsigned: the first index tested is i -
        // 1, and for i = 0 the body never runs. Any other character that has no row, such as a
        // space, ends the search with a null prev and so breaks the joining.
        for (size_t j = i; j-- > 0;) {
            if (!isArabicMark(in[j])) {
                prev = findLetter(in[j]);
                break;
            }
        }
        const ArabicLetterForms* next = nullptr;
        size_t nextIndex = n;
        for (size_t j = i + 1; j < n; ++j) {
            if (!isArabicMark(in[j])) {
                next = findLetter(in[j]);
                nextIndex = j;
                break;
            }
        }
        // A connection needs both sides: the earlier letter must join forward ('D') and this one
        // backward. For 0x0628 0x0627 0x0628 the first letter becomes initial 0xFE91, the alef
        // final 0xFE8E, and the last stays isolated 0xFE8F because an alef is 'R'.
        const bool joinsBack = (letter->joining == 'R' || letter->joining == 'D') && prev && prev->joining == 'D';
        const bool joinsForward = letter->joining == 'D' && next && next->joining != 'U';

        // A lam that ends the text has no neighbour to form a ligature with (nextIndex is n).
        if (c == kLam && nextIndex < n && nextIndex == i + 1) {
            // A mark between lam and alef puts nextIndex beyond i + 1, so such a pair never gets
            // here and is shaped as two separate letters.
            if (const LamAlefLigature* lig = findLamAlef(in[i + 1])) {
                // Only the side before the lam matters. For 0x0628 0x0644 0x0627 the output is
                // 0xFE91 0xFEFC, the final ligature. A letter after the pair still finds the alef
                // in the input as its predecessor, and so does not join back.
                out.push_back(joinsBack ? lig->finalForm : lig->isolated);
                ++i;  // the alef is part of the ligature
                continue;
            }
        }
        if (joinsBack && joinsForward) {
            out.push_back(letter->medial);
        } else if (joinsBack) {
            out.push_back(letter->finalForm);
        } else if (joinsForward) {
            out.push_back(letter->initial);
        } else {
            out.push_back(letter->isolated);
        }
    }
    return out;
}

// Used only for right-to-left runs: once the run is reversed, an opening parenthesis needs the
// opposite glyph to keep facing the text it encloses.
uint32_t mirrored(uint32_t c) {
    switch (c) {
        case '(': return ')';
        case ')': return '(';
        case '<': return '>';
        case '>': return '<';
        default: return c;
    }
}

// Matching "(" and ")" take one direction together, so that reversing a right-to-left run
// mirrors both of a pair and never only one. Each ")" closes the nearest open "(" before it;
// the pairs are resolved in the order of their opening brackets, outer before inner:
// - a pair that holds right-to-left text is right-to-left;
// - a pair that holds only left-to-right text takes the direction of the nearest strong
//   character before it (an outer bracket already resolved counts), right-to-left when there
//   is none, since that is the line's direction;
// - a pair with nothing strong inside, and an unmatched bracket, stay neutral.
// Deeper nesting than 63 open brackets ends the matching; the pairs found so far stand.
void resolveBracketPairs(const std::vector<uint32_t>& in, std::vector<BidiClass>& cls) {
    constexpr size_t kMaxOpen = 63;
    std::vector<size_t> open;
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '(') {
            if (open.size() == kMaxOpen) break;
            open.push_back(i);
        } else if (in[i] == ')' && !open.empty()) {
            pairs.emplace_back(open.back(), i);
            open.pop_back();
        }
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [first, last] : pairs) {
        bool rightToLeftInside = false, leftToRightInside = false;
        for (size_t k = first + 1; k < last; ++k) {
            rightToLeftInside = rightToLeftInside || cls[k] == BidiClass::rightToLeft;
            leftToRightInside = leftToRightInside || cls[k] == BidiClass::leftToRight;
        }
        if (!rightToLeftInside && !leftToRightInside) continue;
        BidiClass value = BidiClass::rightToLeft;
        if (!rightToLeftInside) {
            for (size_t k = first; k-- > 0;) {
                if (cls[k] != BidiClass::neutral) {
                    value = cls[k];
                    break;
                }
            }
        }
        cls[first] = cls[last] = value;
    }
}

// One paragraph with a right-to-left base direction, from logical into visual order.
std::vector<uint32_t> reorderRightToLeft(const std::vector<uint32_t>& in) {
    const size_t n = in.size();
    std::vector<BidiClass> cls(n);
    for (size_t i = 0; i < n; ++i) cls[i] = bidiClass(static_cast<int32_t>(in[i]));
    resolveBracketPairs(in, cls);

    // Neutrals take the class of strong neighbours that agree, right-to-left otherwise; a
    // neutral at either end follows the one strong side it has.
    std::vector<BidiClass> resolved(cls);
    bool haveBefore = false;
    BidiClass before = BidiClass::rightToLeft;
    for (size_t i = 0; i < n;) {
        if (cls[i] != BidiClass::neutral) {
            before = cls[i];
            haveBefore = true;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && cls[end] == BidiClass::neutral) ++end;
        const bool haveAfter = end < n;
        BidiClass value = BidiClass::rightToLeft;
        if (haveBefore && haveAfter) {
            value = (before == cls[end]) ? before : BidiClass::rightToLeft;
        } else if (haveBefore) {
            value = before;
        } else if (haveAfter) {
            value = cls[end];
        }
        for (size_t k = i; k < end; ++k) resolved[k] = value;
        i = end;
    }

    std::vector<uint32_t> out;
    out.reserve(n);
    size_t runEnd = n;
    while (runEnd > 0) {
        size_t runStart = runEnd - 1;
        while (runStart > 0 && resolved[runStart - 1] == resolved[runEnd - 1]) --runStart;
        if (resolved[runStart] == BidiClass::leftToRight) {
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(runStart),
                       in.begin() + static_cast<std::ptrdiff_t>(runEnd));
        } else {
            for (size_t k = runEnd; k-- > runStart;) out.push_back(mirrored(in[k]));
        }
        runEnd = runStart;
    }
    return out;
}

// The sign is stored after its consonant but drawn to the left of it, so it is inserted in front
// of what has already been written: 0x0915 0x093F becomes 0x093F 0x0915.
std::vector<uint32_t> reorderDevanagari(const std::vector<uint32_t>& in) {
    std::vector<uint32_t> out;
    out.reserve(in.size());
    for (uint32_t c : in) {
        if (c != kVowelSignI) {
            out.push_back(c);
            continue;
        }
        const size_t m = out.size();
        // A nukta belongs to the consonant before it, so the sign has to pass both: 0x0915 0x093C
        // 0x093F becomes 0x093F 0x0915 0x093C. The size checks keep the lookback inside out when
        // the sign comes first.
        if (m >= 2 && out[m - 1] == kNukta && isDevanagariConsonant(out[m - 2])) {
            out.insert(out.end() - 2, c);
        } else if (m >= 1 && isDevanagariConsonant(out[m - 1])) {
            out.insert(out.end() - 1, c);
        } else {
            // With no consonant directly before it, the sign keeps its place.
            out.push_back(c);
        }
    }
    return out;
}

// One well-formed sequence (Unicode's table of well-formed byte sequences: no overlong form, no
// surrogate, nothing above U+10FFFF) gives its code point. Any other byte gives U+FFFD and
// takes only itself, so decoding goes on at the very next byte: "C3 41" is U+FFFD then "A",
// and every byte that belongs to no well-formed sequence becomes one U+FFFD of its own.
// Returns the number of bytes taken, at least 1.
size_t decodeUtf8At(std::string_view text, size_t i, uint32_t& codePoint) {
    const auto byteAt = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(text[k])); };
    const uint32_t lead = byteAt(i);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    codePoint = kReplacement;
    size_t length = 0;
    uint32_t secondMin = 0x80, secondMax = 0xBF;  // the second byte's range depends on the lead
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) secondMin = 0xA0;  // below: overlong
        if (lead == 0xED) secondMax = 0x9F;  // above: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondMin = 0x90;  // below: overlong
        if (lead == 0xF4) secondMax = 0x8F;  // above: beyond U+10FFFF
    }
    if (length == 0 || text.size() - i < length) return 1;
    uint32_t value = lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        const uint32_t b = byteAt(i + k);
        const uint32_t low = k == 1 ? secondMin : 0x80, high = k == 1 ? secondMax : 0xBF;
        if (b < low || b > high) return 1;
        value = (value << 6) | (b & 0x3F);
    }
    codePoint = value;
    return length;
}

// Marks that belong to the character before them: combining diacritics, the Arabic marks,
// the Devanagari signs (the vowel sign I among them, which moves with its consonant), the
// zero-width joiners and the variation selectors.
bool isCombiningMark(uint32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || isArabicMark(c) || (c >= 0x0900 && c <= 0x0903) ||
           (c >= 0x093A && c <= 0x093C) || (c >= 0x093E && c <= 0x094F) ||  // U+093D avagraha is a letter
           (c >= 0x0951 && c <= 0x0957) || (c >= 0x0962 && c <= 0x0963) || c == 0x200C || c == 0x200D ||
           (c >= 0xFE00 && c <= 0xFE0F);
}

constexpr uint32_t kVirama = 0x094D;

// Whether c, following prev directly, belongs to the same cluster: a mark stays with its
// letter, an alef with the lam it forms a ligature with, and a consonant after a virama with
// the conjunct.
bool continuesCluster(uint32_t prev, uint32_t c) {
    return isCombiningMark(c) || (prev == kLam && findLamAlef(c)) || prev == kVirama;
}

}  // namespace

std::vector<uint32_t> utf8ToUtf32(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t c = 0;
        i += decodeUtf8At(text, i, c);
        out.push_back(c);
    }
    return out;
}

std::vector<size_t> clusterBoundaries(std::string_view text) {
    std::vector<size_t> out;
    out.push_back(0);
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t c = 0;
        const size_t length = decodeUtf8At(text, i, c);
        if (i > 0 && !continuesCluster(prev, c)) out.push_back(i);
        prev = c;
        i += length;
    }
    if (!text.empty()) out.push_back(text.size());
    return out;
}

std::string utf32ToUtf8(const std::vector<uint32_t>& codePoints) {
    std::string out;
    // Only a starting size: Arabic presentation forms and Devanagari take three bytes each, so the
    // string may still grow.
    out.reserve(codePoints.size() * 2);
    for (uint32_t c : codePoints) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // For 0x093F the three bytes are E0 A4 BF.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | ((c >> 18) & 0x07)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

BidiClass bidiClass(int32_t codePoint) {
    const int32_t c = codePoint;
    // Must come before the range tests, since these marks lie inside 0x0590 to 0x08FF and would
    // otherwise count as strong right-to-left characters.
    if (isArabicMark(static_cast<uint32_t>(c))) return BidiClass::neutral;
    if (c >= 0x0590 && c <= 0x08FF) return BidiClass::rightToLeft;
    if (c >= 0xFB50 && c <= 0xFEFF) return BidiClass::rightToLeft;
    // ASCII digits count as strong left-to-right, so a number inside Arabic text keeps its digit
    // order.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return BidiClass::leftToRight;
    if (c >= 0x00C0 && c <= 0x024F) return BidiClass::leftToRight;
    return BidiClass::neutral;
}

// Tells whether shapeArabic has forms for this base letter: true for 0x0628, false for its
// presentation form 0xFE91.
bool isShapedArabicLetter(uint32_t codePoint) { return findLetter(codePoint) != nullptr; }

std::string prepareComplexScript(std::string_view text, ScriptMode mode) {
    switch (mode) {
        case ScriptMode::arabic:
            // Shaping has to come first because it finds neighbours in logical order. The whole
            // text is treated as one paragraph and a line break is just a neutral character, so
            // pass one line at a time. The result is for drawing only: a second pass would reorder
            // it again.
            return utf32ToUtf8(reorderRightToLeft(shapeArabic(utf8ToUtf32(text))));
        case ScriptMode::devanagari:
            return utf32ToUtf8(reorderDevanagari(utf8ToUtf32(text)));
        case ScriptMode::plain:
        default:
            return std::string(text);
    }
}
