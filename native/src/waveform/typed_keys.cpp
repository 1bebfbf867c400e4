/*
 * Sets shortcut flags from one typed character at a time. Flags are never cleared here, so several
 * characters add up and the caller must supply a fresh record.
 */
#include "waveform/typed_keys.h"

namespace qv::waveform {

void add_typed_key(ViewKeys& keys, char32_t typed) {
    switch (typed) {
        case U'+':
        case U'=': keys.zoom_in = true; break;
        case U'-':
        // The typographic minus sign counts as the hyphen does.
        case U'\u2212': keys.zoom_out = true; break;
        case U'1': keys.arm[0] = true; break;
        case U'2': keys.arm[1] = true; break;
        case U'3': keys.arm[2] = true; break;
        case U'f':
        case U'F': keys.fit = true; break;
        case U'n':
        case U'N': keys.next_edge = true; break;
        case U'p':
        case U'P': keys.previous_edge = true; break;
        default: break;
    }
}

}  // namespace qv::waveform
