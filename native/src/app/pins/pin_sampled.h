#pragma once
// Whether the capture store has given a pin a level: its change list exists and holds a word.
// Every pin view shows a level only then.

#include "capture/waveform_history.h"

#include <cstddef>

namespace qv::app {

inline bool pin_sampled(const capture::WaveformHistory& store, std::size_t pin) {
    return store.has_changes(pin);
}

}  // namespace qv::app
