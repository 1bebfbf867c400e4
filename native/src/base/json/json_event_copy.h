#pragma once
// Copies the events of one JSON value as compact JSON text: no white space, strings escaped
// again (UTF-8 as it stands), numbers as they were written. The copy is never longer than the
// text it was read from, so keeping it costs no more than that text.

#include "base/json/json_events.h"

#include <string>
#include <vector>

namespace qv::base::json {

class CompactCopy final : public ValueReader {
public:
    // Appends to `out`, which must outlive the copy.
    explicit CompactCopy(std::string& out) : out_(out) {}
    Step feed(const Event& event, std::string& error) override;

private:
    void separate();

    std::string& out_;
    std::vector<bool> open_has_items_;  // one per open object or array
    bool after_key_ = false;
};

}  // namespace qv::base::json
