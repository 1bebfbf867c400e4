/*
 * Serializes the layout fields of each pin in list order into one byte stream and hashes it, so
 * reordering the list changes the stream too.
 */
#include "model/pin_layout_fingerprint.h"

#include "base/siphash13.h"

namespace qv::model {

namespace {
// Low byte first on any host: 0x0102 in 4 bytes becomes 02 01 00 00.
void put_le(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_text(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0xFF);  // terminator: no text contains 0xFF as UTF-8
}
}  // namespace

std::uint64_t pin_layout_fingerprint(const std::vector<Pin>& pins) {
    std::vector<std::uint8_t> stream;
    put_le(stream, pins.size(), 8);
    for (const Pin& pin : pins) {
        put_text(stream, pin.id);
        put_le(stream, pin.display_order, 4);
        stream.push_back(pin.visible ? 1 : 0);
        // The flag keeps an absent custom name distinct from an empty one, which adds only a
        // terminator.
        put_le(stream, pin.custom_name ? 1 : 0, 8);
        if (pin.custom_name) put_text(stream, *pin.custom_name);
        put_text(stream, pin_direction_name(pin.direction));
    }
    return base::siphash13(stream);
}

}  // namespace qv::model
