// Reading the HPS debug port over a scripted line link: the lines a read sends, WAIT repeated up
// to 65 scans per phase, the refusals and their texts.
#include "board/hps/debug_port_access.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace qv::board::hps;

// Answers each request with the next scripted reply (prefix included) and records the requests.
class ScriptedLink : public DapLink {
public:
    // Used from the front, one reply per request. When the queue runs dry the exchange fails with
    // its own text, so a read that sends more than was scripted ends in an error.
    std::deque<std::string> replies;
    std::vector<std::string> sent;

    // The request is recorded before any reply is looked at, so failed exchanges count in sent
    // too. A reply with the expected prefix is returned without it; any other reply becomes an
    // error that quotes the whole line.
    qv::Result<std::string, std::string> exchange(std::string_view request, std::string_view prefix) override {
        sent.emplace_back(request);
        if (replies.empty()) return qv::err(std::string("no reply scripted"));
        std::string reply = std::move(replies.front());
        replies.pop_front();
        if (reply.rfind(prefix, 0) != 0) return qv::err("The Quartus relay stopped: " + reply);
        return reply.substr(prefix.size());
    }
};

// Builds a 35-bit scan result: data in bits 3 to 34, the acknowledge in bits 0 to 2, printed as
// nine hex digits. Data 0xABCD with OK gives 0x55E68 | 2, so 000055E6A. The data is widened to 64
// bits first, as a 32-bit shift would lose its top three bits.
std::string dr35(std::uint32_t data, unsigned ack) {
    char text[16];
    std::snprintf(text, sizeof text, "%09llX", (static_cast<unsigned long long>(data) << 3) | ack);
    return std::string("QM_DAP_DR=") + text;
}

constexpr unsigned kOk = 2, kWait = 1;

// A port that answers without WAIT: CTRL/STAT, then SELECT.
void script_plain_read(ScriptedLink& link, std::uint32_t ctrl_stat, std::uint32_t select, std::uint32_t last_idcode) {
    // Reads lag by one scan: the reply to a request carries whatever was read before, and the
    // value asked for comes with the following scan. That is why the CTRL/STAT value appears
    // twice, the second time under the request for SELECT.
    link.replies = {"QM_DAP_IR=OK", "QM_DAP_DR=4BA00477", "QM_DAP_IR=OK", dr35(0, kOk), dr35(ctrl_stat, kOk),
                    dr35(ctrl_stat, kOk), dr35(select, kOk), "QM_DAP_IR=OK"};
    char idcode[24];
    std::snprintf(idcode, sizeof idcode, "QM_DAP_DR=%08X", last_idcode);
    link.replies.emplace_back(idcode);
}

}  // namespace

TEST(HpsDebugPort, ASnapshotSendsNineReadOnlyLinesInOrder) {
    ScriptedLink link;
    script_plain_read(link, 0xF0000000, 0x010000F0, 0x4BA00477);
    auto snapshot = read_dap_snapshot(link);
    ASSERT_TRUE(snapshot) << dap_error_text(snapshot.error());
    EXPECT_EQ(*snapshot, (HpsDebugPortSnapshot{0x4BA00477, 0xF0000000, 0x010000F0}));
    // The low three bits of a 35-bit request are two address bits and the read bit: 3 reads
    // CTRL/STAT, 5 reads SELECT and 7 reads RDBUFF, which fetches the result. Bit 0 is set in each
    // of them, so nothing is written to the port.
    EXPECT_EQ(link.sent, (std::vector<std::string>{"IR E", "DR 32 00000000", "IR A", "DR 35 000000003", "DR 35 000000007",
                                                   "DR 35 000000005", "DR 35 000000007", "IR E", "DR 32 00000000"}));

    ScriptedLink other;
    script_plain_read(other, 0, 0, 0x12345678);
    EXPECT_EQ(read_dap_snapshot(other).value().idcode, 0x12345678u) << "the IDCODE read back is reported as read";
}

TEST(HpsDebugPort, WaitIsRepeatedUpTo65ScansInEachPhase) {
    // With 64 WAITs the OK arrives on the 65th scan and still counts. With 65 the phase is used
    // up, and the OK queued behind them is never fetched, so exactly 65 requests are recorded.
    for (const int waits : {64, 65}) {
        ScriptedLink link;
        // Marking DPACC as already selected suppresses the IR scan, so the replies and the count
        // in sent cover DR scans alone.
        link.selected_ir = kIrDpacc;
        for (int i = 0; i < waits; ++i) link.replies.push_back(dr35(0, kWait));
        link.replies.push_back(dr35(0, kOk));
        link.replies.push_back(dr35(0xABCD, kOk));
        auto value = relay_dap_transfer(link, DpRegister::CtrlStat);
        if (waits == 64) {
            ASSERT_TRUE(value);
            EXPECT_EQ(*value, 0xABCDu);
        } else {
            ASSERT_FALSE(value);
            EXPECT_EQ(dap_error_text(value.error()), "The debug port stayed busy (WAIT); another debugger may be using it");
            EXPECT_EQ(link.sent.size(), 65u);
        }
    }
    // The result phase has 65 scans of its own.
    ScriptedLink link;
    link.selected_ir = kIrDpacc;
    link.replies.push_back(dr35(0, kOk));
    // 64 WAITs and then the value make 65 scans in the result phase, on top of the one that placed
    // the request. A single budget shared by both phases would run out here.
    for (int i = 0; i < 64; ++i) link.replies.push_back(dr35(0, kWait));
    link.replies.push_back(dr35(0x55, kOk));
    EXPECT_EQ(relay_dap_transfer(link, DpRegister::Select).value(), 0x55u);
    EXPECT_EQ(link.sent.front(), "DR 35 000000005");
    EXPECT_EQ(link.sent.back(), "DR 35 000000007");
}

TEST(HpsDebugPort, RefusalsHaveTheirTexts) {
    // An acknowledge that is neither OK (010) nor WAIT (001) ends the transfer at once, without a
    // repeat, and is printed as three binary digits.
    for (const auto& [ack, text] : std::vector<std::pair<unsigned, std::string>>{
             {0b000, "(ACK 000)"}, {0b100, "(ACK 100)"}, {0b111, "(ACK 111)"}}) {
        ScriptedLink link;
        link.selected_ir = kIrDpacc;
        link.replies.push_back(dr35(0, ack));
        auto value = relay_dap_transfer(link, DpRegister::CtrlStat);
        ASSERT_FALSE(value);
        EXPECT_EQ(dap_error_text(value.error()), "The debug port did not acknowledge " + text);
        EXPECT_EQ(link.sent.size(), 1u);
    }
    {
        ScriptedLink link;
        // Two replies are enough: a wrong IDCODE ends the snapshot before DPACC is selected. Going
        // on would give the link's own error for an empty queue instead of this text.
        link.replies = {"QM_DAP_IR=OK", "QM_DAP_DR=00000000"};
        EXPECT_EQ(dap_error_text(read_dap_snapshot(link).error()),
                  "IDCODE read back 00000000 instead of 4BA00477: the instruction did not reach this TAP");
    }
    {
        ScriptedLink link;
        // The reply is compared with case, so ok is not OK. The instruction must not be remembered
        // after such a reply, or the next transfer would skip an IR scan that never took effect.
        link.replies = {"QM_DAP_IR=ok"};
        EXPECT_EQ(dap_error_text(relay_dap_ir_scan(link, kIrIdcode).error()), "Unexpected relay reply to an IR scan: ok");
        EXPECT_FALSE(link.selected_ir) << "a failed IR scan is sent again next time";
    }
    // A 32-bit scan must return exactly eight hex digits: these have seven, nine, and eight with a
    // G. The error quotes the reply after its ten-character prefix.
    for (const std::string reply : {"QM_DAP_DR=4BA0047", "QM_DAP_DR=4BA004770", "QM_DAP_DR=4BA0047G"}) {
        ScriptedLink link;
        link.replies = {reply};
        EXPECT_EQ(relay_dr_request(link, 32, 0).error(), "Malformed relay data: " + reply.substr(10));
    }
    {
        ScriptedLink link;
        link.replies = {"QM_DAP_DR=4ba00477"};
        EXPECT_EQ(relay_dr_request(link, 32, 0).value(), 0x4BA00477u) << "lower-case hex is accepted";
    }
    {
        // A relay error during a DPACC scan ends the read without further scans.
        ScriptedLink link;
        link.replies = {"QM_DAP_IR=OK", "QM_DAP_DR=4BA00477", "QM_DAP_IR=OK", "QM_DAP_ERROR=dr_failed cable lost"};
        EXPECT_EQ(dap_error_text(read_dap_snapshot(link).error()), "The Quartus relay stopped: QM_DAP_ERROR=dr_failed cable lost");
        EXPECT_EQ(link.sent.size(), 4u);
    }
}

TEST(HpsDebugPort, TheSameInstructionIsNotShiftedTwice) {
    ScriptedLink link;
    // Only one IR reply is scripted for two transfers. The second must find DPACC still selected
    // and go straight to its DR scans; another IR A would take a DR reply and fail.
    link.replies = {"QM_DAP_IR=OK", dr35(0, kOk), dr35(1, kOk), dr35(0, kOk), dr35(2, kOk)};
    EXPECT_EQ(relay_dap_transfer(link, DpRegister::CtrlStat).value(), 1u);
    EXPECT_EQ(relay_dap_transfer(link, DpRegister::Select).value(), 2u);
    EXPECT_EQ(std::count(link.sent.begin(), link.sent.end(), "IR A"), 1);
}
