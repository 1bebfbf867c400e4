// The FTDI scan worker against a scripted D2XX device: what it writes, how it stamps and counts
// scans, how it ends on a fault, and that the handle always comes back through the stop.
#include "backends/ftdi_mpsse/backend.h"
#include "backends/ftdi_mpsse/ftdi_scan_worker.h"
#include "backends/scan_session.h"

#include <gtest/gtest.h>

#include "support/wait_until.h"

#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace qv::backends {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// One scripted device shared by the function pointers below.
struct FakeDevice {
    // The worker thread fills the records while the test thread reads them, so both sides lock.
    // The scripted results are set before the worker starts and need no lock there.
    std::mutex mutex;
    std::vector<Bytes> writes;
    // Pairs in call order, read timeout first.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> timeouts;
    int closes = 0;
    ftdi_mpsse::FtStatus write_status = ftdi_mpsse::kFtOk;
    ftdi_mpsse::FtStatus read_status = ftdi_mpsse::kFtOk;
    std::optional<std::uint32_t> write_moves;  // bytes a write reports, when short
    std::optional<std::uint32_t> read_moves;
    // All ones by default, so bits beyond the register's length show up in a scan unless the
    // worker clears them.
    std::uint8_t fill = 0xFF;
};
// The D2XX entries are plain function pointers and their lambdas cannot capture, so they reach the
// device through this global. It must stay set for as long as a worker or an open connection can
// call them.
FakeDevice* fake = nullptr;
// A recognisable non-null value that is compared but never dereferenced.
void* const kHandle = reinterpret_cast<void*>(0x5CA4);

ftdi_mpsse::D2xxApi fake_api() {
    // Entries not assigned below stay null, so code under test that starts using another D2XX call
    // needs a fake for it here.
    ftdi_mpsse::D2xxApi api{};
    api.close = [](ftdi_mpsse::FtHandle) -> ftdi_mpsse::FtStatus {
        std::lock_guard lock(fake->mutex);
        ++fake->closes;
        return ftdi_mpsse::kFtOk;
    };
    api.set_timeouts = [](ftdi_mpsse::FtHandle, std::uint32_t r, std::uint32_t w) -> ftdi_mpsse::FtStatus {
        std::lock_guard lock(fake->mutex);
        fake->timeouts.emplace_back(r, w);
        return ftdi_mpsse::kFtOk;
    };
    api.write = [](ftdi_mpsse::FtHandle h, void* buffer, std::uint32_t n, std::uint32_t* written) -> ftdi_mpsse::FtStatus {
        EXPECT_EQ(h, kHandle);
        std::lock_guard lock(fake->mutex);
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        // Copied, because the caller's buffer need not outlast the call. The bytes are recorded
        // even when the scripted result is a failure.
        fake->writes.emplace_back(bytes, bytes + n);
        *written = fake->write_moves.value_or(n);
        return fake->write_status;
    };
    api.read = [](ftdi_mpsse::FtHandle, void* buffer, std::uint32_t n, std::uint32_t* got) -> ftdi_mpsse::FtStatus {
        // Slept before taking the lock, which slows the worker's loop without keeping the test
        // thread from the mutex.
        std::this_thread::sleep_for(200us);
        std::lock_guard lock(fake->mutex);
        std::memset(buffer, fake->fill, n);
        *got = fake->read_moves.value_or(n);
        return fake->read_status;
    };
    // The fake answers each read with exactly what it asked for: nothing is left queued.
    api.get_queue_status = [](ftdi_mpsse::FtHandle, std::uint32_t* waiting) -> ftdi_mpsse::FtStatus {
        *waiting = 0;
        return ftdi_mpsse::kFtOk;
    };
    return api;
}

class FtdiWorker : public ::testing::Test {
protected:
    // Also called by hand for each case of the fault test, so everything a case may change has to
    // be assigned anew here. The previous worker must have ended by then, because its device is
    // destroyed.
    void SetUp() override {
        device_ = std::make_unique<FakeDevice>();
        fake = device_.get();
        api_ = fake_api();
        connection_.emplace(api_, kHandle, 6'000'000);
        setup_.ir_length = 10;
        setup_.ir_bytes = {0x05, 0x00};
        // Nine bits take two bytes, and the second holds a single valid bit.
        setup_.dr_length = 9;
        setup_.dr_fill = {0x00, 0x00};
        setup_.scans_per_batch = 4;
        setup_.raw_buffer = 4096;
    }
    void TearDown() override { fake = nullptr; }

    // The FTDI link on the scripted device, moved into a new session of its worker (the chain
    // checks before it are the simulated chain's tests).
    ScanSession start() {
        // Uses up connection_, so it works once per SetUp().
        LinkPtr link = std::make_unique<ftdi_mpsse::FtdiBackend>(
            AdapterDescriptor{"FT2232H", std::nullopt, 0x0403, 0x6010, 0, 0, AdapterKind::FtdiMpsse},
            std::move(*connection_));
        connection_.reset();
        // The reference stays good after the link is moved below: moving a unique_ptr hands over
        // the pointer, while the backend keeps its address on the heap.
        const ftdi_mpsse::FtdiConnection& connection = static_cast<ftdi_mpsse::FtdiBackend&>(*link).connection();
        auto session = ftdi_mpsse::start_ftdi_capture(std::move(link), connection, setup_);
        // Holds for a faulty set-up too, since the worker reports that later through final_error.
        EXPECT_TRUE(session.ok());
        return std::move(session).value();
    }

    // The handle inside a link handed back by a stop.
    static ftdi_mpsse::FtHandle handle_of(const LinkPtr& link) {
        // An empty link and one of another type both give nullptr, which cannot equal kHandle.
        const auto* ftdi = dynamic_cast<const ftdi_mpsse::FtdiBackend*>(link.get());
        return ftdi ? ftdi->connection().handle() : nullptr;
    }

    static ScanBatch next_batch(ScanSession& session) {
        std::optional<ScanBatch> batch;
        (void)qv::test::wait_until([&] {
            auto got = session.batches.try_recv();
            if (got.has_value()) batch = std::move(*got);
            return batch.has_value();
        });
        if (batch) return std::move(*batch);
        ADD_FAILURE() << "no batch arrived";
        return {};
    }

    static std::optional<std::string> wait_error(ScanSession& session) {
        // The 30 seconds are only an upper bound, as a text that arrives ends the wait at once. A
        // timeout and a closed channel both come back as nullopt.
        auto got = session.final_error.recv_timeout(30s);
        if (!got.has_value()) return std::nullopt;
        return *got;
    }

    std::unique_ptr<FakeDevice> device_;
    ftdi_mpsse::D2xxApi api_{};
    std::optional<ftdi_mpsse::FtdiConnection> connection_;
    ScanSetup setup_;
};

TEST_F(FtdiWorker, CapturesUntilStoppedAndHandsTheHandleBack) {
    ScanSession session = start();
    // Kept outside the loop because scan numbers run on across batches.
    std::uint64_t expected_index = 0;
    std::uint64_t last_time = 0;
    for (int b = 0; b < 3; ++b) {
        ScanBatch batch = next_batch(session);
        ASSERT_EQ(batch.scans.size(), 4u);
        for (const ScanRecord& scan : batch.scans) {
            EXPECT_EQ(scan.scan_index, expected_index++);
            // Equal times are allowed, as neighbouring scans can fall in the same microsecond.
            EXPECT_GE(scan.time_us, last_time);
            last_time = scan.time_us;
            // Nine bits of ones: the bits above the register are clear.
            EXPECT_EQ(scan.dr_bytes, (Bytes{0xFF, 0x01}));
        }
        // The counts travel with the batch and include it: 4, then 8, then 12.
        EXPECT_EQ(batch.stats.received, expected_index);
        EXPECT_TRUE(batch.stats.running);
        EXPECT_EQ(batch.stats.capacity, 4096u);
    }
    ScanSessionStop stopped = session.stop();
    ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
    EXPECT_EQ(handle_of(stopped.link), kHandle);
    EXPECT_EQ(dynamic_cast<ftdi_mpsse::FtdiBackend&>(*stopped.link).connection().tck_hz(), 6'000'000u);
    EXPECT_FALSE(stopped.result->running);
    EXPECT_FALSE(session.worker_running());

    // Declared after stopped, so it is released first. Destroying the link closes the handle, and
    // the fake's close takes this same non-recursive mutex.
    std::lock_guard lock(device_->mutex);
    EXPECT_EQ(device_->closes, 0) << "the join hands the handle back open";
    // The worker shortens both timeouts to 500 ms for the capture and puts back 5000 ms before the
    // handle is returned.
    EXPECT_EQ(device_->timeouts.front(), std::make_pair(500u, 500u));
    EXPECT_EQ(device_->timeouts.back(), std::make_pair(5000u, 5000u));
    ASSERT_GE(device_->writes.size(), 3u);
    // The first write has an opening of its own; every later one starts with the same three bytes,
    // so the start of a session is not repeated for each batch.
    EXPECT_EQ(Bytes(device_->writes[0].begin(), device_->writes[0].begin() + 3), (Bytes{0x4B, 0x04, 0xFF}));
    for (std::size_t i = 1; i < device_->writes.size(); ++i)
        EXPECT_EQ(Bytes(device_->writes[i].begin(), device_->writes[i].begin() + 3), (Bytes{0x4B, 0x02, 0x01}));
}

TEST_F(FtdiWorker, FaultsEndTheSessionWithOneTextAndKeepTheHandle) {
    struct Case {
        const char* name;
        // Receives the device and the set-up, so a case can break either the transfer or the
        // worker's input.
        std::function<void(FakeDevice&, ScanSetup&)> arrange;
        std::string text;
    };
    // Four scans of 9 bits: 2 bytes back per scan, 8 per batch.
    const Case cases[] = {
        {"write status", [](FakeDevice& d, ScanSetup&) { d.write_status = 4; },
         "MPSSE batch write failed: FtStatus::IO_ERROR"},
        {"short write", [](FakeDevice& d, ScanSetup&) { d.write_moves = 10; },
         "MPSSE batch write failed: IO Timeout 10/75 Bytes"},
        {"read status", [](FakeDevice& d, ScanSetup&) { d.read_status = 2; },
         "MPSSE batch read failed: FtStatus::DEVICE_NOT_FOUND"},
        {"short read", [](FakeDevice& d, ScanSetup&) { d.read_moves = 3; },
         "MPSSE batch read failed: IO Timeout 3/8 Bytes"},
        {"no instruction bytes", [](FakeDevice&, ScanSetup& s) { s.ir_bytes = {0x05}; },
         "Invalid IR data for scan session"},
        {"no fill bytes", [](FakeDevice&, ScanSetup& s) { s.dr_fill.clear(); }, "Invalid DR data for scan session"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the device, connection and set-up, so no fault carries over into the next case.
        SetUp();
        c.arrange(*device_, setup_);
        ScanSession session = start();
        EXPECT_EQ(wait_error(session), c.text);
        // The fault has already gone out through final_error, so stopping still succeeds and
        // returns the link.
        ScanSessionStop stopped = session.stop();
        ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
        EXPECT_EQ(handle_of(stopped.link), kHandle);
        // Disconnected, rather than merely empty, shows that the sender is gone and no second text
        // can follow.
        EXPECT_TRUE(session.final_error.try_recv().disconnected()) << "exactly one text";
        EXPECT_TRUE(stopped.leftover.empty()) << "no batch from a failed transfer";
        std::lock_guard lock(device_->mutex);
        EXPECT_EQ(device_->timeouts.back(), std::make_pair(5000u, 5000u));
    }
}

TEST_F(FtdiWorker, FullChannelDropsAndCountsWhileAGoneReceiverEndsTheWorker) {
    setup_.scans_per_batch = 256;
    setup_.raw_buffer = 10;  // one batch of room
    ScanSession session = start();
    // Nothing is received until a drop has been counted, which proves that the channel was full.
    ASSERT_TRUE(qv::test::wait_until([&] { return session.tally->stats().dropped_samples > 0; }))
        << "nobody drains the channel, so the worker must refuse a batch";
    const ScanBatch first = next_batch(session);
    const ScanBatch second = next_batch(session);
    EXPECT_GT(second.stats.dropped_samples, 0u) << "refused batches are counted";
    // Batches are refused whole, so the count grows in steps of 256.
    EXPECT_EQ(second.stats.dropped_samples % 256, 0u);
    // With one refused batch, the first ends at scan 255 and the second begins at 512 instead of
    // 256.
    EXPECT_GT(second.scans.front().scan_index, first.scans.back().scan_index + 1) << "the lost scans keep their numbers";
    EXPECT_TRUE(session.worker_running());

    { ScanBatchReceiver gone = std::exchange(session.batches, make_scan_channel(1).second); }
    (void)qv::test::wait_until([&] { return !session.worker_running(); });
    EXPECT_FALSE(session.worker_running()) << "the worker noticed nobody listens";
    ScanSessionStop stopped = session.stop();
    ASSERT_TRUE(stopped.result.ok());
    EXPECT_EQ(handle_of(stopped.link), kHandle);
    EXPECT_TRUE(session.final_error.try_recv().disconnected()) << "no error text for a gone receiver";
}

TEST_F(FtdiWorker, StopWithoutAWorker) {
    ScanSession session = start();
    // The returned link is a temporary, destroyed at the end of this statement, so nothing is left
    // for the second stop to hand back.
    ASSERT_TRUE(session.stop().result.ok());
    auto again = session.stop();
    ASSERT_FALSE(again.result.ok());
    EXPECT_EQ(again.result.error().message(), "JTAG scan worker is missing");
    EXPECT_FALSE(again.link);
}

TEST_F(FtdiWorker, DroppedSessionStopsItsWorkerAndClosesTheHandle) {
    {
        ScanSession session = start();
        // Waiting for a batch makes sure the worker is already capturing when the session goes out
        // of scope.
        next_batch(session);
    }
    std::lock_guard lock(device_->mutex);
    // Checked right after the scope ends, so the session's destructor has to wait for its worker.
    // Exactly one close also rules out a double one.
    EXPECT_EQ(device_->closes, 1);
    EXPECT_EQ(device_->timeouts.back(), std::make_pair(5000u, 5000u));
}

TEST_F(FtdiWorker, WindowSessionStopsWithTheWorkersCountsAndTheHandle) {
    ScanSession session = start();
    EXPECT_EQ(session.description.timestamp_source, ftdi_mpsse::kFtdiTimestampSource);
    // 6'000'000 Hz written in MHz with three decimals.
    EXPECT_EQ(session.description.tck_mhz, "6.000");
    (void)qv::test::wait_until([&] { return session.batches.batches_queued() >= 3; });
    ASSERT_TRUE(session.worker_running());
    ScanSessionStop stopped = session.stop();
    ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
    EXPECT_FALSE(stopped.result->running);
    // At least three batches of four scans were queued and the test received none, so all twelve
    // must come back here.
    EXPECT_GE(stopped.leftover.size(), 12u);
    EXPECT_EQ(stopped.result->received, stopped.leftover.size()) << "every scan taken was drained";
    EXPECT_EQ(handle_of(stopped.link), kHandle);
}

TEST(FtdiScanTimes, SpreadOverTheBatch) {
    // Each scan is stamped at the end of its share of the batch: 1000 + 300 * 1 / 3 = 1100, and
    // the last scan lands on the batch's end, 1300.
    EXPECT_EQ(ftdi_mpsse::spread_scan_time(1000, 300, 0, 3), 1100u);
    EXPECT_EQ(ftdi_mpsse::spread_scan_time(1000, 300, 1, 3), 1200u);
    EXPECT_EQ(ftdi_mpsse::spread_scan_time(1000, 300, 2, 3), 1300u);
    EXPECT_EQ(ftdi_mpsse::spread_scan_time(5, 0, 0, 1), 5u);
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // The last of four scans would be stamped at max - 1 + max, which does not fit in 64 bits, so
    // the result stops at max instead of wrapping to an early time.
    EXPECT_EQ(ftdi_mpsse::spread_scan_time(max - 1, max, 3, 4), max);
}

}  // namespace
}  // namespace qv::backends
