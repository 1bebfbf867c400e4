/*
 * Moves one link between the window's state and the jobs that borrow it. Being connected is judged
 * by connected_adapter and not by link, since link is empty while a job holds it. Connecting fills
 * both through attach, a job hands the link back through take_back, and detach clears both.
 */
#include "backends/adapter_connection.h"

#include "backends/adapter_enumeration.h"

namespace qv::backends {

// The link must not be null. Its adapter and clock are read before the move empties the pointer.
void AdapterState::attach(LinkPtr connected) {
    connected_adapter = connected->adapter();
    actual_tck_hz = connected->tck_hz();
    link = std::move(connected);
}

void AdapterState::take_back(LinkPtr returned) {
    // After a disconnect during a capture, connected_adapter is empty and compares unequal, so the
    // late link is dropped here and does not revive the connection.
    if (!returned || link || connected_adapter != returned->adapter()) return;
    link = std::move(returned);
    actual_tck_hz = link->tck_hz();  // a chain read may have lowered the clock
}

void AdapterState::detach() {
    link.reset();
    connected_adapter.reset();
    actual_tck_hz.reset();
    chain_report.reset();
}

std::size_t refresh_adapters(AdapterState& state) {
    state.adapters = enumerate_adapters();
    // Cleared first, so an earlier notice disappears once the driver check passes or no cable
    // needs the driver.
    state.ftdi_driver_problem.reset();
    if (auto driver = ftdi_mpsse::check_ftdi_driver(); !driver) {
        auto usb = platform::enumerate_usb_devices();
        if (usb && ftdi_cable_needs_driver(usb.value())) state.ftdi_driver_problem = driver.error();
    }
    state.selected_adapter = adjust_adapter_selection(state.selected_adapter, state.adapters.size());
    return state.adapters.size();
}

Result<std::string, ConnectError> connect_adapter(AdapterState& state, std::uint32_t tck_hz) {
    if (state.connected_adapter) return err(ConnectError(ConnectErrorKind::AlreadyConnected));
    if (!state.selected_adapter || *state.selected_adapter >= state.adapters.size()) {
        return err(ConnectError(ConnectErrorKind::NoAdapterSelected));
    }
    const AdapterDescriptor adapter = state.adapters[*state.selected_adapter];
    state.link.reset();  // a stale handle is closed before anything new is opened
    state.connected_adapter.reset();
    state.actual_tck_hz.reset();
    auto connected = connect_backend(adapter, tck_hz);
    if (!connected) return err(std::move(connected).error());
    // Taken while the result still owns the link; the next line moves it out.
    std::string message = connected.value()->connected_message();
    state.attach(std::move(connected).value());
    state.chain_report.reset();
    return message;
}

Result<std::string, DisconnectError> disconnect_adapter(AdapterState& state) {
    // Tests the adapter and not the link, so disconnecting also works while a job holds the link.
    if (!state.connected_adapter) return err(DisconnectError(DisconnectErrorKind::NotConnected));
    state.detach();
    return std::string("USB adapter disconnected.");
}

}  // namespace qv::backends
