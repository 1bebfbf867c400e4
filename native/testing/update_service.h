#pragma once
// A local update service for tests: an HTTP (or, given a certificate, HTTPS) server on
// 127.0.0.1 that answers each path with the reply a test set for it, and 404 otherwise.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/result.h"

namespace qv::testing {

struct ServiceReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool announce_length = true;                 // Content-Length, else the body ends at close
    std::optional<std::uint64_t> claimed_length;  // a Content-Length other than the body's
    std::uint64_t filler_bytes = 0;              // then this many 'x' bytes, made on the fly
    std::chrono::milliseconds stall{0};          // hold the connection open this long afterwards
};

// A certificate and key made for "localhost" and 127.0.0.1, and the file to trust them by.
struct TestCertificate {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

// Makes a self-signed certificate in `folder` with the openssl tool.
base::Result<TestCertificate, std::string> make_test_certificate(const std::filesystem::path& folder);

class UpdateService {
public:
    static base::Result<std::unique_ptr<UpdateService>, std::string> start(std::optional<TestCertificate> tls = std::nullopt);
    ~UpdateService();
    UpdateService(const UpdateService&) = delete;
    UpdateService& operator=(const UpdateService&) = delete;

    // "http://127.0.0.1:<port><path>", or "https://localhost:<port><path>" with TLS.
    std::string url(std::string_view path) const;
    void route(const std::string& path, ServiceReply reply);
    // Every request's head as received, oldest first.
    std::vector<std::string> requests() const;

private:
    UpdateService() = default;
    void serve();
    void answer(int fd);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qv::testing
