#pragma once
// A pseudo-terminal standing in for a board's USB-UART: the test holds the master end (the
// board) and hands the slave's path to the code under test as its serial port. A small board
// program can answer each received line on its own thread.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace qv::test {

class PtyBoard {
public:
    PtyBoard() {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (::openpty(&master_, &slave_, name, &raw, nullptr) == 0) path_ = name;
        // A program the test starts must not inherit the board's end: pulling the cable
        // (closing the master) would otherwise leave the port alive in that program.
        for (int fd : {master_, slave_})
            if (fd >= 0) (void)::fcntl(fd, F_SETFD, FD_CLOEXEC);
        // The slave stays open here too, so the port keeps its settings between opens.
    }
    ~PtyBoard() {
        stop_answering();
        close_master();
        if (slave_ >= 0) ::close(slave_);
    }
    PtyBoard(const PtyBoard&) = delete;
    PtyBoard& operator=(const PtyBoard&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& port_path() const { return path_; }
    int slave_fd() const { return slave_; }

    // What the board prints.
    void print(std::string_view bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t put = ::write(master_, bytes.data() + at, bytes.size() - at);
            if (put <= 0) {
                pollfd w{master_, POLLOUT, 0};
                ::poll(&w, 1, 50);
                continue;
            }
            at += static_cast<std::size_t>(put);
        }
    }
    // Makes the next print reach the port as a separate read.
    void pause_between_reads() {
        ::tcdrain(master_);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

    // Everything the board has received so far (only while no answering program runs).
    std::string read_available(std::chrono::milliseconds wait = std::chrono::milliseconds(200)) {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            pollfd r{master_, POLLIN, 0};
            if (::poll(&r, 1, 10) > 0 && (r.revents & POLLIN) != 0) {
                char buf[4096];
                const ssize_t got = ::read(master_, buf, sizeof buf);
                if (got > 0) out.append(buf, static_cast<std::size_t>(got));
            }
        }
        return out;
    }

    // Runs `answer` for each line (CR LF or LF ended) the board receives; its result is printed.
    void answer_lines(std::function<std::string(const std::string&)> answer) {
        running_ = true;
        board_ = std::thread([this, answer = std::move(answer)] {
            std::string pending;
            while (running_) {
                pollfd r{master_, POLLIN, 0};
                if (::poll(&r, 1, 10) <= 0 || (r.revents & POLLIN) == 0) continue;
                char buf[1024];
                const ssize_t got = ::read(master_, buf, sizeof buf);
                if (got <= 0) continue;
                {
                    std::lock_guard lock(mutex_);
                    received_.append(buf, static_cast<std::size_t>(got));
                }
                pending.append(buf, static_cast<std::size_t>(got));
                for (auto lf = pending.find('\n'); lf != std::string::npos; lf = pending.find('\n')) {
                    std::string line = pending.substr(0, lf);
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    pending.erase(0, lf + 1);
                    print(answer(line));
                }
            }
        });
    }
    void stop_answering() {
        running_ = false;
        if (board_.joinable()) board_.join();
    }
    std::string received_by_board() {
        std::lock_guard lock(mutex_);
        return received_;
    }

    // Pulls the cable: the port's reads fail from now on.
    void close_master() {
        stop_answering();
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::atomic<bool> running_{false};
    std::thread board_;
    std::mutex mutex_;
    std::string received_;
};

}  // namespace qv::test
