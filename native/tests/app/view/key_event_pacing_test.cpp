// How queued keys and characters are shared out over frames.
#include "app/view/key_event_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::app::view {
namespace {

QueuedInput press(int key) { return {false, false, key, KeyAction::Press}; }
QueuedInput release(int key) { return {false, false, key, KeyAction::Release}; }
QueuedInput modifier(int key, KeyAction action) { return {false, true, key, action}; }
QueuedInput ch() { return {true, false, 0, KeyAction::Press}; }
QueuedInput mouse(KeyAction action) { return {false, false, 0, action, true}; }

constexpr int A = 65, B = 66, ENTER = 257, SHIFT = 340, CTRL = 341;

TEST(KeyEventPacing, AKeyThatTypesNothingIsSeenDownInAFrameOfItsOwn) {
    const QueuedInput shift_down = modifier(SHIFT, KeyAction::Press), shift_up = modifier(SHIFT, KeyAction::Release);
    const QueuedInput ctrl_down = modifier(CTRL, KeyAction::Press), ctrl_up = modifier(CTRL, KeyAction::Release);
    const struct {
        const char* what;
        std::vector<QueuedInput> queue;
        FrameShare share;
    } cases[] = {
        {"nothing queued", {}, {0, false}},
        {"characters alone all go", {ch(), ch(), ch()}, {3, false}},
        {"typed letters go together", {press(A), ch(), release(A), press(B), ch(), release(B)}, {6, false}},
        {"capitals too: the modifier passes", {shift_down, press(A), ch(), release(A), shift_up, press(B), ch()}, {7, false}},
        {"Enter after the line ends the share", {press(A), ch(), release(A), press(ENTER), release(ENTER), press(B)}, {4, true}},
        {"typing after Enter waits", {press(ENTER), press(A), ch()}, {1, true}},
        {"a shortcut's key is down with its modifier", {ctrl_down, press(A), release(A), ctrl_up}, {2, true}},
        {"a repeat of a key that types nothing counts", {{false, false, ENTER, KeyAction::Repeat}, release(ENTER)}, {1, true}},
        {"a click ends the share", {press(A), ch(), mouse(KeyAction::Press), mouse(KeyAction::Release), press(B), ch()}, {3, false}},
        {"a mouse release passes", {mouse(KeyAction::Release), press(A), ch()}, {3, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(inputs_for_frame(c.queue, false), c.share) << c.what;

    // The frame after: releases only, then the rest.
    const std::vector<QueuedInput> after_enter = {release(ENTER), press(A), ch(), release(A)};
    EXPECT_EQ(inputs_for_frame(after_enter, true), (FrameShare{1, false}));
    EXPECT_EQ(inputs_for_frame(std::vector<QueuedInput>{press(A), ch()}, true), (FrameShare{0, false}));
    EXPECT_EQ(inputs_for_frame(std::vector<QueuedInput>{mouse(KeyAction::Release), mouse(KeyAction::Press)}, true),
              (FrameShare{1, false}));
}

// A click on the command line, "a" and Enter, all polled before one frame (the frame before was
// slow): the click goes alone, so the field it activates is no longer "just activated" when the
// Enter comes and sends the line.
TEST(KeyEventPacing, KeysTypedRightAfterAClickComeAFrameLater) {
    const std::vector<QueuedInput> queue = {mouse(KeyAction::Press), mouse(KeyAction::Release), press(A), ch(),
                                            release(A), press(ENTER), release(ENTER)};
    EXPECT_EQ(inputs_for_frame(queue, false), (FrameShare{1, false}));
    const std::span<const QueuedInput> rest(queue.begin() + 1, queue.end());
    EXPECT_EQ(inputs_for_frame(rest, false), (FrameShare{5, true})) << "the release, \"a\" and the Enter down";
}

// "a", Enter, "b" typed within one wait for events: "a" and the Enter go first, the Enter's
// release in a frame of its own, and "b" after it, so the command line sends "a" alone and
// has taken the keys back before "b" arrives.
TEST(KeyEventPacing, AQuickLineAndEnterAndTheNextLineReachTheFramesInOrder) {
    std::vector<QueuedInput> queue = {press(A), ch(), release(A), press(ENTER), release(ENTER), press(B), ch(), release(B)};
    std::vector<std::vector<QueuedInput>> frames;
    bool settling = false;
    for (int frame = 0; frame < 10 && !queue.empty(); ++frame) {
        const auto share = inputs_for_frame(queue, settling);
        settling = share.key_went_down;
        frames.emplace_back(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(share.count));
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(share.count));
    }
    ASSERT_TRUE(queue.empty());
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_EQ(frames[0].size(), 4u);  // "a" typed, then Enter down
    EXPECT_EQ(frames[0].back().key, ENTER);
    ASSERT_EQ(frames[1].size(), 1u);  // Enter up alone
    EXPECT_EQ(frames[1].front().action, KeyAction::Release);
    EXPECT_EQ(frames[2].size(), 3u);  // then "b"
}

}  // namespace
}  // namespace qv::app::view
