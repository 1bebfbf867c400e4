/*
 * Finds the D2XX list entry that belongs to a chosen adapter, opens it and returns a connection
 * that owns the handle. open_ftdi_channel reads a fresh list, lets select_ftdi_channel pick an
 * index, opens by that index and compares the opened device with the entry before it sets up
 * MPSSE. A handle has one owner at a time, because a move empties its source.
 */
#include "backends/ftdi_mpsse/ftdi_connection.h"

#include <cstring>
#include <string>

#include "base/ascii_trim.h"
#include "backends/adapter_rules.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"
#include "backends/ftdi_mpsse/mpsse_link.h"
#include "platform/system_error.h"

namespace qv::backends::ftdi_mpsse {

FtdiConnection::FtdiConnection(FtdiConnection&& other) noexcept
    : api_(other.api_), handle_(other.handle_), tck_hz_(other.tck_hz_) {
    // Leaves the source without a handle, so a later close() on it cannot close the one that moved
    // here.
    other.handle_ = nullptr;
}

FtdiConnection& FtdiConnection::operator=(FtdiConnection&& other) noexcept {
    // Assigning an object to itself would otherwise close the handle and lose it.
    if (this != &other) {
        // Releases the handle held so far, which would leak once overwritten.
        close();
        api_ = other.api_;
        handle_ = other.handle_;
        tck_hz_ = other.tck_hz_;
        other.handle_ = nullptr;
    }
    return *this;
}

void FtdiConnection::close() {
    if (handle_ != nullptr && api_ != nullptr) api_->close(handle_);
    // Cleared whatever status the library returned, so a second call does nothing.
    handle_ = nullptr;
}

// Tries description with serial number, then serial number alone, then vendor and product id
// alone, and accepts a step only when exactly one entry is left. Two entries that cannot be told
// apart give nullopt and not a guess. The result is a position in the full list, which is what the
// open call needs.
std::optional<std::size_t> select_ftdi_channel(const AdapterDescriptor& descriptor,
                                               const std::vector<D2xxDeviceEntry>& list) {
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].vid == descriptor.vid && list[i].pid == descriptor.pid) candidates.push_back(i);
    }
    if (candidates.empty()) return std::nullopt;
    const auto serial_matches = [&](std::size_t i) {
        // The list holds serial numbers untrimmed, so they are trimmed before the comparison.
        return base::trim_to_option(list[i].serial_number) == descriptor.serial_number;
    };
    std::vector<std::size_t> exact;
    for (std::size_t i : candidates) {
        // A descriptor without a serial number matches on its description alone.
        if (list[i].description == descriptor.name && (!descriptor.serial_number || serial_matches(i))) {
            exact.push_back(i);
        }
    }
    if (exact.size() == 1) return exact.front();
    if (descriptor.serial_number) {
        std::vector<std::size_t> by_serial;
        for (std::size_t i : candidates) {
            if (serial_matches(i)) by_serial.push_back(i);
        }
        if (by_serial.size() == 1) return by_serial.front();
    }
    if (candidates.size() == 1) return candidates.front();
    return std::nullopt;
}

Result<FtdiConnection, ConnectError> open_ftdi_channel(const AdapterDescriptor& adapter, std::uint32_t tck_hz) {
    const auto fail = [](ConnectErrorKind kind, std::string detail = {}) { return err(ConnectError{kind, std::move(detail)}); };
    if (!check_ftdi_driver()) return fail(ConnectErrorKind::FtdiEnumerationFailed);
    const D2xxApi& api = d2xx();
    // The index chosen below belongs to this listing, so an older list must not be used in its
    // place.
    auto list = read_d2xx_device_list(api);
    if (!list) return fail(ConnectErrorKind::FtdiEnumerationFailed);
    const auto index = select_ftdi_channel(adapter, list.value());
    if (!index) return fail(ConnectErrorKind::FtdiChannelGone, adapter_label(adapter));
    const D2xxDeviceEntry& entry = list.value()[*index];
    if (auto channel = check_ft4232_channel(entry); !channel) return fail(ConnectErrorKind::FtdiChannelUnsupported, channel.error());
    if (!check_ftdi_driver()) return fail(ConnectErrorKind::FtdiOpenFailed);
    FtHandle handle = nullptr;
    // Clears what earlier calls left, so a stale error is not taken for the reason this open
    // failed.
    platform::clear_system_error();
    if (api.open(static_cast<int>(*index), &handle) != kFtOk || handle == nullptr) {
        // D2XX says only that the open failed; the error its USB open left says whether the
        // user lacks permission for the device, which a udev rule grants.
        if (platform::last_system_error() == platform::SystemErrorClass::PermissionDenied)
            return fail(ConnectErrorKind::FtdiPermissionDenied);
        return fail(ConnectErrorKind::FtdiOpenFailed);
    }
    // From here on the connection owns the handle: any failure closes it.
    FtdiConnection connection(api, handle, 0);

    std::uint32_t type = 0;
    std::uint32_t id = 0;
    char serial[16] = {};
    char description[64] = {};
    if (api.get_device_info(handle, &type, &id, serial, description, nullptr) != kFtOk) {
        return fail(ConnectErrorKind::FtdiVerifyFailed);
    }
    // The id holds the vendor in its upper half and the product in its lower: 0x04036010 splits
    // into 0x0403 and 0x6010. strnlen keeps the read inside the array even when no terminator was
    // written.
    const D2xxDeviceEntry opened{type, static_cast<std::uint16_t>(id >> 16), static_cast<std::uint16_t>(id & 0xFFFFu),
                                 std::string(serial, strnlen(serial, sizeof serial)),
                                 std::string(description, strnlen(description, sizeof description))};
    // Plugging or unplugging a cable between the listing and the open can make the index mean
    // another device. The description is not part of this comparison.
    if (opened.vid != entry.vid || opened.pid != entry.pid || opened.serial_number != entry.serial_number ||
        opened.type != entry.type) {
        return fail(ConnectErrorKind::FtdiChannelChanged);
    }
    // Applies the channel rule again, now to what the open handle itself reported.
    if (auto channel = check_ft4232_channel(opened); !channel) return fail(ConnectErrorKind::FtdiChannelUnsupported, channel.error());
    auto actual = configure_mpsse_link(api, handle, tck_hz);
    if (!actual) return fail(ConnectErrorKind::MpsseSetupFailed, actual.error());
    // The clock was 0 until here; the stored value is the one the setup reports, which may differ
    // from the requested tck_hz.
    connection.set_tck_hz(actual.value());
    // The move hands the handle to the result, so the local connection has nothing left to close.
    return Result<FtdiConnection, ConnectError>(std::move(connection));
}

}  // namespace qv::backends::ftdi_mpsse
