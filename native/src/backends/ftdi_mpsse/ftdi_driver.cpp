/*
 * Binds the D2XX functions from the shared library at run time and keeps one process-wide table of
 * them. check_ftdi_driver() loads the table under a mutex and keeps it on the first success;
 * d2xx() then hands out a reference to that copy, so the check has to succeed first. Load failures
 * travel as an error value that two functions turn into a message and a heading. The device list
 * reader takes its table as a parameter and leaves the shared state alone.
 */
#include "backends/ftdi_mpsse/ftdi_driver.h"

#include <cstring>
#include <mutex>
#include <optional>

#include "platform/dynamic_library.h"

namespace qv::backends::ftdi_mpsse {

// Position matters: load_d2xx_library() stores the address of name i in addresses[i] and binds
// each slot by a fixed index. Moving a name without its bind() line would put a function of
// another signature into a slot.
const char* const kD2xxFunctionNames[15] = {
    "FT_Open",          "FT_Close",          "FT_Read",           "FT_Write",         "FT_ResetDevice",
    "FT_SetChars",      "FT_Purge",          "FT_SetTimeouts",    "FT_GetQueueStatus", "FT_SetLatencyTimer",
    "FT_SetBitMode",    "FT_SetUSBParameters", "FT_GetDeviceInfo", "FT_CreateDeviceInfoList",
    "FT_GetDeviceInfoList",
};

namespace {

// Held across the whole load in check_ftdi_driver(), so two threads cannot both load the library.
std::mutex g_driver_mutex;
// The reference returned by d2xx() outlives the lock, which works because a filled value is not
// replaced.
std::optional<D2xxApi> g_driver;  // set once on the first success, never cleared

// Fn is deduced from the slot, so the cast takes the slot's own function type; the signature
// itself is not checked against the library.
template <typename Fn>
void bind(Fn& slot, void* address) {
    slot = reinterpret_cast<Fn>(address);
}

// strnlen stops at the capacity, so a field filled to its last byte without a terminator is not
// read past its end.
std::string fixed_text(const char* buffer, std::size_t capacity) {
    return std::string(buffer, strnlen(buffer, capacity));
}

}  // namespace

std::string ftdi_driver_error_text(const FtdiDriverError& error) {
    switch (error.kind) {
        case FtdiDriverError::Kind::NotInstalled:
            return std::string("FTDI's D2XX driver is not installed (libftd2xx.so is not on the library path). Install it from ") +
                   kFtdiDriverPage;
        case FtdiDriverError::Kind::MissingFunction:
            return "The installed FTDI D2XX driver is too old (" + error.detail + " is missing). Update it from " +
                   kFtdiDriverPage;
        case FtdiDriverError::Kind::ImportTable:
            return "FTDI cables are off: Quellmar could not read its own import table (" + error.detail + ")";
    }
    return {};
}

std::string ftdi_driver_notice_heading(const FtdiDriverError& error) {
    switch (error.kind) {
        case FtdiDriverError::Kind::NotInstalled: return "FTDI cable found, but FTDI's D2XX driver is not installed.";
        case FtdiDriverError::Kind::MissingFunction: return "FTDI cable found, but FTDI's D2XX driver is too old.";
        case FtdiDriverError::Kind::ImportTable: return "FTDI cable found, but Quellmar could not check FTDI's driver.";
    }
    return {};
}

Result<D2xxApi, FtdiDriverError> load_d2xx_library(const std::string& library_name) {
    auto library = platform::DynamicLibrary::open(library_name);
    if (!library) return err(FtdiDriverError{FtdiDriverError::Kind::NotInstalled, {}});
    void* addresses[15];
    for (int i = 0; i < 15; ++i) {
        addresses[i] = library->symbol(kD2xxFunctionNames[i]);
        // The library is closed again by `library` going out of scope.
        if (addresses[i] == nullptr) {
            return err(FtdiDriverError{FtdiDriverError::Kind::MissingFunction, kD2xxFunctionNames[i]});
        }
    }
    D2xxApi api{};
    bind(api.open, addresses[0]);
    bind(api.close, addresses[1]);
    bind(api.read, addresses[2]);
    bind(api.write, addresses[3]);
    bind(api.reset_device, addresses[4]);
    bind(api.set_chars, addresses[5]);
    bind(api.purge, addresses[6]);
    bind(api.set_timeouts, addresses[7]);
    bind(api.get_queue_status, addresses[8]);
    bind(api.set_latency_timer, addresses[9]);
    bind(api.set_bit_mode, addresses[10]);
    bind(api.set_usb_parameters, addresses[11]);
    bind(api.get_device_info, addresses[12]);
    bind(api.create_device_info_list, addresses[13]);
    bind(api.get_device_info_list, addresses[14]);
    // The pointers in `api` lead into the mapped library; without this, closing it at the return
    // would leave them dangling.
    library->release();  // stays mapped for the life of the process
    return api;
}

Status<FtdiDriverError> check_ftdi_driver() {
    std::lock_guard lock(g_driver_mutex);
    if (g_driver) return ok_unit();
    auto api = load_d2xx_library(kD2xxLibraryName);
    if (!api) return err(api.error());
    g_driver = api.value();
    return ok_unit();
}

const D2xxApi& d2xx() {
    std::lock_guard lock(g_driver_mutex);
    return *g_driver;
}

Result<std::vector<D2xxDeviceEntry>, FtStatus> read_d2xx_device_list(const D2xxApi& api) {
    std::uint32_t count = 0;
    // The first call builds the driver's list and the second copies it out, so their order is
    // fixed.
    FtStatus status = api.create_device_info_list(&count);
    if (status != kFtOk) return err(status);
    std::vector<D2xxDeviceEntry> entries;
    if (count == 0) return entries;
    std::vector<FtDeviceListInfoNode> nodes(count);
    std::uint32_t filled = count;
    status = api.get_device_info_list(nodes.data(), &filled);
    if (status != kFtOk) return err(status);
    // Never trust a count larger than the buffer we handed over.
    if (filled > count) filled = count;
    for (std::uint32_t i = 0; i < filled; ++i) {
        const FtDeviceListInfoNode& node = nodes[i];
        // The 32-bit id is split into its halves: 0x04036010 gives 0x0403 and 0x6010.
        entries.push_back(D2xxDeviceEntry{node.type, static_cast<std::uint16_t>(node.id >> 16),
                                          static_cast<std::uint16_t>(node.id & 0xFFFFu),
                                          fixed_text(node.serial_number, sizeof node.serial_number),
                                          fixed_text(node.description, sizeof node.description)});
    }
    return entries;
}

}  // namespace qv::backends::ftdi_mpsse
