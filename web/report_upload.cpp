/*
 * Checks a host[:port] setting and builds the service URL from it, posts a body there with
 * libcurl, and turns a failure into the texts and the switch-off decision its caller needs. The
 * client keeps one easy handle for the request options and one multi handle that drives the
 * transfer and holds the connection between posts. Post and Disconnect belong to one thread.
 * Cancel may come from another, and shares with them only the atomic flag and the mutex-guarded
 * multi handle. InitHttpLibrary has to run before a client is made.
 */
#include "web/report_upload.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <mutex>

namespace ondrel::web {

namespace {

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Takes the name apart label by label at each dot. An empty label is refused, so "a..b" and a
// trailing dot fail. An IPv4 address passes as four labels of digits.
bool IsHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    while (true) {
        const size_t dot = host.find('.');
        const std::string_view label = host.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label)
            if (!IsAlnum(c) && c != '-')
                return false;
        if (dot == std::string_view::npos)
            return true;
        host.remove_prefix(dot + 1);
    }
}

bool IsBracketedIpv6(std::string_view host)
{
    // The shortest text accepted is "[::]", four characters. Beyond the brackets, only the
    // character set and the presence of a colon are checked.
    if (host.size() < 4 || host.front() != '[' || host.back() != ']')
        return false;
    const std::string_view inside = host.substr(1, host.size() - 2);
    if (inside.find(':') == std::string_view::npos)
        return false;
    for (const char c : inside)
        if (!IsHex(c) && c != ':' && c != '.')
            return false;
    return true;
}

bool IsPort(std::string_view text)
{
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    // from_chars takes no sign or leading space for an unsigned value and stops at the first
    // non-digit, so "80a" fails on the end check. Five digits can still exceed the range: 65536 is
    // parsed, then refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 1 && value <= 65535;
}

// Claims every byte as consumed, because libcurl ends the transfer with a write error when the
// callback returns a different count.
size_t DiscardAnswer(char*, size_t size, size_t count, void*) { return size * count; }

// Progress callback: a non-zero answer makes libcurl abort the transfer.
int AbortWhenCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(cancelled)->load(std::memory_order_acquire) ? 1 : 0;
}

class CurlPoster final : public ReportPoster {
public:
    explicit CurlPoster(HttpTimeouts timeouts)
        : timeouts_(timeouts), handle_(curl_easy_init()), multi_(curl_multi_init())
    {
        headers_ = curl_slist_append(nullptr, "Content-Type: multipart/form-data");
        // A header name with nothing after the colon tells libcurl to leave out the header it
        // would otherwise add itself.
        if (headers_)
            headers_ = curl_slist_append(headers_, "Expect:");
    }
    ~CurlPoster() override
    {
        // The easy handle goes first, since it still refers to the header list and libcurl wants
        // easy handles cleaned up before their multi handle.
        if (handle_)
            curl_easy_cleanup(handle_);
        if (multi_)
            curl_multi_cleanup(multi_);
        curl_slist_free_all(headers_);
    }
    CurlPoster(const CurlPoster&) = delete;
    CurlPoster& operator=(const CurlPoster&) = delete;

    UploadResult Post(const std::string& url, const std::string& body) override
    {
        if (cancelled_.load(std::memory_order_acquire))
            return Cancelled();
        if (!handle_ || !headers_ || !multi_)
            return {false, std::nullopt, "no HTTP connection handle"};
        CURL* h = handle_;
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        // Keeps libcurl from using signals for its time-outs, which would not suit a program with
        // several threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeouts_.connectMs);
        curl_easy_setopt(h, CURLOPT_HAPPY_EYEBALLS_TIMEOUT_MS, timeouts_.happyEyeballsMs);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeouts_.totalMs);
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so the body must stay alive until Perform
        // returns; the caller's reference ensures that. The explicit size below lets the body
        // contain zero bytes.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, DiscardAnswer);
        // libcurl calls the progress callback only when this option is off.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, AbortWhenCancelled);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &cancelled_);
        const CURLcode code = Perform(h);
        if (code == CURLE_ABORTED_BY_CALLBACK && cancelled_.load(std::memory_order_acquire))
            return Cancelled();
        if (code != CURLE_OK) {
            long osErrno = 0;
            curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
            return {false, SocketErrorNumber(code, osErrno), curl_easy_strerror(code)};
        }
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        // libcurl reports CURLE_OK for an HTTP error answer as well, so the status needs its own
        // check. There is no socket error number to pass on here.
        if (status >= 400)
            return {false, std::nullopt, "HTTP status " + std::to_string(status)};
        return {true, std::nullopt, {}};
    }

    void Cancel() override
    {
        // The flag is set before the wake-up, so the woken loop finds it set. The lock keeps
        // Disconnect from freeing the multi handle during the call. Nothing clears the flag, so
        // the client stays cancelled.
        cancelled_.store(true, std::memory_order_release);
        const std::lock_guard<std::mutex> lock(multiMutex_);
        if (multi_)
            curl_multi_wakeup(multi_); // callable from any thread: ends the transfer loop's wait now
    }

    void Disconnect() override
    {
        // New handles hold no connection; the old one's connection is closed with the old multi handle,
        // which keeps the connection cache.
        if (handle_)
            curl_easy_cleanup(handle_);
        // Replaced outside the lock because Cancel never touches the easy handle.
        handle_ = curl_easy_init();
        const std::lock_guard<std::mutex> lock(multiMutex_);
        if (multi_)
            curl_multi_cleanup(multi_);
        multi_ = curl_multi_init();
    }

private:
    static UploadResult Cancelled() { return {false, std::nullopt, "cancelled", true}; }

    // Runs one transfer through the multi handle, whose wait Cancel can interrupt; the progress callback
    // then aborts the transfer, and the flag is looked at after every wait as well.
    CURLcode Perform(CURL* h)
    {
        if (curl_multi_add_handle(multi_, h) != CURLM_OK)
            return CURLE_FAILED_INIT;
        CURLcode code = CURLE_OK;
        bool done = false;
        while (!done) {
            int running = 0;
            if (curl_multi_perform(multi_, &running) != CURLM_OK) {
                code = CURLE_FAILED_INIT;
                break;
            }
            int left = 0;
            // The transfer's result arrives only as a message in this queue, so the queue is
            // emptied after each perform call. A finished transfer is accepted before the cancel
            // flag is looked at, so a late Cancel does not discard its result.
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == h) {
                    code = message->data.result;
                    done = true;
                }
            }
            if (done)
                break;
            if (cancelled_.load(std::memory_order_acquire)) {
                code = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            // The wait also ends early on socket activity, libcurl's own timers or a wake-up,
            // including one sent just before the wait began. The minimum of 1 ms keeps a slice of
            // zero from making this a busy loop.
            if (curl_multi_poll(multi_, nullptr, 0, std::max(timeouts_.pollSliceMs, 1), nullptr) != CURLM_OK) {
                code = CURLE_FAILED_INIT;
                break;
            }
        }
        // Every way out of the loop passes here, since the easy handle must be detached before the
        // next Post can add it again.
        curl_multi_remove_handle(multi_, h);
        return code;
    }

    HttpTimeouts timeouts_;
    CURL* handle_ = nullptr;
    // Replaced only by Disconnect (the posting thread); Cancel, from any thread, reads it under the lock.
    std::mutex multiMutex_;
    CURLM* multi_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::atomic<bool> cancelled_{false};
};

} // namespace

bool IsHostAndPort(std::string_view text)
{
    std::string_view host = text;
    std::string_view port;
    // Brackets are handled first because an IPv6 address contains colons itself: "[::1]:8080"
    // splits into "[::1]" and "8080". Without brackets the first colon splits the text, so "::1"
    // leaves ":1" as the port and is refused.
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos)
            return false;
        host = text.substr(0, close + 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            port = rest.substr(1);
            if (!IsPort(port))
                return false;
        }
        return IsBracketedIpv6(host);
    }
    if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (!IsPort(port))
            return false;
    }
    return IsHostName(host);
}

ReportEndpoint ReportServiceEndpoint(std::string_view reportServer)
{
    if (reportServer.empty())
        return {{}, "ReportServer is empty in [WebMonitoring]: reception reports are not posted"};
    // The check also keeps a path or user name out of the URL, as '/' and '@' are not allowed in a
    // host name.
    if (!IsHostAndPort(reportServer))
        return {{}, "ReportServer \"" + std::string(reportServer) +
                        "\" in [WebMonitoring] is not host[:port]: reception reports are not posted"};
    return {"http://" + std::string(reportServer) + ReportServicePath, {}};
}

void InitHttpLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpTimeouts ReportServiceTimeouts()
{
    HttpTimeouts timeouts;
    const char* text = std::getenv("ONDREL_HTTP_TIMEOUT_MS");
    if (!text)
        return timeouts;
    long ms = 0;
    const std::string_view value(text);
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
    // The whole text must be a positive number: "500" sets both limits to 500 ms, while "500ms" or
    // "0" leaves the defaults.
    if (error == std::errc() && end == value.data() + value.size() && ms > 0) {
        timeouts.connectMs = ms;
        timeouts.totalMs = ms;
    }
    return timeouts;
}

std::unique_ptr<ReportPoster> MakeHttpPoster(HttpTimeouts timeouts) { return std::make_unique<CurlPoster>(timeouts); }

std::optional<int> SocketErrorNumber(int curlCode, long osErrno)
{
    // The curl result is judged before the system error number, so a time-out yields nothing even
    // if an error number was recorded. A refused connection gets the fixed number 10061 in place
    // of the platform's own value.
    switch (curlCode) {
    case CURLE_OK:
    case CURLE_OPERATION_TIMEDOUT:
        return std::nullopt;
    case CURLE_COULDNT_RESOLVE_HOST:
        return HostNotFound;
    default:
        break;
    }
    if (osErrno == ECONNREFUSED)
        return ConnectionRefused;
    if (osErrno != 0)
        return static_cast<int>(osErrno);
    return std::nullopt;
}

UploadFailureOutcome CountUploadFailure(receiver::SharedValue<uint16_t>& WebErrorCount, std::optional<int> socketError)
{
    // The cast makes the count wrap like the stored one: after 65535 comes 0.
    const uint16_t count = static_cast<uint16_t>(WebErrorCount.fetch_add(1) + 1);
    UploadFailureOutcome outcome;
    outcome.NbErrTxt = std::to_string(count);
    if (socketError)
        outcome.NumErrTxt = std::to_string(*socketError);
    // An empty socketError never equals HostNotFound. The count includes failures of every kind,
    // so after four time-outs a host-not-found failure makes it 5 and switches reporting off.
    outcome.switchReportingOff = socketError == HostNotFound && count > 4;
    return outcome;
}

} // namespace ondrel::web
