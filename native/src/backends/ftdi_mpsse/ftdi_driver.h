#pragma once
// The D2XX driver check: can every D2XX function the program calls be bound? A success binds the
// library for the rest of the process; a failure is checked again on the next call.

#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "backends/ftdi_mpsse/d2xx_api.h"
#include "backends/ftdi_mpsse/d2xx_entry.h"

namespace qv::backends::ftdi_mpsse {

struct FtdiDriverError {
    enum class Kind { NotInstalled, MissingFunction, ImportTable };
    Kind kind = Kind::NotInstalled;
    std::string detail;  // the function name, or the import-table detail

    bool operator==(const FtdiDriverError&) const = default;
};

inline constexpr const char* kFtdiDriverPage = "https://ftdichip.com/drivers/d2xx-drivers/";

std::string ftdi_driver_error_text(const FtdiDriverError& error);

// The warning heading the adapter panels show above the error text.
std::string ftdi_driver_notice_heading(const FtdiDriverError& error);

// The library name looked up through the normal search path (never the working directory).
inline constexpr const char* kD2xxLibraryName = "libftd2xx.so";

// The names bound, in this order; the first one missing is reported.
extern const char* const kD2xxFunctionNames[15];

// Loads `library_name` and binds every function, without touching the process-wide state.
Result<D2xxApi, FtdiDriverError> load_d2xx_library(const std::string& library_name);

// The process-wide check. Cheap after the first success.
Status<FtdiDriverError> check_ftdi_driver();

// The bound functions; only valid after check_ftdi_driver() succeeded.
const D2xxApi& d2xx();

// FT_CreateDeviceInfoList + FT_GetDeviceInfoList, in list order (position = FT_Open index).
Result<std::vector<D2xxDeviceEntry>, FtStatus> read_d2xx_device_list(const D2xxApi& api);

}  // namespace qv::backends::ftdi_mpsse