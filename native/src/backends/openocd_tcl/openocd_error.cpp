#include "backends/openocd_tcl/openocd_error.h"

#include "base/error_table.h"

namespace qv::backends::openocd_tcl {

std::span<const base::ErrorEntry<OpenOcdErrorKind>> error_entries(OpenOcdErrorKind) {
    return base::ordered_entries(kOpenOcdErrors);
}

}  // namespace qv::backends::openocd_tcl
