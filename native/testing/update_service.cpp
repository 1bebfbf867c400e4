/*
 * Runs a small HTTP/1.1 server on a loopback port, with one accepting thread and one thread for
 * each connection. start binds the listener, loads the optional certificate and only then launches
 * serve, which hands accepted descriptors to answer. answer reads one request head, records it,
 * picks the reply by path and sends it before closing. The route table and the request list are
 * shared with the test's thread under one mutex. The destructor raises the stopping flag and joins
 * the threads before the TLS context goes.
 */
#include "testing/update_service.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstdlib>
#include <map>

#include "platform/loopback_socket.h"

namespace qv::testing {

struct UpdateService::State {
    std::optional<platform::LoopbackListener> listener;
    SSL_CTX* tls = nullptr;
    // Polled by serve and by the filler and stall loops in answer, so that the destructor's joins
    // need not wait for a long reply to finish.
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    // Appended to by the acceptor thread alone and read by the destructor after joining it, so it
    // needs no lock.
    std::vector<std::thread> connections;
    // Guards routes and requests. The listener and tls are set before the acceptor starts and are
    // not reassigned afterwards.
    mutable std::mutex mutex;
    std::map<std::string, ServiceReply> routes;
    std::vector<std::string> requests;
};

namespace {

std::string reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// One connection's byte pipe, plain or TLS.
class Pipe {
public:
    // Owns neither argument, so both must outlive the pipe. A null tls selects the plain socket.
    Pipe(platform::LoopbackStream& stream, SSL* tls) : stream_(stream), tls_(tls) {}
    int read(char* buffer, int size) {
        if (tls_) return SSL_read(tls_, buffer, size);
        auto got = stream_.recv_within(std::span<char>(buffer, static_cast<std::size_t>(size)), std::chrono::milliseconds(5000));
        // Every outcome but Bytes becomes -1, which answer treats like SSL_read's failures: it
        // gives the connection up.
        return got.outcome == platform::RecvOutcome::Bytes ? static_cast<int>(got.size) : -1;
    }
    bool write(std::string_view bytes) {
        if (tls_) {
            // Advances by the count SSL_write reports, and never calls it with zero bytes.
            while (!bytes.empty()) {
                const int put = SSL_write(tls_, bytes.data(), static_cast<int>(bytes.size()));
                if (put <= 0) return false;
                bytes.remove_prefix(static_cast<std::size_t>(put));
            }
            return true;
        }
        return stream_.send_all(bytes).ok();
    }

private:
    platform::LoopbackStream& stream_;
    SSL* tls_;
};

}  // namespace

base::Result<TestCertificate, std::string> make_test_certificate(const std::filesystem::path& folder) {
    TestCertificate made{folder / "service-cert.pem", folder / "service-key.pem"};
    // -nodes leaves the key without a passphrase, so the server can load it unattended. The
    // alternative names cover the localhost that url uses with TLS.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
                                " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
                                made.key.string() + "' -out '" + made.certificate.string() + "' >/dev/null 2>&1";
    // The tool's output is discarded, so the exit status is the only sign of failure.
    if (std::system(command.c_str()) != 0) return base::err(std::string("openssl could not make a certificate"));
    return made;
}

base::Result<std::unique_ptr<UpdateService>, std::string> UpdateService::start(std::optional<TestCertificate> tls) {
    std::unique_ptr<UpdateService> service(new UpdateService());
    // Must exist before the first early return, because the destructor dereferences state_
    // unchecked.
    service->state_ = std::make_unique<State>();
    auto listener = platform::LoopbackListener::bind(0, 16);
    if (!listener) return base::err(listener.error().text());
    service->state_->listener.emplace(std::move(*listener));
    if (tls) {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (!context || SSL_CTX_use_certificate_file(context, tls->certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, tls->key.c_str(), SSL_FILETYPE_PEM) != 1) {
            // The context belongs to this function until it is stored in the state; from then on
            // the destructor frees it.
            if (context) SSL_CTX_free(context);
            return base::err(std::string("the certificate could not be loaded"));
        }
        service->state_->tls = context;
    }
    // Started last, so the thread finds the listener and TLS context complete. The raw pointer
    // stays valid when the unique_ptr is moved out, and the destructor joins the thread before the
    // object goes.
    service->state_->acceptor = std::thread([raw = service.get()] { raw->serve(); });
    return service;
}

UpdateService::~UpdateService() {
    state_->stopping = true;
    // The acceptor is joined first because it appends to connections; joining those while it still
    // ran would race with the vector's growth. The context is freed last, as answer calls SSL_new
    // on it.
    if (state_->acceptor.joinable()) state_->acceptor.join();
    for (auto& connection : state_->connections) connection.join();
    if (state_->tls) SSL_CTX_free(state_->tls);
}

std::string UpdateService::url(std::string_view path) const {
    const std::string port = std::to_string(state_->listener->port());
    return (state_->tls ? "https://localhost:" : "http://127.0.0.1:") + port + std::string(path);
}

// Replaces an earlier reply for the same path. A request that has already copied its reply is not
// affected.
void UpdateService::route(const std::string& path, ServiceReply reply) {
    std::lock_guard lock(state_->mutex);
    state_->routes[path] = std::move(reply);
}

std::vector<std::string> UpdateService::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

void UpdateService::serve() {
    while (!state_->stopping) {
        // The wait is short so that stopping is noticed even when no client connects; accept's
        // outcome alone decides whether there is a connection.
        state_->listener->wait_for_connection(std::chrono::milliseconds(50));
        auto accepted = state_->listener->accept();
        if (accepted.outcome != platform::AcceptOutcome::Connection) continue;
        // Ownership leaves the accepted object as a plain int that the lambda can capture, and
        // answer puts it back into a UniqueFd first thing.
        const int fd = accepted.connection.release();
        state_->connections.emplace_back([this, fd] { answer(fd); });
    }
}

void UpdateService::answer(int fd) {
    platform::LoopbackStream stream{platform::UniqueFd(fd)};
    stream.set_blocking();
    // Declared after stream and so destroyed before it: the SSL is freed while its descriptor is
    // still open. SSL_set_fd does not pass ownership of the descriptor.
    std::unique_ptr<SSL, decltype(&SSL_free)> tls(nullptr, &SSL_free);
    if (state_->tls) {
        tls.reset(SSL_new(state_->tls));
        SSL_set_fd(tls.get(), fd);
        // A failed handshake returns before anything is recorded, so requests shows no trace of
        // it.
        if (SSL_accept(tls.get()) != 1) return;
    }
    Pipe pipe(stream, tls.get());

    std::string head;
    char buffer[4096];
    // The size is checked before each read, so the head can pass 65536 by up to 4095 bytes. Bytes
    // of a request body that arrive with the blank line stay in head. A peer that ends earlier
    // gets no reply and is not recorded.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const int got = pipe.read(buffer, sizeof buffer);
        if (got <= 0) return;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    // For "GET /latest HTTP/1.1" the spaces are at 3 and 11, so the path is the 7 characters from
    // 4, "/latest". A query string stays part of the path and must be in the route's key too.
    const auto first_space = head.find(' ');
    const auto second_space = head.find(' ', first_space + 1);
    const std::string path = head.substr(first_space + 1, second_space - first_space - 1);

    ServiceReply reply;
    reply.status = 404;
    reply.body = "not here";
    {
        // The reply is copied under the lock, so the slow sending below does not block route or
        // requests.
        std::lock_guard lock(state_->mutex);
        state_->requests.push_back(head);
        if (auto found = state_->routes.find(path); found != state_->routes.end()) reply = found->second;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    // claimed_length wins even when announce_length is false. Otherwise a 3-byte body with 10
    // filler bytes announces 13.
    if (reply.claimed_length) out += "Content-Length: " + std::to_string(*reply.claimed_length) + "\r\n";
    else if (reply.announce_length)
        out += "Content-Length: " + std::to_string(reply.body.size() + reply.filler_bytes) + "\r\n";
    out += "\r\n";
    out += reply.body;
    if (!pipe.write(out)) return;
    const std::string filler(64 * 1024, 'x');
    // One 64 KiB block is sent repeatedly, so memory use does not grow with filler_bytes: 150000
    // bytes go out as 65536, 65536 and 18928.
    for (std::uint64_t left = reply.filler_bytes; left > 0 && !state_->stopping;) {
        const auto piece = std::min<std::uint64_t>(left, filler.size());
        if (!pipe.write(std::string_view(filler.data(), piece))) return;
        left -= piece;
    }
    const auto until = std::chrono::steady_clock::now() + reply.stall;
    while (!state_->stopping && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The TLS closing alert has to go out before the sending side of the socket is shut.
    if (tls) SSL_shutdown(tls.get());
    (void)stream.shutdown_write();
    // Closing a socket with unread input can make TCP send a reset, which may cost the client the
    // end of the reply, so leftover input is read first, within limits.
    stream.drain(std::chrono::milliseconds(100), 65536);
}

}  // namespace qv::testing
