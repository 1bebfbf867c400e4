// A board prints anything: the screen buffer must take any bytes, in any split, keep its limits
// and leave every span inside its line on a character boundary.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/utf8.h"
#include "terminal/terminal_screen.h"

namespace {

void check_line(const qv::terminal::TerminalLine& line) {
    if (!qv::base::is_valid_utf8(line.text)) std::abort();
    if (line.text.size() > qv::terminal::kLineSplitBytes + 4) std::abort();
    std::size_t previous = 0;
    for (const auto& span : line.spans) {
        if (span.start > line.text.size() || span.start < previous) std::abort();
        if (span.start < line.text.size() && (static_cast<unsigned char>(line.text[span.start]) & 0xC0) == 0x80) std::abort();
        previous = span.start;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qv::terminal::TerminalScreen screen;
    screen.max_lines = 64;
    // The first byte chooses where the input is cut into two blocks.
    const std::size_t cut = size == 0 ? 0 : data[0] % size;
    qv::terminal::terminal_feed_bytes(screen, bytes.substr(0, cut), 1);
    qv::terminal::terminal_feed_bytes(screen, bytes.substr(cut), 2);
    if (screen.lines.size() > screen.max_lines) std::abort();
    if (screen.utf8_carry.size() > 3 || screen.csi_parameters.size() > qv::terminal::kCsiParameterCap + 4) std::abort();
    for (const auto& line : screen.lines) check_line(line);
    check_line(screen.current_line);
    if (!screen.current_line.text.empty()) qv::terminal::terminal_backspace(screen.current_line);
    check_line(screen.current_line);
    return 0;
}
