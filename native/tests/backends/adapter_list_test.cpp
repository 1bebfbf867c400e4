// Building the adapter list from the two sources, the selection rule, the presence check and
// finding the selected FTDI channel again.
#include "backends/adapter_connection.h"
#include "backends/adapter_enumeration.h"
#include "backends/ftdi_mpsse/ftdi_connection.h"
#include "backends/openocd_jtag/backend.h"
#include "backends/quartus/backend.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qv::hardware {
namespace {

using platform::UsbDeviceRecord;

backends::ftdi_mpsse::D2xxDeviceEntry entry(std::uint32_t type, std::uint16_t pid, std::string serial, std::string description) {
    return backends::ftdi_mpsse::D2xxDeviceEntry{type, 0x0403, pid, std::move(serial), std::move(description)};
}

platform::UsbDeviceRecord usb(std::uint16_t vid, std::uint16_t pid, std::string bus, std::uint8_t address,
                    std::optional<std::string> serial = std::nullopt) {
    return platform::UsbDeviceRecord{vid, pid, std::move(serial), std::move(bus), address};
}

TEST(AdapterList, D2xxEntriesThenUsbDevices) {
    const std::vector<backends::ftdi_mpsse::D2xxDeviceEntry> d2xx = {
        entry(8, 0x6014, " FT1 ", "   "),                          // blank description: fallback name
        entry(6, 0x6010, "FT2A", "Lattice FTUSB Interface Cable A"),  // Lattice on FT2232H
        entry(6, 0x6010, "210251A", "Digilent USB Device A"),        // tool-managed: no channel check
        entry(7, 0x6011, "FT4C", "Quad RS232-HS C"),                  // channel C: left out
        entry(5, 0x6001, "FT5", "FT232R USB UART"),                   // serial-only: left out
    };
    const std::vector<platform::UsbDeviceRecord> devices = {
        usb(0x0403, 0x6010, "1", 4),                  // same FTDI ids as a D2XX entry: duplicate
        usb(0x0403, 0x6014, "1", 5),                  // FTDI we drive: D2XX only
        usb(0x09FB, 0x6010, "2", 7, " 91d2 "),        // USB-Blaster
        usb(0x03FD, 0x0008, "0003", 9, "XIL1"),       // Platform Cable
        usb(0x03FD, 0x0008, "3", 10, "XIL2"),         // same bus: duplicate whatever the serial
        usb(0x03FD, 0x0008, "4", 11, "XIL1"),         // other bus, same serial: duplicate
        usb(0x03FD, 0x0008, "5", 12, "XIL3"),         // other bus and serial: kept
        usb(0x1234, 0x5678, "1", 3),                  // unknown vendor classifies as FTDI MPSSE: dropped
    };
    const auto adapters = backends::build_adapter_list(d2xx, devices);
    ASSERT_EQ(adapters.size(), 6u);
    EXPECT_EQ(adapters[0], (backends::AdapterDescriptor{"USB 0403:6014", "FT1", 0x0403, 0x6014, 0, 0, backends::AdapterKind::FtdiMpsse}));
    EXPECT_EQ(adapters[1].kind, backends::AdapterKind::Lattice);
    EXPECT_EQ(adapters[2].kind, backends::AdapterKind::XilinxVivado);
    EXPECT_EQ(adapters[3],
              (backends::AdapterDescriptor{"Altera/Intel USB-Blaster", "91d2", 0x09FB, 0x6010, 2, 7, backends::AdapterKind::UsbBlaster}));
    EXPECT_EQ(adapters[4].bus, 3);
    EXPECT_EQ(adapters[4].serial_number, "XIL1");
    EXPECT_EQ(adapters[5].serial_number, "XIL3");
}

// Adapters OpenOCD drives: the debug probes the MCU tab lists, each with its interface file, and
// FTDI boards only while FTDI's library gives no list, their interface file left to the user.
TEST(AdapterList, OpenOcdDrivesProbesAndFtdiBoardsWithoutTheLibrary) {
    const UsbDeviceRecord jlink = usb(0x1366, 0x0105, "1", 2, "000123");
    UsbDeviceRecord board = usb(0x0403, 0x6010, "1", 4, "FT8ZQ1B");
    board.product = "Dual RS232-HS";
    const UsbDeviceRecord uart = usb(0x0403, 0x6001, "1", 5);  // a serial chip, no MPSSE
    const UsbDeviceRecord blaster = usb(0x09FB, 0x6001, "1", 6);
    const UsbDeviceRecord stlink = usb(0x0483, 0x374B, "1", 7);  // no raw JTAG scans: not offered
    const auto without = backends::build_adapter_list(std::nullopt, {jlink, board, uart, blaster, stlink});
    ASSERT_EQ(without.size(), 3u);
    EXPECT_EQ(without[0].kind, backends::AdapterKind::OpenOcd);
    EXPECT_EQ(without[0].name, "J-Link");
    EXPECT_EQ(without[0].interface_config, "interface/jlink.cfg");
    EXPECT_EQ(without[0].serial_number, "000123");
    EXPECT_EQ(without[1].kind, backends::AdapterKind::OpenOcd);
    EXPECT_EQ(without[1].name, "Dual RS232-HS");
    EXPECT_EQ(without[1].interface_config, std::nullopt);
    EXPECT_EQ(without[1].serial_number, "FT8ZQ1B");
    EXPECT_EQ(without[2].kind, backends::AdapterKind::UsbBlaster);

    // With FTDI's library the board is the FTDI MPSSE cable, listed once.
    const auto with = backends::build_adapter_list(std::vector{entry(6, 0x6010, "FT8ZQ1B", "Dual RS232-HS A")}, {jlink, board});
    ASSERT_EQ(with.size(), 2u);
    EXPECT_EQ(with[0].kind, backends::AdapterKind::FtdiMpsse);
    EXPECT_EQ(with[1].kind, backends::AdapterKind::OpenOcd);
}

TEST(AdapterList, RemoteBitbangServerAsTheUserNamesIt) {
    const auto server = backends::openocd_jtag::remote_bitbang_adapter("bench-pi.local:3335");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->name, "OpenOCD remote_bitbang bench-pi.local:3335");
    EXPECT_EQ(server->kind, backends::AdapterKind::OpenOcd);
    EXPECT_EQ(server->remote_bitbang, "bench-pi.local:3335");
    EXPECT_EQ(server->serialize()["remote_bitbang"], "bench-pi.local:3335");
    // Never present as a USB device, never absent either: openocd's end says when it went.
    EXPECT_EQ(backends::adapter_presence(*server, std::vector<UsbDeviceRecord>{}), backends::AdapterPresence::PresentById);
    for (const char* bad : {"", "3335", ":3335", "host:", "host:0", "host:65536", "host:33x", "-c:1", "a b:1", "h;exit:1"})
        EXPECT_FALSE(backends::openocd_jtag::remote_bitbang_adapter(bad)) << bad;
}

TEST(AdapterList, DriverNoticeAndSelection) {
    EXPECT_TRUE(backends::ftdi_cable_needs_driver({usb(0x0403, 0x6014, "1", 2)}));
    EXPECT_FALSE(backends::ftdi_cable_needs_driver({usb(0x0403, 0x6001, "1", 2), usb(0x0403, 0x6015, "1", 3)}));
    EXPECT_FALSE(backends::ftdi_cable_needs_driver({usb(0x09FB, 0x6010, "1", 2)}));

    EXPECT_EQ(backends::adjust_adapter_selection(3, 2), 1u);
    EXPECT_EQ(backends::adjust_adapter_selection(1, 2), 1u);
    EXPECT_EQ(backends::adjust_adapter_selection(std::nullopt, 2), 0u);
    EXPECT_EQ(backends::adjust_adapter_selection(0, 0), std::nullopt);
}

TEST(AdapterPresence, ByLocationOrById) {
    const backends::AdapterDescriptor located{"X", std::nullopt, 0x03FD, 0x0008, 3, 9, backends::AdapterKind::XilinxVivado};
    const backends::AdapterDescriptor from_d2xx{"F", std::nullopt, 0x0403, 0x6010, 0, 0, backends::AdapterKind::FtdiMpsse};
    using Usb = Result<std::vector<platform::UsbDeviceRecord>, std::string>;
    EXPECT_EQ(backends::adapter_presence(located, Usb(std::vector{usb(0x03FD, 0x0008, "0003", 9)})), backends::AdapterPresence::Present);
    EXPECT_EQ(backends::adapter_presence(located, Usb(std::vector{usb(0x03FD, 0x0008, "3", 8)})), backends::AdapterPresence::Absent);
    EXPECT_EQ(backends::adapter_presence(from_d2xx, Usb(std::vector{usb(0x0403, 0x6010, "7", 1)})),
              backends::AdapterPresence::PresentById);
    EXPECT_EQ(backends::adapter_presence(from_d2xx, Usb(std::vector<platform::UsbDeviceRecord>{})), backends::AdapterPresence::Absent);
    EXPECT_EQ(backends::adapter_presence(located, Usb(err(std::string("no sysfs")))), backends::AdapterPresence::PresentById);
}

TEST(SelectFtdiChannel, FindsTheSameCableAgain) {
    const backends::AdapterDescriptor a{"Dual RS232-HS A", "FTA1", 0x0403, 0x6010, 0, 0, backends::AdapterKind::FtdiMpsse};
    const backends::AdapterDescriptor no_serial{"Dual RS232-HS A", std::nullopt, 0x0403, 0x6010, 0, 0, backends::AdapterKind::FtdiMpsse};
    const backends::AdapterDescriptor fallback{"USB 0403:6010", "FTA1", 0x0403, 0x6010, 0, 0, backends::AdapterKind::FtdiMpsse};
    const std::vector<backends::ftdi_mpsse::D2xxDeviceEntry> two = {entry(6, 0x6010, "FTB2", "Dual RS232-HS A"),
                                              entry(6, 0x6010, " FTA1", "Dual RS232-HS A")};
    EXPECT_EQ(backends::ftdi_mpsse::select_ftdi_channel(a, two), 1u);
    EXPECT_EQ(backends::ftdi_mpsse::select_ftdi_channel(fallback, two), 1u);  // blank description found by serial
    EXPECT_EQ(backends::ftdi_mpsse::select_ftdi_channel(a, {two[1]}), 0u);    // moved to index 0
    const std::vector<backends::ftdi_mpsse::D2xxDeviceEntry> twins = {entry(6, 0x6010, "", "Dual RS232-HS A"),
                                                entry(6, 0x6010, "", "Dual RS232-HS A")};
    EXPECT_EQ(backends::ftdi_mpsse::select_ftdi_channel(no_serial, twins), std::nullopt);
    EXPECT_EQ(backends::ftdi_mpsse::select_ftdi_channel(no_serial, {twins[0]}), 0u);
    EXPECT_EQ(backends::ftdi_mpsse::select_ftdi_channel(a, {entry(6, 0x6014, "FTA1", "Dual RS232-HS A")}), std::nullopt);
}

TEST(AdapterConnection, ToolManagedCablesAreOnlyRecorded) {
    backends::AdapterState state;
    state.adapters = {
        {"AMD/Xilinx Platform Cable", std::nullopt, 0x03FD, 0x0008, 1, 2, backends::AdapterKind::XilinxVivado},
        {"Altera/Intel USB-Blaster", "91d2", 0x09FB, 0x6010, 2, 7, backends::AdapterKind::UsbBlaster},
    };
    EXPECT_EQ(connect_adapter(state, 6'000'000).error().message(), "No USB adapter selected");
    state.selected_adapter = 0;
    state.chain_report = backends::ChainScanReport{};
    auto outcome = connect_adapter(state, 6'000'000);
    EXPECT_EQ(outcome.value(), "Connected to AMD/Xilinx Platform Cable. Vivado hw_server will provide JTAG access.");
    ASSERT_TRUE(state.link);
    EXPECT_FALSE(state.link->reads_chain_when_connected());
    EXPECT_EQ(state.chain_report, std::nullopt);
    EXPECT_EQ(connect_adapter(state, 6'000'000).error().message(), "A JTAG adapter is already connected.");
    EXPECT_EQ(disconnect_adapter(state).value(), "USB adapter disconnected.");
    EXPECT_FALSE(state.link);
    EXPECT_EQ(disconnect_adapter(state).error().message(), "No JTAG adapter is connected.");

    state.selected_adapter = 1;
    outcome = connect_adapter(state, 6'000'000);
    EXPECT_EQ(outcome.value(), "Connected to Altera/Intel USB-Blaster [91d2]. Quartus will provide JTAG access.");
    ASSERT_TRUE(state.link);
    EXPECT_TRUE(state.link->reads_chain_when_connected());
    EXPECT_EQ(state.connected_adapter, state.adapters[1]);
}

// A link coming back from a chain read or a capture stays only where it belongs.
TEST(AdapterConnection, ALinkIsTakenBackOnlyByItsOwnConnection) {
    const backends::AdapterDescriptor blaster{"USB-Blaster", "91d2", 0x09FB, 0x6010, 2, 7, backends::AdapterKind::UsbBlaster};
    const backends::AdapterDescriptor other{"USB-Blaster", "77aa", 0x09FB, 0x6010, 2, 8, backends::AdapterKind::UsbBlaster};
    const auto link_of = [](const backends::AdapterDescriptor& adapter) {
        return std::make_unique<backends::quartus::QuartusBackend>(adapter);
    };
    backends::AdapterState state;
    state.take_back(link_of(blaster));
    EXPECT_FALSE(state.link) << "nothing is connected";

    state.attach(link_of(blaster));
    backends::JtagBackend* home = state.link.get();
    state.take_back(link_of(blaster));
    EXPECT_EQ(state.link.get(), home) << "the link that is here stays";

    backends::LinkPtr lent = std::move(state.link);
    state.take_back(link_of(other));
    EXPECT_FALSE(state.link) << "another adapter's link is dropped";
    state.take_back(std::move(lent));
    EXPECT_EQ(state.link.get(), home);
}

}  // namespace
}  // namespace qv::hardware

