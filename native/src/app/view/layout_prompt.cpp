#include "app/view/layout_prompt.h"

#include "i18n/translate.h"

namespace qv::app::view {

std::string layout_prompt_message(bool chinese, const std::optional<std::string>& file_name) {
    const std::string file = file_name ? *file_name : std::string(i18n::translate(chinese, "the recording"));
    return i18n::translate_fill(chinese,
                                "The pin order or visibility changed since {file} was opened. Saving writes the layout into "
                                "the .QM together with the recording.",
                                {{"file", file}});
}

}  // namespace qv::app::view
