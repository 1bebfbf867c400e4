#pragma once
// The foundation's translation, UI language and activity-log services as the window uses them.
// Until those services are linked in, texts stay English and log lines are kept here.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::app {

enum class UiLanguage : std::uint8_t { English = 0, TraditionalChinese = 1 };

std::string translate(std::string_view english);
std::string translate_fill(std::string_view english, const std::vector<std::pair<std::string, std::string>>& fill);

struct ActivityLogEntry {
    std::uint64_t sequence = 0;
    std::uint8_t level = 0;  // 0 info, 1 success, 2 warning, 3 error, 4 data
    std::string time;
    std::string message;
};

}  // namespace qv::app
