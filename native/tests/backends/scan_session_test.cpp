// The work the window hands to threads: a capture session's stop and a chain job. Both take the
// JTAG link with them and hand it back when the work ends; a link nobody takes back is dropped.
#include "backends/chain_read_job.h"
#include "backends/scan_session.h"

#include <gtest/gtest.h>

#include "support/wait_until.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace qv::backends {
namespace {

using namespace std::chrono_literals;

// A link that reads a fixed chain and counts its drops; it never captures.
class FakeLink final : public JtagBackend {
public:
    explicit FakeLink(std::shared_ptr<std::atomic<int>> drops) : drops_(std::move(drops)) {}
    ~FakeLink() override { ++*drops_; }

    BackendFamily family() const override { return BackendFamily::Quartus; }
    const AdapterDescriptor& adapter() const override { return adapter_; }
    std::string connected_message() const override { return "fake"; }
    ChainReadResult read_chain(const platform::WorkerFlags&) override {
        ChainScanReport report;
        report.devices.push_back(ChainDevice{"02D120DD", "DUT", 1, false});
        return ChainReadResult{report, "a note"};
    }
    CaptureStart start_capture(LinkPtr self, const ScanSetup&, const ChainScanReport*) override {
        return capture_refused(CaptureStartErrorKind::NoScanBackend, {}, std::move(self));
    }

private:
    AdapterDescriptor adapter_;
    std::shared_ptr<std::atomic<int>> drops_;
};

ScanRecord record(std::uint64_t i) { return ScanRecord{{static_cast<std::uint8_t>(i)}, i, i * 10}; }

class LinkHandback : public ::testing::Test {
protected:
    LinkPtr link() { return std::make_unique<FakeLink>(drops_); }

    // A session whose worker waits for the stop, then does `at_stop`.
    template <typename AtStop>
    std::pair<ScanSession, ScanSessionStart> session_ending_with(AtStop at_stop) {
        ScanSessionStart start = open_scan_session(2, 8, 1, CaptureDescription{});
        auto session = launch_scan_worker(std::move(start.session), link(), 0,
                                          [at_stop](int, const platform::WorkerFlags& flags) {
                                              while (flags.is_running()) std::this_thread::sleep_for(1ms);
                                              at_stop(flags);
                                          },
                                          "Failed to start: ");
        EXPECT_TRUE(session.ok());
        return {std::move(session).value(), std::move(start)};
    }

    std::shared_ptr<std::atomic<int>> drops_ = std::make_shared<std::atomic<int>>(0);
};

TEST_F(LinkHandback, StopDrainsTheQueueTakesTheLastStatsAndHandsTheLinkBack) {
    auto [session, start] = session_ending_with([](const platform::WorkerFlags&) {});
    ScanStats last;
    last.received = 4;
    last.running = true;
    start.batches.tx.try_send(ScanBatch{{record(1), record(2)}, {}});
    start.batches.tx.try_send(ScanBatch{{record(3), record(4)}, last});
    ScanSessionStop stop = session.stop();
    ASSERT_TRUE(stop.result.ok());
    EXPECT_EQ(stop.result->received, 4u);
    EXPECT_FALSE(stop.result->running);
    EXPECT_EQ(stop.leftover.size(), 4u);
    EXPECT_TRUE(stop.link);
    EXPECT_EQ(drops_->load(), 0);
}

TEST_F(LinkHandback, FailedOrMissingWorkersSayWhichWorkerFailed) {
    struct Case {
        const char* name;
        std::function<void(const platform::WorkerFlags&)> at_stop;
        std::string failure;
        bool link_back;
    };
    const Case cases[] = {
        {"ended before the stop", [](const platform::WorkerFlags& f) { f.ended_by_itself->store(true); },
         "Boundary scan worker terminated before stop", true},
        {"died", [](const platform::WorkerFlags&) { throw std::runtime_error("lost"); },
         "Boundary scan worker terminated unexpectedly", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drops_->store(0);
        auto [session, start] = session_ending_with(c.at_stop);
        ScanSessionStop stop = session.stop();
        ASSERT_FALSE(stop.result.ok());
        EXPECT_EQ(stop.result.error().message(), c.failure);
        EXPECT_EQ(static_cast<bool>(stop.link), c.link_back);
        EXPECT_EQ(drops_->load(), c.link_back ? 0 : 1) << "a dying worker drops the link it held";
    }
    ScanSessionStart shell = open_scan_session(2, 8, 1, CaptureDescription{});
    ScanSessionStop missing = shell.session.stop();
    ASSERT_FALSE(missing.result.ok());
    EXPECT_EQ(missing.result.error().code(), "scan_worker_missing");
    EXPECT_EQ(missing.result.error().message(), "Boundary scan worker is missing");
}

TEST_F(LinkHandback, ChainJobHandsTheLinkBackInItsMessageOrDropsIt) {
    auto job = ChainJob::start(link(), {});
    ASSERT_TRUE(job.ok());
    platform::TryRecv<ChainReadMessage> message;
    (void)qv::test::wait_until([&] { return !((message = job->try_take()).empty()); });
    ASSERT_TRUE(message.has_value());
    ASSERT_TRUE(message->read.result.ok());
    EXPECT_EQ(message->read.result->devices.size(), 1u);
    EXPECT_EQ(message->read.note, "a note");
    EXPECT_TRUE(message->link);
    // The worker drops its end of the channel as its thread ends, which may be a moment later.
    platform::TryRecv<ChainReadMessage> after;
    (void)qv::test::wait_until([&] { return !((after = job->try_take()).empty()); });
    EXPECT_TRUE(after.disconnected()) << "one message, then the job is over";

    // A message nobody takes goes with the job, and the link with it.
    message = {};
    EXPECT_EQ(drops_->load(), 1);
    {
        auto untaken = ChainJob::start(link(), {});
        ASSERT_TRUE(untaken.ok());
    }
    EXPECT_EQ(drops_->load(), 2);
}

// The job holds the cable's lease until it is dropped, message taken or not: the window drops it
// once the result is in, so the cable is free again exactly when the read is over.
TEST_F(LinkHandback, AChainJobHoldsTheCableUntilItIsDropped) {
    CableLease lease;
    std::optional<ChainJob> job;
    {
        auto started = ChainJob::start(link(), std::move(lease.take(CableHolder::ChainRead)).value());
        ASSERT_TRUE(started.ok());
        job.emplace(std::move(started).value());
    }
    platform::TryRecv<ChainReadMessage> message;
    ASSERT_TRUE(qv::test::wait_until([&] { return !((message = job->try_take()).empty()); }));
    EXPECT_EQ(lease.holder(), CableHolder::ChainRead) << "the worker ended, but its result is still being read";
    job.reset();
    EXPECT_EQ(lease.holder(), std::nullopt);
}

}  // namespace
}  // namespace qv::backends
