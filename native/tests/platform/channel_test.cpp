/*
 * Drives channels from both ends: copies of a sender push values in, and one receiver takes them
 * out by polling, blocking or waiting with a limit. The cases rest on one rule: a receiver sees
 * disconnection only after the queue is drained and the last sender is gone. To end the life of
 * one end at a chosen point, a test moves it into a local of an inner block. Threads come in where
 * one end has to block while the other acts, and they are joined before the test ends.
 */
#include "platform/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(Channel, DrainsQueuedValuesBeforeReportingDisconnected) {
    auto [tx, rx] = qv::platform::make_channel<int>();
    EXPECT_TRUE(rx.try_recv().empty());
    tx.send(1);
    tx.send(2);
    {
        // A copy would not do here: tx would still be a live sender, and the receiver would see an
        // empty channel instead of a disconnected one.
        auto dropped = std::move(tx);
    }
    auto first = rx.try_recv();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(*rx.try_recv(), 2);
    EXPECT_TRUE(rx.try_recv().disconnected());
    // With no sender left the blocking call returns at once; it would hang here if the disconnect
    // were missed.
    EXPECT_EQ(rx.recv(), std::nullopt);
}

TEST(Channel, StaysConnectedWhileAnyCopyOfTheSenderLives) {
    auto [tx, rx] = qv::platform::make_channel<int>();
    auto copy = tx;
    { auto gone = std::move(tx); }
    EXPECT_TRUE(rx.try_recv().empty());
    copy.send(7);
    { auto gone = std::move(copy); }
    EXPECT_EQ(*rx.try_recv(), 7);
    EXPECT_TRUE(rx.try_recv().disconnected());
}

TEST(Channel, ManyProducersDeliverEveryValue) {
    auto [tx, rx] = qv::platform::make_bounded_channel<int>(8);
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([sender = tx, p]() mutable {
            // Producer p covers p * 1000 to p * 1000 + 999, so p = 2, i = 5 sends 2005. The four
            // ranges do not overlap and fill 0 to 3999, one slot of seen for each value.
            for (int i = 0; i < 1000; ++i) sender.send(p * 1000 + i);
        });
    }
    { auto gone = std::move(tx); }
    std::vector<int> seen(4000, 0);
    while (auto value = rx.recv()) ++seen[*value];
    // Joining has to come after the receive loop: 4000 values do not fit in 8 places, so undrained
    // producers would stay blocked.
    for (auto& t : producers) t.join();
    for (int count : seen) EXPECT_EQ(count, 1);
}

TEST(Channel, BoundedChannelReportsFullAndBlocksUntilRoom) {
    auto [tx, rx] = qv::platform::make_bounded_channel<std::string>(1);
    EXPECT_EQ(tx.try_send("a"), qv::platform::TrySend::Sent);
    EXPECT_EQ(tx.try_send("b"), qv::platform::TrySend::Full);
    // The timed-out "b" must not be queued: the receiver later gets "a" and then "c".
    EXPECT_FALSE(tx.send_timeout("b", 20ms));

    std::atomic<bool> sent{false};
    std::thread producer([&, sender = tx]() mutable {
        sender.send("c");
        sent = true;
    });
    std::this_thread::sleep_for(30ms);
    // The pause gives the producer time to reach its blocked send. A late start cannot make this
    // check fail, it only makes it prove less.
    EXPECT_FALSE(sent.load());
    // Taking "a" frees the single place, and only then can the producer's send return and the join
    // finish.
    EXPECT_EQ(*rx.try_recv(), "a");
    producer.join();
    EXPECT_TRUE(sent.load());
    EXPECT_EQ(*rx.recv_timeout(30s), "c");
}

TEST(Channel, SenderLearnsTheReceiverIsGoneEvenWhileBlocked) {
    auto [tx, rx] = qv::platform::make_bounded_channel<int>(1);
    tx.send(1);
    // -1 stands for no result yet, so a send that never returned cannot pass for a failed one.
    std::atomic<int> result{-1};
    std::thread producer([&, sender = tx]() mutable { result = sender.send(2) ? 1 : 0; });
    std::this_thread::sleep_for(20ms);
    { auto gone = std::move(rx); }
    producer.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(tx.try_send(3), qv::platform::TrySend::Disconnected);
    EXPECT_FALSE(tx.send(4));
}

TEST(Channel, ReceiveTimeoutReportsEmptyThenValue) {
    auto [tx, rx] = qv::platform::make_channel<int>();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(rx.recv_timeout(30ms).empty());
    // The bound is 5 ms below the requested wait to leave room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);
    std::thread late([sender = tx]() mutable {
        std::this_thread::sleep_for(10ms);
        sender.send(5);
    });
    // 30 s is only a ceiling for a loaded machine; the value comes after about 10 ms.
    EXPECT_EQ(*rx.recv_timeout(30s), 5);
    late.join();
}

TEST(Oneshot, CarriesOneValueThenDisconnects) {
    auto [reply, answer] = qv::platform::make_oneshot<int>();
    EXPECT_TRUE(reply.send(42));
    EXPECT_FALSE(reply.send(43));
    EXPECT_EQ(*answer.try_recv(), 42);
    EXPECT_TRUE(answer.try_recv().disconnected());
}

TEST(Oneshot, DroppedWithoutReplyIsDisconnected) {
    auto [reply, answer] = qv::platform::make_oneshot<int>();
    // The reply end lives in the thread's closure and goes with it, without having sent anything.
    std::thread worker([r = std::move(reply)]() mutable { (void)r; });
    worker.join();
    EXPECT_TRUE(answer.recv_timeout(30s).disconnected());
}

TEST(Oneshot, ReplyToAGoneReceiverFails) {
    auto [reply, answer] = qv::platform::make_oneshot<int>();
    { auto gone = std::move(answer); }
    EXPECT_FALSE(reply.receiver_alive());
    EXPECT_FALSE(reply.send(1));
}
