#pragma once
// Posting a report to the report service, and what a failed post does.
//
// The service is reached over plain HTTP at http://<ReportServer>/pavrino-ihm/pavrino-set.php, where
// ReportServer ([WebMonitoring] in the configuration file) is host[:port]. The body is the XML document
// itself, sent with the header "Content-Type: multipart/form-data" (no boundary: the service reads the
// body as it is) and without "Expect:". The connection must be made within 2 s and the whole exchange
// end within 5 s, so a silent server never holds a caller longer. No proxy is used: reports go to the
// configured server only.
//
// A failure from the socket layer carries the socket error number the service's operators know: 11001
// host not found, 10061 connection refused, and the system's error number for any other socket failure.
// A time-out and an HTTP error status (400 or more) carry none.
#include "receiver/shared_value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::web {

inline constexpr const char* ReportServicePath = "/pavrino-ihm/pavrino-set.php";
inline constexpr int HostNotFound = 11001;
inline constexpr int ConnectionRefused = 10061;

// The report service's address for a ReportServer setting, or why there is none (the memo line).
struct ReportEndpoint {
    std::string url;     // empty: nothing is posted
    std::string problem; // why nothing is posted (empty when `url` is set)
};
ReportEndpoint ReportServiceEndpoint(std::string_view reportServer);
// Whether a text is host[:port]: a host name (letters, digits, '-' in dot-separated labels), an IPv4
// address or a bracketed IPv6 address, then optionally ':' and a port 1..65535.
bool IsHostAndPort(std::string_view text);

struct UploadResult {
    bool ok = false;
    std::optional<int> socketError; // set when the failure came from the socket layer
    std::string detail;             // what failed, for tests and diagnostics
    bool cancelled = false;         // stopped by Cancel: not an upload failure
};

// The thread's HTTP client: posts one body at a time.
class ReportPoster {
public:
    virtual ~ReportPoster() = default;
    // POSTs `body` unchanged to `url`; the answer is read and ignored.
    virtual UploadResult Post(const std::string& url, const std::string& body) = 0;
    // Drops the connection: the next post opens a new one.
    virtual void Disconnect() = 0;
    // Any thread: ends a post in progress at once and makes every later one return at once, both with
    // `cancelled` set. The owner calls it when it stops, so that a silent server holds nobody.
    virtual void Cancel() {}
};

struct HttpTimeouts {
    long connectMs = 2000;
    long totalMs = 5000;
    // How long a connection to one of the host's address families is tried before the other is tried too.
    long happyEyeballsMs = 200;
    // The longest the transfer waits between two looks at the cancel flag when nothing wakes it; Cancel
    // wakes it at once, so this only bounds a wake-up that was lost.
    int pollSliceMs = 1000;
};

// The report service's client time-outs: the defaults, or, where the environment sets
// ONDREL_HTTP_TIMEOUT_MS (a whole number of milliseconds), that for the connection and the whole transfer
// (tests of a server that never answers give a time-out longer than any test).
HttpTimeouts ReportServiceTimeouts();

// Sets up the HTTP library; call once on the main thread before any client exists (its global set-up is
// not thread-safe). Later calls do nothing.
void InitHttpLibrary();
// A client with a connection handle of its own (InitHttpLibrary first).
std::unique_ptr<ReportPoster> MakeHttpPoster(HttpTimeouts timeouts = HttpTimeouts());

// The socket error number of a libcurl result (`curlCode`, a CURLcode) and the system error number it
// recorded (`osErrno`, CURLINFO_OS_ERRNO): nothing for results that are not socket failures.
std::optional<int> SocketErrorNumber(int curlCode, long osErrno);

// The upload rule, for one failed upload: the count goes up by one (wrapping), its text becomes the
// failure count's text, the socket error number (when there is one) the error number's text, and reporting
// is switched off when the number is 11001 (host not found) and the count is above 4.
struct UploadFailureOutcome {
    std::string NbErrTxt;                // the failure count's new text
    std::optional<std::string> NumErrTxt; // the error number's new text; unchanged when empty
    bool switchReportingOff = false;
};
UploadFailureOutcome CountUploadFailure(receiver::SharedValue<uint16_t>& WebErrorCount, std::optional<int> socketError);

} // namespace ondrel::web
