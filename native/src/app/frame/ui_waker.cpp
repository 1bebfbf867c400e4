/*
 * One atomic pointer carries the wake-up between threads; the release store pairs with the acquire
 * load in wake_ui.
 */
#include "app/frame/ui_waker.h"

#include <atomic>

namespace qv::app {
namespace {

std::atomic<UiWakeFunction> g_wake{nullptr};

}  // namespace

void set_ui_waker(UiWakeFunction wake) { g_wake.store(wake, std::memory_order_release); }

void wake_ui() {
    if (auto wake = g_wake.load(std::memory_order_acquire)) wake();
}

}  // namespace qv::app
