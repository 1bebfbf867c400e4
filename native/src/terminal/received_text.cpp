/*
 * Decodes received bytes into a bounded window of text and searches it by stream position. A
 * position is dropped_ plus the offset in the window, counted in bytes of decoded text rather than
 * raw input, so whatever leaves the front must be added to dropped_ under the same lock.
 */
#include "terminal/received_text.h"

#include "base/utf8.h"
#include "terminal/utf8_stream.h"

namespace qv::terminal {

std::size_t next_char_boundary(std::string_view text, std::size_t at) {
    while (at < text.size() && base::is_utf8_continuation(text[at])) ++at;
    return at < text.size() ? at : text.size();
}

void ReceivedText::append_block(std::string_view raw_bytes) {
    std::lock_guard lock(mutex_);
    decode_utf8_stream(carry_, raw_bytes, [&](char32_t c) { base::append_utf8(text_, c); });
    if (text_.size() <= kReceivedTextCapacity) return;
    // With 65540 bytes the cut starts at 4; if a character runs across it up to byte 6, six bytes
    // go and the window ends slightly below capacity.
    const std::size_t cut = next_char_boundary(text_, text_.size() - kReceivedTextCapacity);
    text_.erase(0, cut);
    dropped_ += cut;
}

void ReceivedText::clear() {
    std::lock_guard lock(mutex_);
    // Counting the cleared text as dropped keeps positions from running backwards.
    dropped_ += text_.size();
    text_.clear();
    carry_.clear();
}

std::optional<std::uint64_t> ReceivedText::find(std::uint64_t from, std::string_view pattern) const {
    std::lock_guard lock(mutex_);
    std::size_t start = 0;
    if (from > dropped_) {
        const std::uint64_t local = from - dropped_;
        start = local > text_.size() ? 0 : static_cast<std::size_t>(local);
    }
    start = next_char_boundary(text_, start);
    const std::size_t at = std::string_view(text_).find(pattern, start);
    if (at == std::string_view::npos) return std::nullopt;
    // With 100 bytes dropped, a 3-byte match at offset 20 returns 123, from where the next search
    // can go on.
    return dropped_ + at + pattern.size();
}

std::string ReceivedText::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

std::uint64_t ReceivedText::front_position() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

}  // namespace qv::terminal
