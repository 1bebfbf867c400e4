// The interface file of each FTDI board OpenOCD drives: the files offered from OpenOCD's
// interface/ftdi folder, and the per-board choices read back from their file, given to the
// boards they name and to no other adapter.
#include "backends/openocd_jtag/interface_choice.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv::backends::openocd_jtag {
namespace {

// Checks how an interface file is offered, stored and assigned for FTDI boards driven by OpenOCD.
// Boards built here differ only in serial number, which is part of the key a choice is stored
// under. A choice goes from that key into a JSON file, back into a map and onto the adapters with
// the same key.
AdapterDescriptor ftdi_board(std::string serial) {
    AdapterDescriptor board;
    board.name = "Dual RS232-HS";
    board.serial_number = std::move(serial);
    board.vid = 0x0403;
    board.pid = 0x6010;
    board.kind = AdapterKind::OpenOcd;
    return board;
}

TEST(InterfaceChoice, OffersTheFtdiFolderSortedAndSafe) {
    test::TempFolder scripts;
    std::filesystem::create_directories(scripts.path() / "interface" / "ftdi" / "sub");
    // Only two of the five may be offered: the others have the wrong extension, a space in the
    // name or a place in a subfolder. They are created out of order to show the sorting.
    for (const char* name : {"um232h.cfg", "digilent-hs1.cfg", "notes.txt", "odd name.cfg", "sub/x.cfg"})
        std::ofstream(scripts.path() / "interface" / "ftdi" / name) << "#\n";
    EXPECT_EQ(ftdi_interface_files(scripts.path()),
              (std::vector<std::string>{"interface/ftdi/digilent-hs1.cfg", "interface/ftdi/um232h.cfg"}));
    EXPECT_TRUE(ftdi_interface_files(scripts.path() / "missing").empty());
}

TEST(InterfaceChoice, RemembersEachBoardsFileAcrossRuns) {
    test::TempFolder dir;
    // The "state" folder does not exist yet, so storing has to create it.
    const std::filesystem::path file = dir.path() / "state" / "openocd-interfaces.json";
    const InterfaceChoices choices = {{board_key(ftdi_board("FT8ZQ1B")), "interface/ftdi/digilent-hs1.cfg"}};
    ASSERT_TRUE(store_interface_choices(file, choices));
    EXPECT_EQ(load_interface_choices(file), choices);
    EXPECT_EQ(board_key(ftdi_board("FT8ZQ1B")), "0403:6010:FT8ZQ1B");

    AdapterDescriptor probe = ftdi_board("FT8ZQ1B");  // same ids, but a probe brings its own file
    probe.interface_config = "interface/ftdi/tigard.cfg";
    probe.vid = 0x15BA;
    std::vector<AdapterDescriptor> adapters = {ftdi_board("FT8ZQ1B"), ftdi_board("OTHER"), probe};
    apply_interface_choices(adapters, choices);
    EXPECT_EQ(adapters[0].interface_config, "interface/ftdi/digilent-hs1.cfg");
    EXPECT_EQ(adapters[1].interface_config, std::nullopt);
    EXPECT_EQ(adapters[2].interface_config, "interface/ftdi/tigard.cfg");
}

TEST(InterfaceChoice, ReadsOnlyFtdiInterfaceFilesFromTheDocument) {
    struct Case {
        const char* text;
        InterfaceChoices choices;
    };
    // In the second row each entry fails for its own reason: outside the ftdi folder, an absolute
    // path, a command after the file name, and a number in place of text. Unreadable or empty
    // documents give no choices and no error.
    const Case cases[] = {
        {R"({"boards": {"0403:6010:A": "interface/ftdi/um232h.cfg"}})", {{"0403:6010:A", "interface/ftdi/um232h.cfg"}}},
        {R"({"boards": {"a": "interface/jlink.cfg", "b": "/etc/x.cfg", "c": "interface/ftdi/x.cfg; shutdown", "d": 4}})", {}},
        {R"({"boards": []})", {}},
        {"not json", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_interface_choices(c.text), c.choices) << c.text;
}

}  // namespace
}  // namespace qv::backends::openocd_jtag
