/*
 * Turns D2XX status numbers and incomplete transfer counts into text for messages.
 */
#include "backends/ftdi_mpsse/d2xx_api.h"

#include <array>
#include <string_view>

namespace qv::backends::ftdi_mpsse {

std::string d2xx_status_text(FtStatus status) {
    // The position is the status number, so the order matters: entry 4 is IO_ERROR. With fewer
    // names than the array size, the last entries would be empty text and not a compile error.
    static constexpr std::array<std::string_view, 20> kNames = {
        "OK",
        "INVALID_HANDLE",
        "DEVICE_NOT_FOUND",
        "DEVICE_NOT_OPENED",
        "IO_ERROR",
        "INSUFFICIENT_RESOURCES",
        "INVALID_PARAMETER",
        "INVALID_BAUD_RATE",
        "DEVICE_NOT_OPENED_FOR_ERASE",
        "DEVICE_NOT_OPENED_FOR_WRITE",
        "FAILED_TO_WRITE_DEVICE",
        "EEPROM_READ_FAILED",
        "EEPROM_WRITE_FAILED",
        "EEPROM_ERASE_FAILED",
        "EEPROM_NOT_PRESENT",
        "EEPROM_NOT_PROGRAMMED",
        "INVALID_ARGS",
        "NOT_SUPPORTED",
        "OTHER_ERROR",
        "DEVICE_LIST_NOT_READY",
    };
    // Status 19 still has a name, while 20 gives "FtStatus::UNKNOWN(20)".
    if (status < kNames.size()) return "FtStatus::" + std::string(kNames[status]);
    return "FtStatus::UNKNOWN(" + std::to_string(status) + ")";
}

std::string d2xx_io_timeout_text(std::uint32_t moved, std::uint32_t expected) {
    return "IO Timeout " + std::to_string(moved) + "/" + std::to_string(expected) + " Bytes";
}

}  // namespace qv::backends::ftdi_mpsse
