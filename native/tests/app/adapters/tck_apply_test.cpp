// Apply TCK in the window: it acts only on a link that sets its own clock while no capture runs,
// logs the clock the link then runs, and on a failed write changes nothing.
#include "app/main_app.h"
#include "support/controller_state.h"

#include "support/cable_holders.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

// A connected link whose clock this test sets; `tool_managed` stands for a vendor-tool cable.
class ClockedLink final : public backends::JtagBackend {
public:
    // `write_fails` only affects set_tck. `tool_managed` changes the reported family and leaves
    // tck_hz empty, but set_tck would still record a request, so an empty `requests` proves the
    // call was not made.
    ClockedLink(bool tool_managed, bool write_fails) : tool_managed_(tool_managed), write_fails_(write_fails) {}

    backends::BackendFamily family() const override {
        return tool_managed_ ? backends::BackendFamily::Quartus : backends::BackendFamily::FtdiMpsse;
    }
    const backends::AdapterDescriptor& adapter() const override { return adapter_; }
    std::string connected_message() const override { return "Connected"; }
    backends::ChainReadResult read_chain(const platform::WorkerFlags&) override { return {}; }
    backends::CaptureStart start_capture(backends::LinkPtr self, const backends::ScanSetup&,
                                         const backends::ChainScanReport*) override {
        // The refusal carries the link back to the caller through `self`, so a refused start does
        // not destroy it.
        return backends::capture_refused(backends::CaptureStartErrorKind::IrLengthsMismatch, "", std::move(self));
    }
    std::optional<std::uint32_t> tck_hz() const override {
        if (tool_managed_) return std::nullopt;
        return hz_;
    }
    // Divides 60 MHz by an even number, rounding the divisor up so the result does not exceed the
    // request. 24 MHz gives ceil(60/48) = 2 and runs 60/4 = 15 MHz; 4.3 MHz gives ceil(60/8.6) = 7
    // and runs 60/14 = 4.286 MHz. A request of 0 would divide by zero, so callers must replace it
    // first.
    Result<std::uint32_t, std::string> set_tck(std::uint32_t requested_hz) override {
        // Recorded before the failure check, so a refused write counts as a request too.
        requests.push_back(requested_hz);
        // Returns before `hz_` is assigned, which keeps the old clock in tck_hz after a failure.
        if (write_fails_) return err(std::string("Unable to set TCK speed"));
        hz_ = 60'000'000 / (2 * ((60'000'000 + 2 * requested_hz - 1) / (2 * requested_hz)));
        return hz_;
    }

    std::vector<std::uint32_t> requests;

private:
    bool tool_managed_;
    bool write_fails_;
    // The 6.000 MHz that the failed-write test expects to see unchanged.
    std::uint32_t hz_ = 6'000'000;
    backends::AdapterDescriptor adapter_{"FT2232H", "FT01", 0x0403, 0x6010, 1, 2, backends::AdapterKind::FtdiMpsse};
};

struct Bench {
    // Must stay above `app`: members are built in declaration order, and make() reads this path
    // while `app` is initialized.
    test::TempFolder dir;
    MainApp app = make();
    // Not owned; null until connect() has run, and usable only as long as the attached link lives.
    ClockedLink* link = nullptr;

    MainApp make() {
        StartupInputs inputs;
        inputs.per_user_folder = dir.path();
        return MainApp::create(inputs);
    }
    void connect(bool tool_managed = false, bool write_fails = false) {
        auto owned = std::make_unique<ClockedLink>(tool_managed, write_fails);
        // The raw pointer is taken before the move, because `owned` is empty afterwards.
        link = owned.get();
        qv::test::adapters_state(app).attach(std::move(owned));
    }
    const activity::ActivityLog& log() const { return app.services().activity().activity_log; }
};

TEST(ApplyTck, ProgramsTheClampedRequestAndLogsTheRunningClock) {
    struct Case {
        std::uint32_t tck_hz;
        std::uint32_t sent;
        std::string_view line;
        std::string_view shown;
    };
    // 24 MHz is sent as asked and slowed by the link; a stored 0 is sent as 1 MHz; 4.3 MHz shows
    // the logged value is the divided clock, not the request.
    for (const Case& c : {Case{24'000'000, 24'000'000, "TCK set to 15.000 MHz", "15.000"},
                          Case{0, 1'000'000, "TCK set to 1.000 MHz", "1.000"},
                          Case{4'300'000, 4'300'000, "TCK set to 4.286 MHz", "4.286"}}) {
        // A new bench for each case, so `requests` holds exactly one entry.
        Bench b;
        b.connect();
        b.app.capture().settings().tck_hz = c.tck_hz;
        ASSERT_TRUE(b.app.capture().tck_apply_enabled());
        b.app.capture().apply_tck();
        EXPECT_EQ(b.link->requests, std::vector<std::uint32_t>{c.sent});
        EXPECT_EQ(b.log().entries.back().message, c.line);
        EXPECT_EQ(b.log().entries.back().level, activity::LogLevel::Success);
        EXPECT_EQ(b.app.capture().connected_tck_mhz(), std::string(c.shown));
        EXPECT_EQ(b.app.capture().settings().tck_hz, c.tck_hz) << "the request itself stays as stored";
    }
}

TEST(ApplyTck, AFailedWriteLogsAnErrorAndChangesNothing) {
    Bench b;
    b.connect(false, true);
    b.app.capture().settings().tck_hz = 10'000'000;
    b.app.capture().apply_tck();
    EXPECT_EQ(b.log().entries.back().message, "Unable to set TCK speed");
    EXPECT_EQ(b.log().entries.back().level, activity::LogLevel::Error);
    EXPECT_EQ(b.app.capture().connected_tck_mhz(), std::string("6.000"));
    EXPECT_EQ(b.app.capture().settings().tck_hz, 10'000'000u);
}

TEST(ApplyTck, HeldWithoutAClockedLinkAndWhileACaptureRuns) {
    Bench none;
    EXPECT_FALSE(none.app.capture().tck_apply_enabled());
    EXPECT_EQ(none.app.capture().connected_tck_mhz(), std::nullopt);
    // Counted before the call, since creating the app may already have logged lines.
    const auto lines = none.log().entries.size();
    none.app.capture().apply_tck();
    EXPECT_EQ(none.log().entries.size(), lines) << "nothing connected: nothing happens";

    Bench tool;
    tool.connect(true);
    EXPECT_FALSE(tool.app.capture().tck_apply_enabled());
    EXPECT_EQ(tool.app.capture().connected_tck_mhz(), std::nullopt);
    tool.app.capture().apply_tck();
    EXPECT_TRUE(tool.link->requests.empty());

    Bench running;
    running.connect();
    // Marks the cable as held by a capture without starting one; ClockedLink refuses real
    // captures.
    test::hold_cable(running.app, backends::CableHolder::Capture);
    EXPECT_FALSE(running.app.capture().tck_apply_enabled());
    running.app.capture().apply_tck();
    EXPECT_TRUE(running.link->requests.empty());
    test::free_cable(running.app);
    EXPECT_TRUE(running.app.capture().tck_apply_enabled()) << "enabled again after the stop";
}

}  // namespace
}  // namespace qv::app
