// Drives the simulated D2XX library through dlopen and dlsym, the way the product binds the
// real driver: by file name from the library search path, functions looked up by name.

#include <dlfcn.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/scenario.h"
#include "core/sim_bsdl.h"
#include "ftd2xx/d2xx_types.h"
#include "support/test_files.h"

using namespace qv::sim;
using namespace qv::sim::d2xx;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Table of driver entry points, filled by load and read by the tests through driver(). The
// pointers start null, so a name that does not resolve shows up as null rather than as a stale
// address. Nothing here closes lib again, which keeps the pointers callable until the process
// ends.
struct D2xx {
    void* lib = nullptr;
    PFN_FT_CreateDeviceInfoList create_list = nullptr;
    PFN_FT_GetDeviceInfoList get_list = nullptr;
    PFN_FT_Open open = nullptr;
    PFN_FT_Close close = nullptr;
    PFN_FT_GetDeviceInfo get_info = nullptr;
    PFN_FT_ResetDevice reset = nullptr;
    PFN_FT_SetUSBParameters usb_parameters = nullptr;
    PFN_FT_SetChars set_chars = nullptr;
    PFN_FT_SetTimeouts set_timeouts = nullptr;
    PFN_FT_SetLatencyTimer set_latency = nullptr;
    PFN_FT_SetBitMode set_bit_mode = nullptr;
    PFN_FT_Purge purge = nullptr;
    PFN_FT_GetQueueStatus queue_status = nullptr;
    PFN_FT_Read read = nullptr;
    PFN_FT_Write write = nullptr;

    // Takes the function type from the field passed in and casts the plain address from dlsym to
    // it. Field and name are matched only by the caller, so a mismatched pair still compiles. A
    // missing symbol leaves the field null, and load tests for that once at the end.
    template <typename F>
    void bind(F& fn, const char* name) {
        fn = reinterpret_cast<F>(dlsym(lib, name));
    }

    bool load(const char* file) {
        // A bare file name makes dlopen walk the library search path. RTLD_NOW resolves the
        // library's own undefined symbols here, so a bad build fails at load time and not in the
        // middle of a test. RTLD_LOCAL keeps its FT_ names out of the lookup scope of libraries
        // loaded later.
        lib = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!lib) return false;
        bind(create_list, "FT_CreateDeviceInfoList");
        bind(get_list, "FT_GetDeviceInfoList");
        bind(open, "FT_Open");
        bind(close, "FT_Close");
        bind(get_info, "FT_GetDeviceInfo");
        bind(reset, "FT_ResetDevice");
        bind(usb_parameters, "FT_SetUSBParameters");
        bind(set_chars, "FT_SetChars");
        bind(set_timeouts, "FT_SetTimeouts");
        bind(set_latency, "FT_SetLatencyTimer");
        bind(set_bit_mode, "FT_SetBitMode");
        bind(purge, "FT_Purge");
        bind(queue_status, "FT_GetQueueStatus");
        bind(read, "FT_Read");
        bind(write, "FT_Write");
        // True only when every pointer resolved. When one is missing the result is false although
        // lib stays set.
        return create_list && get_list && open && close && get_info && reset && usb_parameters && set_chars &&
               set_timeouts && set_latency && set_bit_mode && purge && queue_status && read && write;
    }
};

D2xx& driver() {
    // Both statics are initialised on the first call, d before loaded, so the library is loaded
    // once per process and shared by the tests. The expectation below them runs on each call, so a
    // failed load is reported in each test that asks for the driver.
    static D2xx d;
    static bool loaded = d.load("libftd2xx.so");
    EXPECT_TRUE(loaded) << "libftd2xx.so did not load; run through ctest, which puts " QV_SIM_D2XX_DIR
                           " on LD_LIBRARY_PATH: "
                        << dlerror();
    return d;
}

std::filesystem::path temp_dir() {
    // One folder for the whole process, created on first use. Tests share it, so the names they
    // put in it have to differ unless overwriting is wanted.
    static const qv::test::TempFolder dir;
    return dir.path();
}

// Changes this process's own environment, which the library loaded into it sees as well. Call it
// before create_list: the list and the open follow the scenario named at that moment.
void use_scenario(const std::filesystem::path& path) { setenv("QV_SIM_SCENARIO", path.c_str(), 1); }

// A one-TAP Cyclone V-like chain on one FT2232H channel, with the given fault knobs.
std::filesystem::path write_scenario(const std::string& name, const std::string& faults,
                                     const std::string& extra = "") {
    // faults goes between the braces of the faults object, so it has no trailing comma. extra goes
    // in front of another member, so it is either empty or ends in a comma, as in
    // "d2xx_list_status":4, further down. The file is named after name, and a second call with the
    // same name overwrites it. The temporary stream closes at the end of its statement, so the
    // file is complete before the path is returned.
    auto path = temp_dir() / (name + ".json");
    std::ofstream(path) << R"({"time_scale":0.001,)" << extra << R"("chains":{"c":{"devices":[{"name":"fpga",
        "ir_length":10,"idcode":"0x02D120DD","instructions":{"IDCODE":"0000000110"}}]}},
        "ftdi":[{"description":"Dual RS232-HS A","serial":"FT1A","chain":"c","faults":{)"
                        << faults << "}}]}";
    return path;
}

Bytes d2xx_idcode_scan_command() {
    // Builds 12 leading bytes, 32 bytes of fill and 7 closing bytes, 51 in all, which is the count
    // the tests expect to be accepted. The length after 0x39 is stored as count minus one, low
    // byte first, as in capture: 0x1F, 0x00 stands for 32 bytes. Changing the fill size means
    // changing that length and the callers' 32-byte reads too. The fill is all ones, so bits
    // behind the last IDCODE read back as 0xFF.
    Bytes cmd = {0x4B, 0x04, 0xFF, 0x4B, 0x00, 0x00, 0x4B, 0x02, 0x01, 0x39, 0x1F, 0x00};
    cmd.insert(cmd.end(), 32, 0xFF);
    cmd.insert(cmd.end(), {0x4B, 0x01, 0x03, 0x4B, 0x00, 0x00, 0x87});
    return cmd;
}

// Makes one write call and does not retry. FT_OK can come with fewer bytes accepted than given, so
// callers that care compare written with the size they sent. The bytes are taken by value to give
// the driver a writable buffer and to let callers pass a braced list.
FT_STATUS write_all(FT_HANDLE h, Bytes bytes, DWORD* written) {
    return driver().write(h, bytes.data(), static_cast<DWORD>(bytes.size()), written);
}

Bytes read_n(FT_HANDLE h, std::size_t n, FT_STATUS* status = nullptr) {
    // The buffer is sized for the full request and then cut to what arrived, so the size of the
    // result is the number of bytes received. A short answer is no error here: the status can
    // still be FT_OK, and callers have to check the size. If the driver reports no count, got
    // stays 0 and the result is empty.
    Bytes out(n, 0);
    DWORD got = 0;
    FT_STATUS st = driver().read(h, out.data(), static_cast<DWORD>(n), &got);
    if (status) *status = st;
    out.resize(got);
    return out;
}

// The link set-up: transfer parameters, MPSSE mode, synchronisation, pins, clock.
std::string configure(FT_HANDLE h, std::uint16_t divisor) {
    // Returns an empty string on success and otherwise a text for the step that failed. FaultKnobs
    // compares these texts exactly, so rewording one breaks its cases. The first five calls go
    // unchecked, which is what lets the latency_fails_alone case still succeed.
    D2xx& d = driver();
    d.reset(h);
    d.usb_parameters(h, 65536, 65536);
    d.set_chars(h, 0, 0, 0, 0);
    d.set_timeouts(h, 5000, 5000);
    d.set_latency(h, 2);
    // Mask 3 clears both directions before the mode changes. The later purge with mask 1 clears
    // only the receive side, so that stale bytes cannot be taken for the synchronisation answer.
    if (d.purge(h, 3) != FT_OK) return "purge";
    if (d.set_bit_mode(h, 0x00, 0x02) != FT_OK) return "bit mode";
    // This wait is in the test's own thread, so it takes real milliseconds whatever the scenario's
    // time scale.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (d.purge(h, 1) != FT_OK) return "purge rx";
    DWORD written = 0;
    // The answer has to be exactly 0xFA followed by 0xAA, the byte just sent. Both length and
    // content count: a lone 250 gives "sync answer of 1 bytes", while 0, 250 has the right length
    // but still fails, with "2 bytes" in the text.
    if (write_all(h, {0xAA, 0x87}, &written) != FT_OK || written != 2) return "sync write";
    Bytes sync = read_n(h, 2);
    if (sync != Bytes{0xFA, 0xAA}) return "sync answer of " + std::to_string(sync.size()) + " bytes";
    if (write_all(h, {0x8A, 0x97, 0x8D, 0x80, 0x08, 0x0B}, &written) != FT_OK || written != 6) return "init";
    // The clock is 60 MHz / (2 * (divisor + 1)): 4 gives 6 MHz and 29 gives 1 MHz. Only the low
    // byte of the divisor is sent and the high byte is fixed at zero, so values have to stay
    // within 255.
    if (write_all(h, {0x86, static_cast<std::uint8_t>(divisor), 0x00}, &written) != FT_OK) return "tck";
    return "";
}

FT_HANDLE open_first() {
    // Builds the device list first and then opens index 0 of it. The expectations do not stop the
    // test, so after a failed open the handle returned may be null; callers go on to assert on
    // configure.
    DWORD count = 0;
    EXPECT_EQ(driver().create_list(&count), FT_OK);
    FT_HANDLE h = nullptr;
    EXPECT_EQ(driver().open(0, &h), FT_OK);
    return h;
}

// Table B of the FTDI scan worker for `scans` captures of a `length`-bit data register,
// all zero fill; returns each scan's bits rebuilt from the read-back.
std::vector<std::vector<int>> capture(FT_HANDLE h, std::size_t length, int scans) {
    // The last bit is kept apart because it is clocked together with the step that leaves the
    // shift state. The other length - 1 bits split into n whole bytes and s spare bits. For 1486
    // bits that is 185 bytes, 5 spare bits and the last bit. length has to be at least 1, or the
    // unsigned subtraction wraps.
    const std::size_t n = (length - 1) / 8;
    const std::size_t s = (length - 1) % 8;
    Bytes cmd;
    for (int i = 0; i < scans; ++i) {
        cmd.insert(cmd.end(), {0x4B, 0x02, 0x01});
        // Lengths are sent as count minus one, so zero bytes cannot be expressed: with n at 0 the
        // field would wrap to 0xFFFF. The whole command is left out instead, and likewise for the
        // spare bits when s is 0.
        if (n > 0) {
            cmd.insert(cmd.end(), {0x39, static_cast<std::uint8_t>((n - 1) & 0xFF), static_cast<std::uint8_t>((n - 1) >> 8)});
            cmd.insert(cmd.end(), n, 0x00);
        }
        if (s > 0) cmd.insert(cmd.end(), {0x3B, static_cast<std::uint8_t>(s - 1), 0x00});
        cmd.insert(cmd.end(), {0x6B, 0x00, 0x01, 0x4B, 0x01, 0x01});
    }
    cmd.push_back(0x87);
    DWORD written = 0;
    EXPECT_EQ(write_all(h, cmd, &written), FT_OK);
    // Each scan answers with n bytes, one more for the spare bits if there are any, and one for
    // the last bit. For 1486 bits that is 185 + 1 + 1 = 187 bytes, so 12 scans read back 2244.
    const std::size_t per_scan = n + (s > 0 ? 1 : 0) + 1;
    Bytes back = read_n(h, per_scan * static_cast<std::size_t>(scans));
    EXPECT_EQ(back.size(), per_scan * static_cast<std::size_t>(scans));
    std::vector<std::vector<int>> out;
    // The size test is part of the loop condition so that a short read yields no scans at all
    // instead of indexing past the end of back. The caller notices by the number of scans.
    for (int i = 0; i < scans && back.size() == per_scan * static_cast<std::size_t>(scans); ++i) {
        const std::uint8_t* c = back.data() + per_scan * static_cast<std::size_t>(i);
        std::vector<int> bits;
        // Whole bytes arrive least significant bit first, so bit b of the register is bit b % 8 of
        // byte b / 8.
        for (std::size_t b = 0; b < n * 8; ++b) bits.push_back((c[b / 8] >> (b % 8)) & 1);
        // Spare bits are shifted in from the top of their byte and so end up in its highest
        // places. With s = 5 they lie in bits 3 to 7, and the earliest one is bit 3.
        for (std::size_t b = 0; b < s; ++b) bits.push_back((c[n] >> (8 - s + b)) & 1);
        bits.push_back(c[per_scan - 1] >> 7);
        out.push_back(std::move(bits));
    }
    return out;
}

class D2xxThroughDlopen : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test calls through null
    // pointers when the library was not found.
    void SetUp() override { ASSERT_NE(driver().lib, nullptr); }
};

}  // namespace

// Walks one open handle through the full sequence: list, open, link set-up, IDCODE scan,
// instruction load, captures, close. The order matters, as each step relies on the chain state
// left by the one before.
TEST_F(D2xxThroughDlopen, De1SocChainGivesIdcodesAndSamples) {
    D2xx& d = driver();
    ASSERT_NE(d.lib, nullptr);
    use_scenario(std::string(QV_SIM_SCENARIOS_DIR) + "/de1_soc.json");
    DWORD count = 0;
    ASSERT_EQ(d.create_list(&count), FT_OK);
    // This has to hold before get_list is called: node has room for one entry, and get_list fills
    // as many as count says.
    ASSERT_EQ(count, 1u);
    FT_DEVICE_LIST_INFO_NODE node{};
    ASSERT_EQ(d.get_list(&node, &count), FT_OK);
    EXPECT_EQ(node.Type, FT_DEVICE_2232H);
    EXPECT_EQ(node.ID, 0x04036010u);
    EXPECT_STREQ(node.SerialNumber, "FT8ZQ1A");
    EXPECT_STREQ(node.Description, "Dual RS232-HS A");

    FT_HANDLE h = nullptr;
    ASSERT_EQ(d.open(0, &h), FT_OK);
    FT_DEVICE type = 0;
    DWORD id = 0;
    char serial[16] = {};
    char description[64] = {};
    ASSERT_EQ(d.get_info(h, &type, &id, serial, description, nullptr), FT_OK);
    EXPECT_STREQ(serial, "FT8ZQ1A");
    ASSERT_EQ(configure(h, 4), "");  // 6 MHz

    DWORD written = 0;
    ASSERT_EQ(write_all(h, d2xx_idcode_scan_command(), &written), FT_OK);
    ASSERT_EQ(written, 51u);
    // IDCODEs come out least significant byte first, so 0x02D120DD reads as DD 20 D1 02 and
    // 0x4BA00477 as 77 04 A0 4B. The 24 bytes after these two are the ones that were shifted in.
    Bytes ids = read_n(h, 32);
    ASSERT_EQ(ids.size(), 32u);
    // The FPGA sits next to TDO, so its IDCODE leaves first; the HPS debug port follows.
    EXPECT_EQ((Bytes{ids.begin(), ids.begin() + 8}), (Bytes{0xDD, 0x20, 0xD1, 0x02, 0x77, 0x04, 0xA0, 0x4B}));
    for (std::size_t i = 8; i < 32; ++i) EXPECT_EQ(ids[i], 0xFF);
    // Starts at a value other than 0, so that the 0 expected below must have come from the driver.
    DWORD queued = 99;
    ASSERT_EQ(d.queue_status(h, &queued), FT_OK);
    EXPECT_EQ(queued, 0u);

    // SAMPLE into the FPGA, BYPASS into the HPS: 14 IR bits, the FPGA's first.
    const std::uint32_t ir = 0x005 | (0xF << 10);
    ASSERT_EQ(write_all(h,
                        {0x4B, 0x04, 0xFF, 0x4B, 0x00, 0x00, 0x4B, 0x03, 0x03, 0x19, 0x00, 0x00,
                         static_cast<std::uint8_t>(ir & 0xFF), 0x1B, 0x04,
                         static_cast<std::uint8_t>((ir >> 8) & 0x1F), 0x4B, 0x00, 0x81, 0x4B, 0x01, 0x01},
                        &written),
              FT_OK);

    auto bsdl_path = std::string(QV_TEST_FIXTURES) + "/bsdl/5CSEMA5F31C6.bsd";
    std::ifstream in(bsdl_path);
    std::stringstream text;
    text << in.rdbuf();
    auto bsdl = read_bsdl_summary(text.str());
    ASSERT_TRUE(bsdl) << bsdl.error();
    // The cell numbers are used directly as indexes into a captured scan. That works because the
    // FPGA's 1485 bits arrive first, which leaves index 1485 for the HPS.
    const int clock = level_cells_of_port(*bsdl, "IOAF14")[0];
    const int sw0 = level_cells_of_port(*bsdl, "IOAB12")[0];
    const int key0 = level_cells_of_port(*bsdl, "IOAA14")[0];
    const int ledr0 = level_cells_of_port(*bsdl, "IOV16")[1];

    // One write and one read per batch of 12 captures, 1485 FPGA bits plus the HPS bypass bit.
    auto scans = capture(h, 1486, 12);
    // The simulated signals carry on across the two calls, so k counts captures through both. The
    // key changes at k = 16, the fifth capture of the second batch.
    auto more = capture(h, 1486, 12);
    scans.insert(scans.end(), more.begin(), more.end());
    ASSERT_EQ(scans.size(), 24u);
    for (int k = 0; k < 24; ++k) {
        SCOPED_TRACE(k);
        const auto& bits = scans[static_cast<std::size_t>(k)];
        EXPECT_EQ(bits[static_cast<std::size_t>(clock)], k % 2);
        EXPECT_EQ(bits[static_cast<std::size_t>(sw0)], 1);
        EXPECT_EQ(bits[static_cast<std::size_t>(key0)], k >= 16 ? 1 : 0);
        EXPECT_EQ(bits[static_cast<std::size_t>(ledr0)], k & 1);
        EXPECT_EQ(bits[1485], 0);  // the HPS bypass bit
    }
    EXPECT_EQ(d.close(h), FT_OK);
    // The first close ends the handle, so using it again has to be reported and not accepted.
    EXPECT_EQ(d.close(h), FT_INVALID_HANDLE);
}

TEST_F(D2xxThroughDlopen, ReadsComeBackShortAfterTheTimeout) {
    use_scenario(write_scenario("timeouts", ""));
    FT_HANDLE h = open_first();
    ASSERT_EQ(configure(h, 29), "");
    // Comes after configure, which sets its own timeouts of 5000 and would overwrite these.
    driver().set_timeouts(h, 60000, 60000);
    DWORD written = 0;
    ASSERT_EQ(write_all(h, {0x81, 0x87}, &written), FT_OK);  // one byte of answer
    const auto start = std::chrono::steady_clock::now();
    FT_STATUS st = FT_OTHER_ERROR;
    // Asks for four bytes where one will come, so the read can only end by timing out. It still
    // has to return FT_OK with the one byte; st starts as an error so that a status left unset
    // would fail the test.
    Bytes got = read_n(h, 4, &st);
    EXPECT_EQ(st, FT_OK);
    EXPECT_EQ(got.size(), 1u);
    // A minute at the scenario's time scale of 0.001 is 60 ms, not a minute; the bound leaves a
    // loaded machine ample room either way.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    driver().close(h);
}

TEST_F(D2xxThroughDlopen, FaultKnobs) {
    D2xx& d = driver();
    struct Case {
        const char* name;
        std::string faults;
        std::string extra;
        std::function<void(FT_HANDLE)> check;  // null: the open itself is checked
    };
    // Each case writes its own scenario, and its name serves as file name and as trace label. Most
    // checks run configure and compare its text, which shows at which step the fault took effect.
    // The second purge, for example, has to fail with "purge rx" and not with "purge".
    const Case cases[] = {
        {"sync_one_byte", R"("sync_reply":[250])", "",
         [](FT_HANDLE h) { EXPECT_EQ(configure(h, 4), "sync answer of 1 bytes"); }},
        {"sync_wrong", R"("sync_reply":[0,250])", "",
         [](FT_HANDLE h) { EXPECT_EQ(configure(h, 4), "sync answer of 2 bytes"); }},
        {"sync_missing", R"("sync_reply":[])", "",
         [](FT_HANDLE h) { EXPECT_EQ(configure(h, 4), "sync answer of 0 bytes"); }},
        {"purge_fails", R"("status":{"FT_Purge":4})", "", [](FT_HANDLE h) { EXPECT_EQ(configure(h, 4), "purge"); }},
        {"second_purge_fails", R"("status":{"FT_Purge":{"status":4,"from_call":2,"calls":1}})", "",
         [](FT_HANDLE h) { EXPECT_EQ(configure(h, 4), "purge rx"); }},
        {"bit_mode_fails", R"("status":{"FT_SetBitMode":17})", "",
         [](FT_HANDLE h) { EXPECT_EQ(configure(h, 4), "bit mode"); }},
        {"latency_fails_alone", R"("status":{"FT_SetLatencyTimer":4})", "",
         [](FT_HANDLE h) { EXPECT_EQ(configure(h, 4), ""); }},
        {"hot_swap", R"("opens_as":{"serial":"FT9ZZZA","description":"Dual RS232-HS A"})", "",
         [](FT_HANDLE h) {
             // The list was built with serial FT1A in the scenario, yet the open handle has to
             // report the swapped one.
             char serial[16] = {};
             EXPECT_EQ(driver().get_info(h, nullptr, nullptr, serial, nullptr, nullptr), FT_OK);
             EXPECT_STREQ(serial, "FT9ZZZA");
         }},
        {"stray_bytes", R"("stray_after_writes":2,"stray_bytes":[85,170])", "",
         [](FT_HANDLE h) {
             ASSERT_EQ(configure(h, 4), "");  // the second write is the init sequence
             // Nothing reads after the init write, so the two stray bytes are still waiting in the
             // queue when configure returns.
             DWORD queued = 0;
             driver().queue_status(h, &queued);
             EXPECT_EQ(queued, 2u);
         }},
        {"write_stall", R"("write_accepts_max":2)", "",
         [](FT_HANDLE h) {
             // Six bytes are offered and two accepted, with FT_OK all the same. The count is the
             // only sign that the rest was not taken.
             DWORD written = 0;
             EXPECT_EQ(write_all(h, {0x8A, 0x97, 0x8D, 0x80, 0x08, 0x0B}, &written), FT_OK);
             EXPECT_EQ(written, 2u);
         }},
        {"unplug", R"("unplug_after_reads":2)", "",
         [](FT_HANDLE h) {
             // The device folder has to exist before the second read, which triggers the
             // unplugging, or its absence afterwards would prove nothing.
             const auto sysfs = temp_dir() / "sysfs";
             std::filesystem::create_directories(sysfs / "1-1");
             setenv("QV_SIM_SYSFS_ROOT", sysfs.c_str(), 1);
             ASSERT_EQ(configure(h, 4), "");  // the sync answer is the first read
             DWORD written = 0;
             EXPECT_EQ(write_all(h, d2xx_idcode_scan_command(), &written), FT_OK);
             // The read that reaches the limit still delivers all its data. The loss shows from
             // the next write on.
             EXPECT_EQ(read_n(h, 32).size(), 32u);
             EXPECT_EQ(write_all(h, d2xx_idcode_scan_command(), &written), FT_IO_ERROR);
             EXPECT_FALSE(std::filesystem::exists(sysfs / "1-1"));  // gone from the USB tree too
             // Cleared so that later cases do not work on this folder.
             unsetenv("QV_SIM_SYSFS_ROOT");
             DWORD count = 9;
             EXPECT_EQ(driver().create_list(&count), FT_OK);
             EXPECT_EQ(count, 0u);
         }},
        {"corrupt_reads", R"("corrupt_reads_after":1,"corrupt_read_xor":1)", "",
         [](FT_HANDLE h) {
             // The knob spares one read, and the synchronisation answer uses it up, so configure
             // succeeds. The next read is altered by XOR with 1, which turns the first IDCODE byte
             // 0xDD into 0xDC.
             ASSERT_EQ(configure(h, 4), "");
             DWORD written = 0;
             write_all(h, d2xx_idcode_scan_command(), &written);
             EXPECT_EQ(read_n(h, 32).front(), 0xDC);
         }},
        {"open_fails", R"("status":{"FT_Open":3})", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_scenario(write_scenario(c.name, c.faults, c.extra));
        DWORD count = 0;
        ASSERT_EQ(d.create_list(&count), FT_OK);
        FT_HANDLE h = nullptr;
        if (!c.check) {
            EXPECT_EQ(d.open(0, &h), FT_DEVICE_NOT_OPENED);
            // A failed open leaves no handle to check or close.
            continue;
        }
        ASSERT_EQ(d.open(0, &h), FT_OK);
        // A fatal assertion inside a check returns only from that lambda, so the close below still
        // runs. It is expected to succeed even after the unplug case.
        c.check(h);
        EXPECT_EQ(d.close(h), FT_OK);
    }

    // Kept out of the table because the loop asserts that listing succeeds, while here the listing
    // itself has to fail.
    use_scenario(write_scenario("list_fails", "", R"("d2xx_list_status":4,)"));
    DWORD count = 0;
    EXPECT_EQ(d.create_list(&count), FT_IO_ERROR);
}

TEST_F(D2xxThroughDlopen, ShippedChainsReadAsTheirNamesSay) {
    struct Case {
        const char* scenario;
        // The first eight of the 32 bytes read: the IDCODE and what follows it, in the order they
        // leave the chain.
        Bytes first_eight;
    };
    const Case cases[] = {
        {"ft2232h_single_tap.json", {0xDD, 0x20, 0xD1, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}},
        // The BYPASS-only TAP adds one 0 bit after the IDCODE, shifting the ones by one place.
        {"bypass_only_tap.json", {0xDD, 0x20, 0xD1, 0x02, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"broken_chain.json", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        use_scenario(std::string(QV_SIM_SCENARIOS_DIR) + "/" + c.scenario);
        FT_HANDLE h = open_first();
        // Synchronisation is answered by the adapter and not by the chain, so it succeeds for the
        // broken chain too. Only the scan data shows the fault, as zeros where ones were shifted
        // in.
        ASSERT_EQ(configure(h, 4), "");
        DWORD written = 0;
        write_all(h, d2xx_idcode_scan_command(), &written);
        Bytes ids = read_n(h, 32);
        ASSERT_EQ(ids.size(), 32u);
        EXPECT_EQ(Bytes(ids.begin(), ids.begin() + 8), c.first_eight);
        driver().close(h);
    }
}

// One process runs many tests, each with its own scenario and log: every list and open follows
// what the variables name at that moment, including a log that was removed and a scenario file
// rewritten in place.
TEST_F(D2xxThroughDlopen, EachOpenFollowsTheCurrentScenarioAndLog) {
    D2xx& d = driver();
    const auto dir = temp_dir() / "runs";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto line_count = [](const std::filesystem::path& p) {
        // A file that does not exist gives 0 lines, so the greater-than-zero checks below also
        // prove that the log was created.
        std::ifstream in(p);
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    };
    auto open_and_close = [&] {
        DWORD count = 0;
        ASSERT_EQ(d.create_list(&count), FT_OK);
        ASSERT_EQ(count, 1u);
        FT_HANDLE h = nullptr;
        ASSERT_EQ(d.open(0, &h), FT_OK);
        EXPECT_EQ(d.close(h), FT_OK);
    };
    auto listed_serial = [&] {
        // Uses expectations because fatal assertions need a function returning void, and this
        // lambda returns the serial. If listing fails the zeroed node gives an empty string.
        DWORD count = 0;
        EXPECT_EQ(d.create_list(&count), FT_OK);
        FT_DEVICE_LIST_INFO_NODE node{};
        EXPECT_EQ(d.get_list(&node, &count), FT_OK);
        return std::string(node.SerialNumber);
    };

    use_scenario(write_scenario("runs", ""));
    setenv("QV_SIM_LOG", (dir / "first.jsonl").c_str(), 1);
    open_and_close();
    const int first_lines = line_count(dir / "first.jsonl");
    EXPECT_GT(first_lines, 0);

    setenv("QV_SIM_LOG", (dir / "second.jsonl").c_str(), 1);
    open_and_close();
    EXPECT_GT(line_count(dir / "second.jsonl"), 0);
    EXPECT_EQ(line_count(dir / "first.jsonl"), first_lines) << "the earlier run's log grew";

    // A library that kept the old file open would go on writing to the deleted file, and nothing
    // would appear under this name.
    std::filesystem::remove(dir / "second.jsonl");
    open_and_close();
    EXPECT_GT(line_count(dir / "second.jsonl"), 0) << "the log was not made again under its name";

    // The same path with new content, written at once: no timestamp tells the two apart.
    const auto scenario = dir / "same-path.json";
    // copy_file throws if the target exists; the folder was emptied at the start of the test, so
    // it does not.
    std::filesystem::copy_file(write_scenario("runs", ""), scenario);
    use_scenario(scenario);
    EXPECT_EQ(listed_serial(), "FT1A");
    std::string text;
    {
        // The inner scope closes the input before the same file is truncated and rewritten.
        std::ifstream in(scenario);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The new serial has the same length as the old one, so the file size does not give the change
    // away either.
    text.replace(text.find("FT1A"), 4, "FT2B");
    std::ofstream(scenario, std::ios::trunc) << text;
    EXPECT_EQ(listed_serial(), "FT2B");
    // Later tests in this process would otherwise go on writing to this log.
    unsetenv("QV_SIM_LOG");
}

TEST(D2xxIncompleteDriver, LacksOneFunction) {
    // The path contains a slash, so dlopen takes exactly this file and does not search the library
    // path.
    void* lib = dlopen(QV_SIM_D2XX_INCOMPLETE_DIR "/libftd2xx.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    EXPECT_EQ(dlsym(lib, "FT_GetDeviceInfoList"), nullptr);
    // Shows that lookups in this library do work, so the null above means that one function is
    // absent.
    EXPECT_NE(dlsym(lib, "FT_CreateDeviceInfoList"), nullptr);
    dlclose(lib);
}
