// Prints the screen buffer's throughput on 100 MB of mixed console output (colour prompts,
// plain lines, cursor and title sequences, multi-byte text) fed in 4096-byte reads, next to the
// fastest baud rate the terminal accepts: the buffer must keep up with the wire many times over.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "terminal/terminal_screen.h"

int main() {
    constexpr std::size_t kTotal = 100u * 1000u * 1000u;
    constexpr std::size_t kRead = 4096;
    constexpr double kFastestBaud = 4'000'000.0;  // the highest rate an agent may set (the grid stops at 3,000,000)
    const std::string pattern =
        "\x1B[1;32mroot@board\x1B[0m:\x1B[1;34m/var/log\x1B[0m# dmesg | tail\r\n"
        "[   12.345678] usb 1-1: new high-speed USB device number 2 using ehci-platform\r\n"
        "\x1B]0;root@board: /var/log\x07\x1B[2K\rprogress 42% \x1B[38;5;208m####\x1B[38;2;10;200;30m####\x1B[0m\r\n"
        "temp 23.5\xC2\xB0" "C  \xE2\x82\xAC 1.00  \xE6\xB8\xAC\xE8\xA9\xA6\tok\r\n";
    std::string chunk;
    while (chunk.size() < 1u << 20) chunk += pattern;

    qv::terminal::TerminalScreen screen;
    std::size_t fed = 0;
    const auto start = std::chrono::steady_clock::now();
    while (fed < kTotal) {
        for (std::size_t at = 0; at < chunk.size() && fed < kTotal; at += kRead) {
            const std::size_t n = std::min({kRead, chunk.size() - at, kTotal - fed});
            qv::terminal::terminal_feed_bytes(screen, std::string_view(chunk).substr(at, n), 1);
            fed += n;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double bytes_per_second = static_cast<double>(fed) / seconds;
    const double wire_bytes_per_second = kFastestBaud / 10.0;  // 8N1: 10 bits a byte
    std::printf("terminal screen: %.1f MB in %.3f s = %.1f MB/s; fastest baud %.0f carries %.2f MB/s (%.0fx headroom); %zu lines kept\n",
                fed / 1e6, seconds, bytes_per_second / 1e6, kFastestBaud, wire_bytes_per_second / 1e6,
                bytes_per_second / wire_bytes_per_second, screen.lines.size());
    return bytes_per_second > wire_bytes_per_second ? 0 : 1;
}
