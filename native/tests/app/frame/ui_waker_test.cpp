// Waking the UI thread from a worker: nothing before the shell installs its wake-up, the
// installed one from any thread, and nothing again once the shell has taken it back.
#include "app/frame/ui_waker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> g_wakes{0};
void count_wake() { g_wakes.fetch_add(1); }

TEST(UiWaker, WakesThroughTheInstalledFunctionOnlyWhileItIsInstalled) {
    g_wakes = 0;
    qv::app::set_ui_waker(nullptr);
    qv::app::wake_ui();  // before the window exists: nothing to call

    qv::app::set_ui_waker(&count_wake);
    std::thread worker([] { qv::app::wake_ui(); });
    worker.join();
    qv::app::wake_ui();
    EXPECT_EQ(g_wakes.load(), 2);

    qv::app::set_ui_waker(nullptr);  // the window has closed
    qv::app::wake_ui();
    EXPECT_EQ(g_wakes.load(), 2);
}

}  // namespace
