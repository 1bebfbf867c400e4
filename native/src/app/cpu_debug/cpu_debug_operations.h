#pragma once
// Whether a read of the DE1-SoC HPS debug port may start, and starting it: the rules read the
// chain identification and the cable's users, so they take the whole application.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qv::app {

class MainApp;

// The cable the read would go through: the identified chain's cable when the chain is the
// DE1-SoC and a cable is named.
std::optional<std::string> hps_chain_cable(const MainApp& app);

// Nothing when a read may start, else the refusal (English).
std::optional<std::string_view> check_hps_debug_read_allowed(const MainApp& app);

// Starts the read; the refusal unchanged otherwise.
Status<std::string_view> start_hps_debug_read(MainApp& app);

}  // namespace qv::app
