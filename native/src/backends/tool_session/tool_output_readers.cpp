/*
 * Turns a child's raw pipe output into text, in one loop for each stream. Both loops get their
 * bytes from read_some, which waits in short slices and checks the abandon flags between them.
 * Standard output is cut into lines and sent on as it arrives, while standard error is gathered
 * into one bounded string that is returned at the end.
 */
#include "backends/tool_session/tool_output_readers.h"

#include "base/utf8.h"
#include "platform/descriptor_io.h"

namespace qv::backends::tool_session {
namespace {

constexpr std::size_t kReadBuffer = 8192;
constexpr std::chrono::milliseconds kPollWait{100};

enum class ReadOutcome { Data, End };

// Waits for data while not abandoned; End on end of file, an error or abandoning.
ReadOutcome read_some(int fd, char* buffer, std::size_t size, std::size_t& got, const ReaderAbandon& abandon) {
    // The flags are checked before each wait, so an abandoned reader returns End even if data is
    // ready. The got argument is set only together with Data.
    while (!abandon.any()) {
        const platform::PipeRead read = platform::read_within(fd, {buffer, size}, kPollWait);
        if (read.outcome == platform::PipeReadOutcome::End) return ReadOutcome::End;
        if (read.outcome == platform::PipeReadOutcome::Nothing) continue;
        got = read.size;
        return ReadOutcome::Data;
    }
    return ReadOutcome::End;
}

}  // namespace

bool ReaderAbandon::any() const {
    for (const auto& flag : flags)
        if (flag && flag->load()) return true;
    return false;
}

void pump_tool_stdout_lines(platform::UniqueFd pipe, platform::Sender<std::string> lines, ReaderAbandon abandon) {
    char buffer[kReadBuffer];
    std::string pending;
    bool skipping = false;  // inside an over-long line
    std::size_t got = 0;
    while (read_some(pipe.get(), buffer, sizeof buffer, got, abandon) == ReadOutcome::Data) {
        std::string_view chunk(buffer, got);
        while (!chunk.empty()) {
            const std::size_t feed = chunk.find('\n');
            const std::string_view piece = chunk.substr(0, feed);
            if (!skipping) pending.append(piece);
            // The whole over-long line is discarded, including the part already gathered. While
            // skipping is set nothing is appended, so pending stays within the limit plus one
            // buffer until the line feed clears the flag.
            if (pending.size() > kMaxToolLineBytes) {
                pending.clear();
                skipping = true;
            }
            if (feed == std::string_view::npos) break;
            chunk.remove_prefix(feed + 1);
            if (skipping) {
                skipping = false;
                continue;
            }
            std::string line = std::move(pending);
            pending.clear();
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Returning destroys the sender, so the receiver sees a disconnect once the lines
            // already queued are read.
            if (!base::is_valid_utf8(line)) return;
            if (!lines.send(std::move(line))) return;
        }
    }
    // A last line without its line feed still counts.
    if (!skipping && !pending.empty() && !abandon.any()) {
        if (pending.back() == '\r') pending.pop_back();
        if (base::is_valid_utf8(pending)) lines.send(std::move(pending));
    }
}

std::string collect_child_stderr(platform::UniqueFd pipe, ReaderAbandon abandon, std::size_t tail_bytes) {
    char buffer[kReadBuffer];
    std::string text;
    std::size_t got = 0;
    while (read_some(pipe.get(), buffer, sizeof buffer, got, abandon) == ReadOutcome::Data) {
        text.append(buffer, got);
        // Trimmed in steps so a chatty tool costs amortised constant work per byte.
        if (text.size() > 2 * tail_bytes) text.erase(0, text.size() - tail_bytes);
    }
    if (text.size() > tail_bytes) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. The cut moves forward past them,
        // so the result can be a few bytes shorter than tail_bytes.
        std::size_t cut = text.size() - tail_bytes;
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
        text.erase(0, cut);
    }
    if (!base::is_valid_utf8(text)) return {};
    return text;
}

}  // namespace qv::backends::tool_session
