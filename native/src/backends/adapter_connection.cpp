#include "backends/adapter_connection.h"

#include <cstring>

#include "backends/adapter_enumeration.h"
#include "backends/adapter_rules.h"
#include "base/ascii_trim.h"
#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"
#include "backends/ftdi_mpsse/mpsse_link.h"

namespace qv::backends {

FtdiConnection::FtdiConnection(FtdiConnection&& other) noexcept
    : api_(other.api_), handle_(other.handle_), tck_hz_(other.tck_hz_) {
    other.handle_ = nullptr;
}

FtdiConnection& FtdiConnection::operator=(FtdiConnection&& other) noexcept {
    if (this != &other) {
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
    handle_ = nullptr;
}

std::size_t refresh_adapters(AdapterState& state) {
    state.adapters = enumerate_adapters();
    state.ftdi_driver_problem.reset();
    if (auto driver = ftdi_mpsse::check_ftdi_driver(); !driver) {
        auto usb = platform::enumerate_usb_devices();
        if (usb && ftdi_cable_needs_driver(usb.value())) state.ftdi_driver_problem = driver.error();
    }
    state.selected_adapter = adjust_adapter_selection(state.selected_adapter, state.adapters.size());
    return state.adapters.size();
}

std::optional<std::size_t> select_ftdi_channel(const AdapterDescriptor& descriptor,
                                               const std::vector<ftdi_mpsse::D2xxDeviceEntry>& list) {
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].vid == descriptor.vid && list[i].pid == descriptor.pid) candidates.push_back(i);
    }
    if (candidates.empty()) return std::nullopt;
    const auto serial_matches = [&](std::size_t i) {
        return base::trim_to_option(list[i].serial_number) == descriptor.serial_number;
    };
    std::vector<std::size_t> exact;
    for (std::size_t i : candidates) {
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

namespace {

Result<FtdiConnection, std::string> open_ftdi_adapter(const AdapterDescriptor& adapter, std::uint32_t tck_hz) {
    if (!ftdi_mpsse::check_ftdi_driver()) return err(std::string("Unable to enumerate FTDI devices"));
    const ftdi_mpsse::D2xxApi& api = ftdi_mpsse::d2xx();
    auto list = ftdi_mpsse::read_d2xx_device_list(api);
    if (!list) return err(std::string("Unable to enumerate FTDI devices"));
    const auto index = select_ftdi_channel(adapter, list.value());
    if (!index) {
        return err("Selected FTDI channel " + adapter_label(adapter) +
                   " is no longer uniquely available. Refresh USB adapters and reconnect.");
    }
    const ftdi_mpsse::D2xxDeviceEntry& entry = list.value()[*index];
    if (auto channel = check_ft4232_channel(entry); !channel) return err(channel.error());
    if (!ftdi_mpsse::check_ftdi_driver()) return err(std::string("Unable to open FTDI adapter"));
    ftdi_mpsse::FtHandle handle = nullptr;
    if (api.open(static_cast<int>(*index), &handle) != ftdi_mpsse::kFtOk || handle == nullptr) {
        return err(std::string("Unable to open FTDI adapter"));
    }
    // From here on the connection owns the handle: any failure closes it.
    FtdiConnection connection(api, handle, 0);

    std::uint32_t type = 0;
    std::uint32_t id = 0;
    char serial[16] = {};
    char description[64] = {};
    if (api.get_device_info(handle, &type, &id, serial, description, nullptr) != ftdi_mpsse::kFtOk) {
        return err(std::string("Unable to verify the opened FTDI channel"));
    }
    const ftdi_mpsse::D2xxDeviceEntry opened{type, static_cast<std::uint16_t>(id >> 16), static_cast<std::uint16_t>(id & 0xFFFFu),
                                 std::string(serial, strnlen(serial, sizeof serial)),
                                 std::string(description, strnlen(description, sizeof description))};
    if (opened.vid != entry.vid || opened.pid != entry.pid || opened.serial_number != entry.serial_number ||
        opened.type != entry.type) {
        return err(std::string("Opened FTDI channel changed after enumeration; no MPSSE configuration issued"));
    }
    if (auto channel = check_ft4232_channel(opened); !channel) return err(channel.error());
    auto actual = ftdi_mpsse::configure_mpsse_link(api, handle, tck_hz);
    if (!actual) return err(actual.error());
    connection.set_tck_hz(actual.value());
    return connection;
}

}  // namespace

ConnectOutcome connect_adapter(AdapterState& state, std::uint32_t tck_hz) {
    if (state.connected_adapter) return {err(std::string("A JTAG adapter is already connected.")), false};
    if (!state.selected_adapter || *state.selected_adapter >= state.adapters.size()) {
        return {err(std::string("No USB adapter selected")), false};
    }
    const AdapterDescriptor adapter = state.adapters[*state.selected_adapter];
    state.ftdi_connection.reset();  // a stale handle is closed before anything new is opened
    state.connected_adapter.reset();

    std::string message;
    if (is_tool_managed(adapter.kind)) {
        const char* tool = adapter.kind == AdapterKind::UsbBlaster ? "Quartus" : "Vivado hw_server";
        message = "Connected to " + adapter_label(adapter) + ". " + tool + " will provide JTAG access.";
    } else {
        auto connection = open_ftdi_adapter(adapter, tck_hz);
        if (!connection) return {err(connection.error()), false};
        message = "Connected to " + adapter.name + " at " + ftdi_mpsse::format_mhz(connection->tck_hz()) + " MHz";
        state.ftdi_connection.emplace(std::move(connection.value()));
    }
    state.connected_adapter = adapter;
    state.chain_report.reset();
    return {std::move(message), adapter.kind == AdapterKind::UsbBlaster};
}

Result<std::string, std::string> disconnect_adapter(AdapterState& state) {
    if (!state.connected_adapter) return err(std::string("No JTAG adapter is connected."));
    state.ftdi_connection.reset();
    state.connected_adapter.reset();
    state.chain_report.reset();
    return std::string("USB adapter disconnected.");
}

}  // namespace qv::backends