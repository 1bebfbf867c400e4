// How queued keys and characters are shared out over frames.
#include "app/view/key_event_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::app::view {
namespace {

QueuedInput press(int key) { return {false, key, KeyAction::Press}; }
QueuedInput release(int key) { return {false, key, KeyAction::Release}; }
QueuedInput ch() { return {true, 0, KeyAction::Press}; }

constexpr int A = 65, B = 66, ENTER = 257, SHIFT = 340;

TEST(KeyEventPacing, AFrameSeesEachPressBeforeItsReleaseAndBeforeWhatFollows) {
    const struct {
        const char* what;
        std::vector<QueuedInput> queue;
        std::size_t share;
    } cases[] = {
        {"nothing queued", {}, 0},
        {"characters alone all go", {ch(), ch(), ch()}, 3},
        {"a press keeps its character, its release waits", {press(A), ch(), release(A)}, 2},
        {"a release of a key pressed earlier goes with what follows", {release(A), press(B), ch(), release(B)}, 3},
        {"Enter released in the same poll waits a frame", {ch(), press(ENTER), release(ENTER)}, 2},
        {"typing after Enter waits for the next frame", {press(ENTER), press(A), ch()}, 1},
        {"a held modifier is seen before the key it changes", {press(SHIFT), press(A), ch()}, 1},
        {"a repeat counts as a press", {{false, A, KeyAction::Repeat}, release(A)}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(inputs_for_frame(c.queue), c.share) << c.what;
}

TEST(KeyEventPacing, AQuickLineAndEnterAndTheNextLineReachTheFramesInOrder) {
    // "a", Enter, "b" typed within one wait for events: Enter gets a frame of its own after "a".
    std::vector<QueuedInput> queue = {press(A), ch(), release(A), press(ENTER), release(ENTER), press(B), ch(), release(B)};
    std::vector<std::vector<QueuedInput>> frames;
    while (!queue.empty()) {
        const auto n = inputs_for_frame(queue);
        ASSERT_GT(n, 0u);
        frames.emplace_back(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
    }
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[1].size(), 2u);  // release of A, then Enter down
    EXPECT_EQ(frames[1][1].key, ENTER);
    EXPECT_EQ(frames[2][0].action, KeyAction::Release);  // Enter up only in the frame after
    EXPECT_EQ(frames[2][0].key, ENTER);
}

}  // namespace
}  // namespace qv::app::view
