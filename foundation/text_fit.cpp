#include "foundation/text_fit.h"

#include "foundation/complex_script.h"
#include "foundation/widgets.h"

#include <vector>

namespace {

std::string shortened(std::string_view text, size_t cut) {
    std::string out(text.substr(0, cut));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += kEllipsis;
    return out;
}

}  // namespace

std::string ellipsizeToWidth(std::string_view text, float maxWidth,
                             const std::function<int32_t(std::string_view)>& measure) {
    if (static_cast<float>(measure(text)) <= maxWidth) return std::string(text);
    const std::vector<size_t> cuts = clusterBoundaries(text);
    const auto fits = [&](size_t k) { return static_cast<float>(measure(shortened(text, cuts[k]))) <= maxWidth; };
    if (!fits(0)) return std::string();
    // The widest start that fits: the cuts are tried by halving between the last one known to
    // fit and the last one before the text's end, measuring about log2(cuts) times.
    size_t low = 0, high = cuts.size() >= 2 ? cuts.size() - 2 : 0;
    while (low < high) {
        const size_t mid = low + (high - low + 1) / 2;
        if (fits(mid)) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return shortened(text, cuts[low]);
}

std::string fitTextWithEllipsis(UiContext& ui, std::string_view text, int32_t size, float maxWidth, bool bold) {
    return ellipsizeToWidth(text, maxWidth,
                            [&](std::string_view candidate) { return measureText(ui, candidate, size, bold); });
}
