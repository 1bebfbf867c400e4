// The serial port and its reader thread over real pseudo-terminals: line settings as the driver
// reads them back, the reader's receive path, bursts, split characters, a pulled cable.
#include "base/utf8.h"
#include "platform/serial_port.h"
#include "platform/serial_port_list.h"
#include "terminal/serial_connection.h"
#include "terminal/terminal_screen.h"

#include "support/pty_board.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace qv;
using namespace qv::terminal;
using qv::test::PtyBoard;
using qv::test::wait_until;

namespace {

// What drain() has gathered so far. Losses and returns are counted, not flagged, so a test can
// tell one report from a repeated one.
struct Collected {
    std::string bytes;
    int lost = 0;
    int back = 0;
    std::vector<reader_event::WriteFailed> write_failures;
};

// Empties the event queue until try_recv() yields nothing and adds to what `out` already holds, so
// a wait_until() condition can call it on every poll. Received blocks are joined, which loses
// where one read ended and the next began; a test that cares about that reads the events itself.
void drain(SerialConnection& c, Collected& out) {
    while (auto e = c.events().try_recv()) {
        if (auto* r = std::get_if<reader_event::Received>(&*e)) out.bytes += r->bytes;
        if (std::holds_alternative<reader_event::PortLost>(*e)) ++out.lost;
        if (std::holds_alternative<reader_event::PortBack>(*e)) ++out.back;
        if (auto* w = std::get_if<reader_event::WriteFailed>(&*e)) out.write_failures.push_back(*w);
    }
}

// CPU time used by all threads of the process, so a busy reader thread shows up even while the
// calling thread sleeps. For example, 1 s and 500,000,000 ns give 1500.
double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

}  // namespace

TEST(SerialPort, OpensAPtyRawAt8N1AndTheDriverReadsTheRateBack) {
    PtyBoard board;
    ASSERT_TRUE(board.ok());
    termios tio{};
    {
        // The port lives in its own block so that it is closed before the same path is opened
        // again at another rate below.
        auto port = platform::SerialPort::open(board.port_path(), 115200);
        ASSERT_TRUE(port.ok());
        ASSERT_EQ(tcgetattr(port->native_handle(), &tio), 0);
        // The 8N1 part: eight data bits, no parity bit, and no second stop bit, with hardware flow
        // control off as well.
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
        // Raw input: bytes arrive without waiting for a line end, are not echoed, and a Ctrl-C
        // byte is data and not a signal. The flags below keep XON/XOFF and carriage returns from
        // being swallowed or translated.
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(tio.c_iflag & (IXON | ICRNL), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        // A pty keeps whatever rate it is given; the standard code comes back as set.
        EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
    }

    // A rate without a code goes through BOTHER, which the classic interface shows as such.
    auto odd = platform::SerialPort::open(board.port_path(), 250000);
    ASSERT_TRUE(odd.ok());
    ASSERT_EQ(tcgetattr(odd->native_handle(), &tio), 0);
    EXPECT_EQ(tio.c_cflag & CBAUD, static_cast<tcflag_t>(0010000));  // BOTHER
}

// Two readers of one port would split the board's output between them: while one connection
// holds the port, a second (this program's or another that takes the device's lock) is refused.
TEST(SerialPort, APortHeldByAConnectionIsRefusedAsInUseUntilItCloses) {
    PtyBoard board;
    ASSERT_TRUE(board.ok());
    {
        // `first` owns the connection until the block ends, so both attempts below meet a port
        // that is still held.
        auto first = SerialConnection::open(board.port_path(), 115200, std::make_shared<ReceivedText>());
        ASSERT_TRUE(first.ok()) << first.error().message();
        auto second = SerialConnection::open(board.port_path(), 115200, std::make_shared<ReceivedText>());
        ASSERT_FALSE(second.ok());
        EXPECT_EQ(second.error().message(), "Unable to open " + board.port_path() + ": The serial port is in use by another program.");
        // Opening the port directly, without a connection and at another rate, must meet the same
        // refusal.
        auto direct = platform::SerialPort::open(board.port_path(), 9600);
        ASSERT_FALSE(direct.ok());
        EXPECT_EQ(direct.error(), platform::SerialPortError::Busy);
    }
    EXPECT_TRUE(platform::SerialPort::open(board.port_path(), 115200).ok()) << "a closed connection lets the port go";
}

// The two paths fail differently: one does not exist, while /dev/null is a character device that
// is there but is no terminal. The last part checks that a connection turns the error into a
// message naming the path.
TEST(SerialPort, RefusesWhatIsNotASerialPort) {
    const struct {
        const char* path;
        platform::SerialPortError error;
    } cases[] = {
        {"/dev/qv-no-such-port", platform::SerialPortError::NotFound},
        {"/dev/null", platform::SerialPortError::NotASerialPort},
    };
    for (const auto& c : cases) {
        auto port = platform::SerialPort::open(c.path, 9600);
        ASSERT_FALSE(port.ok()) << c.path;
        EXPECT_EQ(port.error(), c.error) << c.path;
    }
    auto refused = SerialConnection::open("/dev/qv-no-such-port", 9600, std::make_shared<ReceivedText>());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "Unable to open /dev/qv-no-such-port: The serial port does not exist.");
}

TEST(SerialPortList, ExtraPathsFollowTheHardwarePortsWhenTheyExist) {
    PtyBoard board;
    ASSERT_TRUE(board.ok());
    test::TempFolder empty_class;
    // The empty class folder stands in for sysfs, so the machine's own serial ports cannot add to
    // the list. Of the two extra paths only the pty exists, which leaves one entry.
    platform::SerialPortQuery query{empty_class.path(), "/dev", {board.port_path(), "/dev/qv-gone"}};
    const auto ports = platform::list_serial_ports(query);
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].name, board.port_path());
    EXPECT_EQ(ports[0].kind, platform::SerialPortKind::Other);
}

// Builds a small sysfs tree in which the port's `device` link leads to a folder two levels below
// the one with the USB identity files, so the lookup has to climb from the link's target. The ids
// are hexadecimal text, and the trailing newline of each file must not reach the result.
TEST(SerialPortList, ReadsUsbIdentityFromSysfs) {
    test::TempFolder root;
    const auto usb = root.path() / "devices" / "usb1" / "1-1";
    const auto iface = usb / "1-1:1.0" / "ttyUSB0";
    std::filesystem::create_directories(iface);
    test::write_file(usb / "idVendor", "0403\n");
    test::write_file(usb / "idProduct", "6001\n");
    test::write_file(usb / "product", "FT232R USB UART\n");
    test::write_file(usb / "manufacturer", "FTDI\n");
    std::filesystem::create_directories(root.path() / "class" / "ttyUSB0");
    std::filesystem::create_directory_symlink(iface, root.path() / "class" / "ttyUSB0" / "device");
    std::filesystem::create_directories(root.path() / "class" / "tty0");  // a console: no device
    const auto ports = platform::list_serial_ports({root.path() / "class", "/dev", {}});
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].name, "/dev/ttyUSB0");
    EXPECT_EQ(ports[0].kind, platform::SerialPortKind::Usb);
    EXPECT_EQ(ports[0].vendor_id, 0x0403);
    EXPECT_EQ(ports[0].product_id, 0x6001);
    EXPECT_EQ(ports[0].product.value_or(""), "FT232R USB UART");
    EXPECT_EQ(ports[0].manufacturer.value_or(""), "FTDI");
}

TEST(SerialReader, ReceivesWritesAndKeepsTheWindowBoundedOnABurst) {
    PtyBoard board;
    ASSERT_TRUE(board.ok());
    auto received = std::make_shared<ReceivedText>();
    auto connection = SerialConnection::open(board.port_path(), 115200, received);
    ASSERT_TRUE(connection.ok());

    ASSERT_TRUE(connection->queue(TxBlock{"hello\r\n", TxOrigin::CommandLine, std::nullopt, {}}));
    EXPECT_EQ(board.read_available(), "hello\r\n");

    // 70,000 bytes of two-byte characters after one odd byte: the window keeps at most 64 KiB
    // and starts on a character (reads that cut a character show U+FFFD there).
    std::string burst = "x";
    while (burst.size() < 70000) burst += "\xC3\xA9";
    // The loop adds two bytes at a time to a single one, so the burst is 70,001 bytes long, more
    // than the window can hold.
    board.print(burst);
    Collected got;
    ASSERT_TRUE(wait_until([&] {
        drain(*connection, got);
        return got.bytes.size() >= burst.size();
    }));
    // The events carry the whole burst; only the shared window is trimmed.
    EXPECT_EQ(got.bytes, burst);
    const std::string window = received->text();
    EXPECT_LE(window.size(), kReceivedTextCapacity);
    // Starting on a character can cost up to three more bytes, the most continuation bytes a UTF-8
    // character has.
    EXPECT_GE(window.size(), kReceivedTextCapacity - 3);
    // Continuation bytes have the top bits 10. A window starting with 0xC3 gives 0xC0 and passes;
    // one starting with 0xA9 gives 0x80 and fails.
    EXPECT_NE(static_cast<unsigned char>(window[0]) & 0xC0, 0x80);
    EXPECT_TRUE(base::is_valid_utf8(window));
}

TEST(SerialReader, ACharacterSplitAcrossTwoReadsShowsOnceOnTheScreenAndInTheSearchedText) {
    PtyBoard board;
    ASSERT_TRUE(board.ok());
    auto received = std::make_shared<ReceivedText>();
    auto connection = SerialConnection::open(board.port_path(), 115200, received);
    ASSERT_TRUE(connection.ok());
    // The euro sign is E2 82 AC. Its first two bytes go out alone, and the pause lets the reader
    // take them before the last one arrives.
    board.print("\xE2\x82");
    board.pause_between_reads();
    board.print("\xAC\n");

    TerminalScreen screen;
    int blocks = 0;
    std::string all;
    ASSERT_TRUE(wait_until([&] {
        // Each block is fed to the screen as it came, because joining them first would hide the
        // split.
        while (auto e = connection->events().try_recv()) {
            if (auto* r = std::get_if<reader_event::Received>(&*e)) {
                ++blocks;
                all += r->bytes;
                terminal_feed_bytes(screen, r->bytes, 1);
            }
        }
        return all.size() >= 4;
    }));
    // Proves that the character really was split: two bytes in each block, four in all. Had a
    // single read taken everything, the checks below would show nothing about joining.
    ASSERT_EQ(blocks, 2);
    ASSERT_EQ(screen.lines.size(), 1u);
    EXPECT_EQ(screen.lines[0].text, "\xE2\x82\xAC");
    // The window an expect step searches holds it whole too.
    EXPECT_EQ(received->text(), "\xE2\x82\xAC\n");
}

TEST(SerialReader, APulledCableIsReportedOnceWithoutSpinningAndTheConnectionStillCloses) {
    PtyBoard board;
    ASSERT_TRUE(board.ok());
    auto connection = SerialConnection::open(board.port_path(), 115200, std::make_shared<ReceivedText>());
    ASSERT_TRUE(connection.ok());
    // Closing the master side hangs up the pty, which is how the pulled cable is imitated.
    board.close_master();
    Collected got;
    ASSERT_TRUE(wait_until([&] {
        drain(*connection, got);
        return got.lost > 0;
    }));
    // A thread spinning through the 400 ms sleep would use close to 400 ms of CPU time, well over
    // the 150 allowed; a waiting one uses next to none.
    const double cpu_before = process_cpu_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const double cpu_used = process_cpu_ms() - cpu_before;
    EXPECT_LT(cpu_used, 150.0) << "the reader spins on a hung-up port";
    // Takes in whatever was reported during the sleep, so a repeated loss would raise the count
    // above one.
    drain(*connection, got);
    EXPECT_EQ(got.lost, 1);

    // Writing to the hung-up port fails and says so instead of vanishing.
    ASSERT_TRUE(connection->queue(TxBlock{"status\r\n", TxOrigin::CommandLine, std::nullopt, {}}));
    // The block was accepted into the queue although the port is gone; the failure comes later, as
    // an event.
    ASSERT_TRUE(wait_until([&] {
        drain(*connection, got);
        return !got.write_failures.empty();
    }));
    // The total is the size of the whole block: "status" and the two line-end bytes make 8.
    EXPECT_EQ(got.write_failures[0].report.total, 8u);
    EXPECT_FALSE(got.write_failures[0].report.complete());

    // Closing must not hang on the dead port, and afterwards the connection takes no more blocks.
    const auto start = std::chrono::steady_clock::now();
    connection->close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(connection->queue(TxBlock{"x", TxOrigin::CommandLine, std::nullopt, {}}));
}
