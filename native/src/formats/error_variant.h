#pragma once
// The shape shared by the waveform load and save errors: each kind has a stable snake_case
// code (what agents match on) and one fixed English sentence, where "{}" marks the detail a
// kind carries (a path, a schema name, a limit).

#include <string>
#include <string_view>

namespace qv::formats {

template <typename Kind>
struct ErrorVariant {
    Kind kind;
    std::string_view code;
    std::string_view sentence;
};

// The sentence with its "{}" replaced by `detail`; a sentence without one is returned whole.
inline std::string fill_error_sentence(std::string_view sentence, std::string_view detail) {
    const auto at = sentence.find("{}");
    if (at == std::string_view::npos) return std::string(sentence);
    std::string text(sentence.substr(0, at));
    text += detail;
    text += sentence.substr(at + 2);
    return text;
}

}  // namespace qv::formats
