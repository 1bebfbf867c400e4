#pragma once
// The texts of "Save the pin layout?", the question asked before a changed pin layout of the
// shown recording would be lost (a load of another recording, or closing the window).

#include <optional>
#include <string>

namespace qv::app::view {

inline constexpr const char* kLayoutPromptTitle = "Save the pin layout?";
inline constexpr const char* kLayoutPromptSave = "Save\xE2\x80\xA6";
inline constexpr const char* kLayoutPromptDontSave = "Don't save";
inline constexpr const char* kLayoutPromptCancel = "Cancel";

// The message naming the recording's file, or "the recording" when no name is known.
std::string layout_prompt_message(bool chinese, const std::optional<std::string>& file_name);

}  // namespace qv::app::view
