#include "app/startup/preview_option.h"

#include "base/decimal.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

namespace qv::app {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

template <typename T, std::size_t N>
std::optional<T> match_word(std::string_view word, const std::array<std::pair<std::string_view, T>, N>& table) {
    for (const auto& [name, value] : table) {
        if (equals_ignoring_ascii_case(word, name)) return value;
    }
    return std::nullopt;
}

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

bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; code = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; code = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; code = c & 0x07; }
        else return false;
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (code < minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::optional<PreviewRequest> parse_preview_option(std::string_view value) {
    const auto trimmed = trim(value);
    const auto colon = trimmed.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto key = trimmed.substr(0, colon);
    const auto rest = trimmed.substr(colon + 1);

    if (key == "tab") {
        if (auto tab = match_word(trim(rest), TAB_WORDS)) return PreviewTab{*tab};
    } else if (key == "tour") {
        if (auto step = base::decimal_value(rest)) return PreviewTourStep{*step};
    } else if (key == "window") {
        if (auto window = match_word(trim(rest), WINDOW_WORDS)) return PreviewWindow{*window};
    } else if (key == "details") {
        if (auto section = match_word(rest, DETAILS_WORDS)) return PreviewDetails{*section};
    } else if (key == "topprobe") {
        if (auto path = trim(rest); !path.empty()) return PreviewTopProbe{std::filesystem::path(std::string(path))};
    } else if (key == "waveform") {
        if (auto path = trim(rest); !path.empty()) return PreviewWaveform{std::filesystem::path(std::string(path))};
    }
    return std::nullopt;
}

std::optional<PreviewRequest> preview_option_from_environment() {
    const char* raw = std::getenv("QUELLMAR_UI_PREVIEW");
    if (raw == nullptr) return std::nullopt;
    const std::string_view value(raw);
    if (!valid_utf8(value)) return std::nullopt;
    return parse_preview_option(value);
}

}  // namespace qv::app