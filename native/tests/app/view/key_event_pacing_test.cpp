// How queued keys and characters are shared out over frames.
#include "app/view/key_event_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::app::view {
namespace {

QueuedInput press(int key) { return {false, key, KeyAction::Press}; }
QueuedInput release(int key) { return {false, key, KeyAction::Release}; }
QueuedInput ch() { return {true, 0, KeyAction::Press}; }

constexpr int A = 65, B = 66, ENTER = 257, SHIFT = 340, CTRL = 341;

TEST(KeyEventPacing, AKeyThatTypesNothingIsSeenDownInAFrameOfItsOwn) {
    const struct {
        const char* what;
        std::vector<QueuedInput> queue;
        std::size_t share;
    } cases[] = {
        {"nothing queued", {}, 0},
        {"characters alone all go", {ch(), ch(), ch()}, 3},
        {"typed letters go together, presses and releases", {press(A), ch(), release(A), press(B), ch(), release(B)}, 6},
        {"Enter after the line: its release waits", {press(A), ch(), release(A), press(ENTER), release(ENTER)}, 4},
        {"typing after Enter waits for the next frame", {press(ENTER), press(A), ch()}, 1},
        {"a modifier is seen down before the key it changes", {press(SHIFT), press(A), ch()}, 1},
        {"a shortcut's key types nothing: alone, its release waits", {press(A), release(CTRL), release(A)}, 1},
        {"a repeat of a key that types nothing counts as a press", {{false, ENTER, KeyAction::Repeat}, release(ENTER)}, 1},
        {"a release of a key pressed earlier goes at once", {release(ENTER), press(A), ch()}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(inputs_for_frame(c.queue), c.share) << c.what;
}

// "a", Enter, "b" typed within one wait for events: the Enter gets a frame after "a" and
// before "b", so the command line sends "a" alone.
TEST(KeyEventPacing, AQuickLineAndEnterAndTheNextLineReachTheFramesInOrder) {
    std::vector<QueuedInput> queue = {press(A), ch(), release(A), press(ENTER), release(ENTER), press(B), ch(), release(B)};
    std::vector<std::vector<QueuedInput>> frames;
    while (!queue.empty()) {
        const auto n = inputs_for_frame(queue);
        ASSERT_GT(n, 0u);
        frames.emplace_back(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
    }
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames[0].size(), 4u);  // "a" typed, then Enter down
    EXPECT_EQ(frames[0].back().key, ENTER);
    EXPECT_EQ(frames[1].front().key, ENTER);  // Enter up only in the frame after, with "b"
    EXPECT_EQ(frames[1].front().action, KeyAction::Release);
}

}  // namespace
}  // namespace qv::app::view
