/*
 * Only the first slot is filled, and the detail is not searched again, so a detail containing
 * "{detail}" stays as it is.
 */
#include "base/coded_error.h"

namespace qv::base {

std::string fill_detail(std::string_view sentence, std::string_view detail) {
    constexpr std::string_view kSlot = "{detail}";
    const std::size_t at = sentence.find(kSlot);
    if (at == std::string_view::npos) return std::string(sentence);
    std::string out(sentence.substr(0, at));
    out += detail;
    out += sentence.substr(at + kSlot.size());
    return out;
}

}  // namespace qv::base
