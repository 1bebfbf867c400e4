// The progress job: what one poll takes of the progress, the final message, a worker that ends
// without it, and the joins of a new start and of the drop.
#include "platform/progress_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace qv::platform {
namespace {

using namespace std::chrono_literals;

// What the worker sends. `percent` counts for a Progress step and `text` for a Final one; the
// helpers below leave the other field zero or empty.
struct Step {
    enum class Kind { Progress, Final };
    Kind kind = Kind::Progress;
    std::uint8_t percent = 0;
    std::string text;
};

// The job's record, read through record() while the job runs and handed back in `ended`. Its
// percent holds the highest progress taken so far, not the latest.
struct Running {
    std::string name;
    std::uint8_t percent = 0;
};

using Job = ProgressJob<Running, Step>;
using Poll = ProgressPoll<Running, Step>;

// The job's whole body, run on the worker with the sender.
using Script = std::function<void(Sender<Step>&)>;

// Packs the sender and the script into one payload. The worker body captures nothing, so the
// payload owns what it uses, and the sender lives until the script has returned or thrown.
void start(Job& job, std::string name, Script script) {
    struct Payload {
        Sender<Step> tx;
        Script script;
    };
    // Captures `script` by reference and moves from it, so this lambda has to run before the
    // function returns, and only once.
    job.start(Running{std::move(name), 0}, [&](Sender<Step> tx) { return Payload{std::move(tx), std::move(script)}; },
              [](Payload p) { p.script(p.tx); });
}

void progress(Sender<Step>& tx, std::uint8_t percent) { (void)tx.send(Step{Step::Kind::Progress, percent, {}}); }
void final_step(Sender<Step>& tx, std::string text) { (void)tx.send(Step{Step::Kind::Final, 0, std::move(text)}); }

// Drops polls that bring only progress. 5000 rounds of at least 1 ms give a stuck job five seconds
// or more; then a failure is recorded and an empty poll returned.
Poll poll_until_ended(Job& job) {
    for (int i = 0; i < 5000; ++i) {
        Poll p = job.poll();
        if (p.finished || p.worker_lost) return p;
        std::this_thread::sleep_for(1ms);
    }
    ADD_FAILURE() << "the job never ended";
    return {};
}

TEST(ProgressJob, APollTakesTheFramesLastProgressAndTheRecordOnlyRises) {
    Job job;
    EXPECT_FALSE(job.poll().progress) << "nothing started";
    std::promise<void> sent;
    std::promise<void> go;
    // std::function needs a copyable callable and std::future can only be moved, so the lambda
    // holds a shared future.
    start(job, "a", [&sent, go = go.get_future().share()](Sender<Step>& tx) {
        for (const std::uint8_t p : {30, 250, 20}) progress(tx, p);
        sent.set_value();
        go.wait();
        final_step(tx, "done");
    });
    ASSERT_TRUE(job.running());
    // All three values are queued by now and the worker is held at `go`, so the next poll takes
    // 30, 250 and 20 together and cannot meet the final message.
    sent.get_future().wait();

    const Poll frame = job.poll();
    EXPECT_EQ(frame.progress, 20) << "the last of the frame, even when lower";
    EXPECT_FALSE(frame.finished || frame.worker_lost || frame.ended);
    ASSERT_TRUE(job.record());
    EXPECT_EQ(job.record()->percent, 100) << "capped, and never lowered by the later 20";

    go.set_value();
    const Poll last = poll_until_ended(job);
    ASSERT_TRUE(last.finished);
    EXPECT_EQ(last.finished->text, "done");
    EXPECT_FALSE(last.worker_lost);
    ASSERT_TRUE(last.ended);
    EXPECT_EQ(last.ended->name, "a");
    EXPECT_FALSE(job.running());
    EXPECT_FALSE(job.poll().finished) << "the job ended once";
}

TEST(ProgressJob, AWorkerThatEndsWithoutItsFinalMessageIsLost) {
    const struct {
        const char* name;
        Script script;
    } cases[] = {
        {"returns", [](Sender<Step>& tx) { progress(tx, 40); }},
        {"throws", [](Sender<Step>& tx) {
             progress(tx, 40);
             throw std::runtime_error("lost");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        start(job, c.name, c.script);
        const Poll p = poll_until_ended(job);
        EXPECT_TRUE(p.worker_lost);
        EXPECT_FALSE(p.finished);
        ASSERT_TRUE(p.ended);
        EXPECT_EQ(p.ended->name, c.name);
        EXPECT_FALSE(job.running());
    }
}

TEST(ProgressJob, ANewStartAndTheDropWaitForTheEarlierThread) {
    auto earlier_done = std::make_shared<std::atomic<bool>>(false);
    std::promise<void> earlier_sent;
    // Sends its final message, then takes a while to finish.
    const auto slow_finish = [&earlier_sent, earlier_done](Sender<Step>& tx) {
        final_step(tx, "earlier");
        earlier_sent.set_value();
        std::this_thread::sleep_for(30ms);
        earlier_done->store(true);
    };

    Job job;
    start(job, "earlier", slow_finish);
    // The earlier final message has to be queued, and stay unpolled, before the new start, or the
    // check for a leftover message would prove nothing.
    earlier_sent.get_future().wait();
    start(job, "later", [](Sender<Step>& tx) { final_step(tx, "later"); });
    EXPECT_TRUE(earlier_done->load()) << "the new start joined the earlier thread";
    const Poll p = poll_until_ended(job);
    ASSERT_TRUE(p.finished);
    EXPECT_EQ(p.finished->text, "later") << "the earlier job's message went with its channel";

    earlier_done->store(false);
    // A promise can be fulfilled once and gives out its future once, so the second run needs a
    // fresh one. `slow_finish` holds it by reference and so uses the replacement.
    earlier_sent = {};
    {
        Job dropped;
        start(dropped, "earlier", slow_finish);
        earlier_sent.get_future().wait();
    }
    EXPECT_TRUE(earlier_done->load()) << "the drop joined the thread";
}

}  // namespace
}  // namespace qv::platform
