/*
 * Turns a "key:value" text into a request to open the window on a given page, tour step, window,
 * details section or file. The key picks the kind of request, and word tables or a number parser
 * then read the value. Nothing is carried out here: the caller gets a request to apply, or nullopt
 * if the text does not fit.
 */
#include "app/startup/preview_option.h"

#include "base/ascii_text.h"
#include "base/ascii_trim.h"
#include "base/decimal.h"
#include "base/utf8.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

namespace qv::app {
namespace {

// Compares whole words without regard to ASCII case and returns the first match, so "cpu" never
// matches "cpu debug".
template <typename T, std::size_t N>
std::optional<T> match_word(std::string_view word, const std::array<std::pair<std::string_view, T>, N>& table) {
    for (const auto& [name, value] : table) {
        if (base::equals_ascii_nocase(word, name)) return value;
    }
    return std::nullopt;
}

// The size must equal the number of entries. A larger one would compile and leave an entry with an
// empty name.
constexpr std::array<std::pair<std::string_view, CentralTab>, 8> TAB_WORDS{{
    {"device", CentralTab::Device}, {"cpu", CentralTab::Cpu}, {"waveform", CentralTab::Waveform},
    {"chip", CentralTab::Chip}, {"terminal", CentralTab::Terminal}, {"mcu", CentralTab::Mcu},
    {"cpu debug", CentralTab::CpuDebug}, {"agent", CentralTab::Agent},
}};

constexpr std::array<std::pair<std::string_view, DetailsSection>, 4> DETAILS_WORDS{{
    {"capture", DetailsSection::Capture}, {"connection", DetailsSection::Connection},
    {"pin", DetailsSection::Pin}, {"agent", DetailsSection::Agent},
}};

constexpr std::array<std::pair<std::string_view, PreviewWindowKind>, 2> WINDOW_WORDS{{
    {"settings", PreviewWindowKind::Settings}, {"extensions", PreviewWindowKind::Extensions},
}};

}  // namespace

// "tab: CPU Debug" splits into "tab" and " CPU Debug", which is trimmed and matches the CpuDebug
// tab. Keys are case-sensitive, unlike the words, so "Tab:cpu" gives nullopt.
std::optional<PreviewRequest> parse_preview_option(std::string_view value) {
    const auto trimmed = base::trim_ascii_whitespace(value);
    // Only the first colon splits, so a path may contain more: "waveform:/tmp/a:b" keeps
    // "/tmp/a:b".
    const auto colon = trimmed.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto key = trimmed.substr(0, colon);
    const auto rest = trimmed.substr(colon + 1);

    if (key == "tab") {
        if (auto tab = match_word(base::trim_ascii_whitespace(rest), TAB_WORDS)) return PreviewTab{*tab};
    } else if (key == "tour") {
        if (auto step = base::decimal_value(rest)) return PreviewTourStep{*step};
    } else if (key == "window") {
        if (auto window = match_word(base::trim_ascii_whitespace(rest), WINDOW_WORDS)) return PreviewWindow{*window};
    } else if (key == "details") {
        if (auto section = match_word(rest, DETAILS_WORDS)) return PreviewDetails{*section};
    } else if (key == "topprobe") {
        // A path that is empty after trimming makes no request. The path is copied, so the request
        // does not depend on the text it was parsed from.
        if (auto path = base::trim_ascii_whitespace(rest); !path.empty()) return PreviewTopProbe{std::filesystem::path(std::string(path))};
    } else if (key == "waveform") {
        if (auto path = base::trim_ascii_whitespace(rest); !path.empty()) return PreviewWaveform{std::filesystem::path(std::string(path))};
    }
    // Reached for an unknown key and also for a known key whose value did not fit.
    return std::nullopt;
}

// An unset variable, invalid UTF-8 and an unusable option all give nullopt, so the caller cannot
// tell them apart.
std::optional<PreviewRequest> preview_option_from_environment() {
    const char* raw = std::getenv("QUELLMAR_UI_PREVIEW");
    if (raw == nullptr) return std::nullopt;
    const std::string_view value(raw);
    if (!base::is_valid_utf8(value)) return std::nullopt;
    return parse_preview_option(value);
}

}  // namespace qv::app
