// One HTTPS GET within fixed limits, for the calendar feeds: https only, certificates checked,
// no redirects, cookies, stored credentials or proxies' secrets, and a capped body. The address
// is secret: it never appears in an error, a log or anything this returns.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sorvik::platform {

// Each step of a fetch has its own time limit, and the whole fetch one more.
struct HttpLimits {
  std::chrono::milliseconds resolve{5000};   // the host's name looked up
  std::chrono::milliseconds connect{7000};   // from the name to a connection
  std::chrono::milliseconds send{8000};      // from the connection to the request sent (the TLS handshake included)
  std::chrono::milliseconds receive{12000};  // from the request, and then between any two pieces of the answer
  std::chrono::milliseconds total{40000};
  std::size_t max_body = 10485760;
};

// How far a fetch has come, each time counted from its start; none for a step not reached yet.
struct FetchProgress {
  using ms = std::chrono::milliseconds;
  ms now{0};
  std::optional<ms> resolved, connected, sent;
  std::optional<ms> received;  // when the last piece of the answer came
};

// Whether the step the fetch is in has overrun its own limit.
bool step_limit_passed(const HttpLimits& limits, const FetchProgress& at);

struct HttpReply {
  long status = 0;
  std::string body;  // kept only for status 200
};

struct HttpFailure {
  enum class Kind : unsigned char {
    no_connection,  // anything that failed before the status was known, a failed read, a time limit
    too_large,      // the body grew beyond the limit
  };
  Kind kind = Kind::no_connection;
  std::string reason;  // a fixed English text for diagnosis; never holds the address
};

// GET https://<host><target> on port 443 with the user agent "Sorvik/1.0". `target` is the path
// and, when there is one, "?" and the query, sent as given. A status other than 200 is a reply
// whose body was not read.
//
// Test builds only: SORVIK_TEST_CONNECT_TO ("HOST:443:127.0.0.1:PORT", several joined by ",")
// sends the connection elsewhere and SORVIK_TEST_CA_FILE names the only trusted authorities.
Result<HttpReply, HttpFailure> https_get(std::string_view host, std::string_view target, const HttpLimits& limits = {});

}  // namespace sorvik::platform
