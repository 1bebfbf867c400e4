#pragma once
// Which URLs the updater may reach: https anywhere, plain http only to this machine, never with
// a user name or password, and at most three redirects.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "updater/update_error.h"

namespace qv::updater {

inline constexpr std::size_t kMaxRedirects = 3;

// UnsafeUrl unless the text is untrimmed-clean, free of control characters, an absolute URL as
// the HTTP client parses it, https (or http to a loopback host), and without credentials.
base::Status<UpdateError> validate_update_url(std::string_view url);

// "localhost" in any case, "127.0.0.1", "::1" and "[::1]"; nothing else.
bool is_loopback_host(std::string_view host);

// The download's redirect decision: follow only while at most three URLs precede the target and
// the target passes the URL rule.
bool is_safe_update_url(const std::string& target, const std::vector<std::string>& earlier);

}  // namespace qv::updater
