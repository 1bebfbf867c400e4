#pragma once
// A number written with a fixed count of decimals, as printf's "%.*f" writes it: 1.5 with 2
// decimals is "1.50", 2.5 with 0 is "2".

#include <string>

namespace qv::base {

std::string fixed_decimals(double value, int decimals);

}  // namespace qv::base
