#include "convert/exact_time_spool.h"

namespace qv::convert {

Converted<base::Unit> ExactTimeSpool::add(u128 time_fs) {
    // The step wraps when times fall back; next() wraps it back the same way.
    bytes_.put_varint(time_fs - last_);
    last_ = time_fs;
    return bytes_.settle();
}

Converted<base::Unit> ExactTimeSpool::rewind() {
    last_ = 0;
    return bytes_.rewind();
}

Converted<u128> ExactTimeSpool::next() {
    if (auto held = bytes_.have(ScratchBytes::kMostVarint); !held) return base::err(std::move(held.error()));
    const auto step = bytes_.get_varint();
    if (!step) return base::err(scratch_unreadable());
    last_ += *step;
    return last_;
}

}  // namespace qv::convert
