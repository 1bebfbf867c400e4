// The JTAG cable's lease: one holder at a time, a refused take that names the holder, and a token
// that gives the cable back however it goes: dropped, moved over, or ended with a worker thread.
#include "backends/cable_lease.h"

#include <gtest/gtest.h>

#include "support/wait_until.h"

#include <set>
#include <string>
#include <thread>

namespace qv::backends {
namespace {

constexpr CableHolder kHolders[] = {CableHolder::Capture,  CableHolder::ChainRead, CableHolder::CpuPackageJob,
                                    CableHolder::CpuWaveform, CableHolder::McuDebug,  CableHolder::HpsRelay,
                                    CableHolder::De1BoardControl};

TEST(CableLease, OneHolderAtATimeUntilItsTokenGoes) {
    CableLease lease;
    EXPECT_EQ(lease.holder(), std::nullopt);
    {
        auto capture = lease.take(CableHolder::Capture);
        ASSERT_TRUE(capture.ok());
        EXPECT_TRUE(capture->held());
        EXPECT_EQ(lease.holder(), CableHolder::Capture);

        auto chain = lease.take(CableHolder::ChainRead);
        ASSERT_FALSE(chain.ok());
        EXPECT_EQ(chain.error().kind, CableHolder::Capture);
        EXPECT_EQ(chain.error().code(), "cable_held_by_capture");
        EXPECT_EQ(chain.error().message(), "The JTAG cable is in use by a boundary-scan capture.");
        EXPECT_EQ(lease.holder(), CableHolder::Capture) << "a refused take changes nothing";

        capture->give_back();
        EXPECT_FALSE(capture->held());
        EXPECT_EQ(lease.holder(), std::nullopt);
        capture->give_back();  // a second give-back must not free someone else's lease
        auto again = lease.take(CableHolder::ChainRead);
        ASSERT_TRUE(again.ok());
        capture->give_back();
        EXPECT_EQ(lease.holder(), CableHolder::ChainRead);
    }
    EXPECT_EQ(lease.holder(), std::nullopt) << "a dropped token gives the cable back";
}

TEST(CableLease, EveryRefusalNamesItsHolderInASentenceOfItsOwn) {
    std::set<std::string> sentences, codes;
    for (const CableHolder holder : kHolders) {
        CableLease lease;
        auto token = lease.take(holder);
        ASSERT_TRUE(token.ok());
        for (const CableHolder other : kHolders) {
            auto refused = lease.take(other);
            ASSERT_FALSE(refused.ok());
            EXPECT_EQ(refused.error().kind, holder);
        }
        const CableBusyError error(holder);
        EXPECT_TRUE(error.message().starts_with("The JTAG cable is in use by ")) << error.message();
        sentences.insert(error.message());
        codes.insert(std::string(error.code()));
    }
    EXPECT_EQ(sentences.size(), std::size(kHolders));
    EXPECT_EQ(codes.size(), std::size(kHolders));
    EXPECT_EQ(CableBusyError(CableHolder::ChainRead).message(), "The JTAG cable is in use by a chain read.");
    EXPECT_EQ(CableBusyError(CableHolder::CpuWaveform).message(), "The JTAG cable is in use by the CPU package waveform.");
}

TEST(CableLease, AMovedTokenKeepsTheCableAndAnOverwrittenOneGivesItsOwnBack) {
    CableLease first, second;
    CableLeaseToken kept = std::move(first.take(CableHolder::Capture)).value();
    CableLeaseToken moved = std::move(kept);
    EXPECT_FALSE(kept.held());
    kept.give_back();
    EXPECT_EQ(first.holder(), CableHolder::Capture) << "the moved-from token holds nothing";

    moved = std::move(second.take(CableHolder::McuDebug)).value();
    EXPECT_EQ(first.holder(), std::nullopt) << "assigning over a token gives its cable back";
    EXPECT_EQ(second.holder(), CableHolder::McuDebug);
    moved = CableLeaseToken{};
    EXPECT_EQ(second.holder(), std::nullopt);
}

// A worker that carries the token gives the cable back when it ends by itself, on its own thread,
// and a token may outlive the lease it came from.
TEST(CableLease, ATokenEndsWithTheWorkerThatCarriesIt) {
    CableLease lease;
    std::thread worker([token = std::move(lease.take(CableHolder::HpsRelay)).value()] {});  // never gives it back itself
    EXPECT_TRUE(test::wait_until([&] { return !lease.holder(); })) << "given back before anyone joins the worker";
    worker.join();

    std::optional<CableLease> gone(std::in_place);
    std::thread late([token = std::move(gone->take(CableHolder::De1BoardControl)).value()] {});
    gone.reset();
    late.join();
}

}  // namespace
}  // namespace qv::backends
