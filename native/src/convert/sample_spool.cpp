/*
 * Packs samples into delta records and unpacks them in the same order. A record is a flag byte, a
 * varint time step when the sample has a time, then a count followed by either the whole states or
 * one index and byte for each changed position. Writer and reader rebuild the same last time and
 * last states as they go, so a record means nothing without those before it. rewind() has to come
 * between the last add() and the first next().
 */
#include "convert/sample_spool.h"

namespace qv::convert {
namespace {

// A record's first byte.
constexpr std::uint8_t kHasTime = 1;     // a varint step of the time from the last one follows
constexpr std::uint8_t kAllStates = 2;   // the states follow whole, else their changes

}  // namespace

Converted<base::Unit> SampleSpool::add(std::optional<u128> time_fs, const std::string& states) {
    // Changes can only address positions that already exist, so a new length forces a whole
    // record. The first non-empty sample takes this path because last_states_ starts empty.
    const bool whole = states.size() != last_states_.size();
    bytes_.put(static_cast<std::uint8_t>((time_fs ? kHasTime : 0) | (whole ? kAllStates : 0)));
    if (time_fs) {
        // The step wraps when times fall back; next() wraps it back the same way.
        bytes_.put_varint(*time_fs - last_time_);
        last_time_ = *time_fs;
    }
    if (whole) {
        bytes_.put_varint(states.size());
        bytes_.put_text(states);
        last_states_ = states;
        return bytes_.settle();
    }
    // The count goes first so next() knows how many pairs follow: "0101" to "0111" is written as
    // 1, then index 2 and '1'.
    std::size_t changes = 0;
    for (std::size_t i = 0; i < states.size(); ++i) changes += states[i] != last_states_[i];
    bytes_.put_varint(changes);
    for (std::size_t i = 0; i < states.size() && changes > 0; ++i) {
        if (states[i] == last_states_[i]) continue;
        bytes_.put_varint(i);
        bytes_.put(static_cast<std::uint8_t>(states[i]));
        last_states_[i] = states[i];
        --changes;
    }
    return bytes_.settle();
}

Converted<base::Unit> SampleSpool::rewind() {
    // next() replays the steps from zero, as add() wrote them; values left from writing would
    // shift the times.
    last_time_ = 0;
    last_states_.clear();
    return bytes_.rewind();
}

Converted<base::Unit> SampleSpool::next(SpooledSample& sample) {
    // Covers the flag byte and two varints, 1 + 2 * 19 = 39 bytes. Near the end fewer may be in
    // hand, so the reads below are still checked.
    if (auto held = bytes_.have(1 + 2 * ScratchBytes::kMostVarint); !held) return held;
    if (bytes_.in_hand() == 0) return base::err(scratch_unreadable());
    const std::uint8_t flags = bytes_.get();
    sample.time_fs.reset();
    if (flags & kHasTime) {
        const auto step = bytes_.get_varint();
        if (!step) return base::err(scratch_unreadable());
        last_time_ += *step;
        sample.time_fs = last_time_;
    }
    const auto count = bytes_.get_varint();
    if (!count) return base::err(scratch_unreadable());
    if (flags & kAllStates) {
        if (auto held = bytes_.have(static_cast<std::size_t>(*count)); !held) return held;
        if (bytes_.in_hand() < *count) return base::err(scratch_unreadable());
        last_states_.assign(bytes_.get_text(static_cast<std::size_t>(*count)));
    } else {
        for (u128 c = 0; c < *count; ++c) {
            if (auto held = bytes_.have(ScratchBytes::kMostVarint + 1); !held) return held;
            const auto at = bytes_.get_varint();
            if (!at || *at >= last_states_.size() || bytes_.in_hand() == 0) return base::err(scratch_unreadable());
            last_states_[static_cast<std::size_t>(*at)] = static_cast<char>(bytes_.get());
        }
    }
    sample.states.assign(last_states_);
    return base::ok_unit();
}

}  // namespace qv::convert
