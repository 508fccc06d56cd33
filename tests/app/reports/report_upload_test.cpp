// Posting reports: the ReportServer setting, the socket error numbers, the upload rule as tables, and real
// posts to a server of the test on 127.0.0.1.
#include "web/report_upload.h"
#include "support/loopback_http_server.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

TEST(ReportServer, HostAndOptionalPortOnly)
{
    // The port, if given, lies between 1 and 65535, which is why 0, 65536 and an empty port fail.
    // An IPv6 address needs brackets, since in a bare "::1" the colons could not be told from the
    // one before a port. Schemes, paths, users, queries and fragments are refused because the text
    // is pasted into a URL, and a line break because it could start another header line.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"127.0.0.1:8080", true},
        {"127.0.0.1", true},
        {"reports.example.org", true},
        {"my-host:80", true},
        {"[::1]:8080", true},
        {"[::1]", true},
        {"", false},
        {"host:0", false},
        {"host:65536", false},
        {"host:", false},
        {"host:80:81", false},
        {"http://host", false},
        {"host/path", false},
        {"user@host", false},
        {"host?x=1", false},
        {"host#frag", false},
        {"ho st", false},
        {"-host", false},
        {"host.", false},
        {"::1", false},
        {"[::1", false},
        {"[::1]x", false},
        {"[zz::1]", false},
        {"host\r\nX: y", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(web::IsHostAndPort(text), valid) << text;
}

// Either the URL or the problem is filled, never both in these cases, so a caller can tell from an
// empty URL that nothing is to be posted. The two messages separate a setting left empty from one
// that is malformed, and the second quotes the offending text.
TEST(ReportServer, EndpointOrTheReasonNothingIsPosted)
{
    EXPECT_EQ(web::ReportServiceEndpoint("127.0.0.1:8080").url, "http://127.0.0.1:8080/pavrino-ihm/pavrino-set.php");
    EXPECT_TRUE(web::ReportServiceEndpoint("127.0.0.1:8080").problem.empty());
    const web::ReportEndpoint empty = web::ReportServiceEndpoint("");
    EXPECT_TRUE(empty.url.empty());
    EXPECT_EQ(empty.problem, "ReportServer is empty in [WebMonitoring]: reception reports are not posted");
    const web::ReportEndpoint bad = web::ReportServiceEndpoint("evil/../x");
    EXPECT_TRUE(bad.url.empty());
    EXPECT_EQ(bad.problem, "ReportServer \"evil/../x\" in [WebMonitoring] is not host[:port]: reception reports are not posted");
}

TEST(UploadFailure, SocketErrorNumbers)
{
    struct Case {
        int code;
        long osErrno;
        std::optional<int> number;
    };
    // A failed name lookup gets its number from the curl code alone, as the system error is 0. A
    // refused connection is translated, while other connect, send and receive errors pass their
    // system number through. A time-out has no number even when the system error is ETIMEDOUT.
    const std::vector<Case> cases = {
        {CURLE_COULDNT_RESOLVE_HOST, 0, web::HostNotFound},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, web::ConnectionRefused},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, ENETUNREACH},
        {CURLE_RECV_ERROR, ECONNRESET, ECONNRESET},
        {CURLE_SEND_ERROR, EPIPE, EPIPE},
        {CURLE_OPERATION_TIMEDOUT, ETIMEDOUT, std::nullopt},
        {CURLE_OPERATION_TIMEDOUT, 0, std::nullopt},
        {CURLE_GOT_NOTHING, 0, std::nullopt},
        {CURLE_OK, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(web::SocketErrorNumber(c.code, c.osErrno), c.number) << c.code << " " << c.osErrno;
}

TEST(UploadFailure, TheRuleCountsEveryFailureAndSwitchesOffOnlyOnHostNotFoundAboveFour)
{
    struct Case {
        const char* name;
        std::vector<std::optional<int>> failures;
        std::vector<bool> switchedOff; // after each failure
        std::string lastNumber;        // the error number's text after the last failure ("" unchanged)
    };
    const std::optional<int> none;
    // Switching off needs two things at once: this failure is host-not-found and the count, this
    // one included, is above four. In the second row the four earlier failures of other kinds
    // count, so a single 11001 as the fifth is enough. Seven refusals pass the count but never
    // have the right number.
    const std::vector<Case> cases = {
        {"five host-not-found", {11001, 11001, 11001, 11001, 11001}, {false, false, false, false, true}, "11001"},
        {"four others then host-not-found", {none, 10061, 104, none, 11001}, {false, false, false, false, true}, "11001"},
        {"refusals never", {10061, 10061, 10061, 10061, 10061, 10061, 10061}, std::vector<bool>(7, false), "10061"},
        {"a time-out has no number", {none}, {false}, ""},
    };
    for (const Case& c : cases) {
        receiver::SharedValue<uint16_t> count{0};
        std::string lastNumber;
        for (size_t i = 0; i < c.failures.size(); ++i) {
            const web::UploadFailureOutcome outcome = web::CountUploadFailure(count, c.failures[i]);
            EXPECT_EQ(outcome.NbErrTxt, std::to_string(i + 1)) << c.name;
            EXPECT_EQ(outcome.switchReportingOff, c.switchedOff[i]) << c.name << " failure " << i + 1;
            // A failure without a number leaves the text alone, so the last known number stays on
            // display.
            if (outcome.NumErrTxt)
                lastNumber = *outcome.NumErrTxt;
        }
        EXPECT_EQ(lastNumber, c.lastNumber) << c.name;
    }
    // The count has 16 bits, so one more failure after 65535 gives 0. The second call below works
    // on the same counter and brings it to 1, which means that host-not-found does not switch off
    // again until the count has climbed past four.
    receiver::SharedValue<uint16_t> wrapping{65535};
    EXPECT_EQ(web::CountUploadFailure(wrapping, 11001).NbErrTxt, "0");
    EXPECT_FALSE(web::CountUploadFailure(wrapping, 11001).switchReportingOff) << "1 is not above 4";
}

class HttpPost : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the library is initialised before a poster
    // is made.
    static void SetUpTestSuite() { web::InitHttpLibrary(); }
    // Goes through the same endpoint function as the setting, so the posts below also test the
    // path it appends.
    static std::string Url(const std::string& hostAndPort)
    {
        return web::ReportServiceEndpoint(hostAndPort).url;
    }
};

TEST_F(HttpPost, SendsTheBodyUnchangedWithTheServicesHeaders)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    auto poster = web::MakeHttpPoster();
    // Large enough that an HTTP client would otherwise ask the server to confirm with "Expect:".
    const std::string body = "<?xml version=\"1.0\"?><ZorvelReport>" + std::string(2 << 20, 'x') + "</ZorvelReport>";
    const web::UploadResult result = poster->Post(Url(server.hostAndPort()), body);
    EXPECT_TRUE(result.ok) << result.detail;
    ASSERT_EQ(server.requests().size(), 1u);
    const LoopbackHttpServer::Request request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/pavrino-ihm/pavrino-set.php");
    EXPECT_EQ(request.header("Content-Type"), "multipart/form-data");
    // Without this, a client may hold back a large body until the server has agreed to it, which
    // adds a round trip or a wait.
    EXPECT_EQ(request.header("Expect"), std::nullopt);
    EXPECT_EQ(request.body, body);

    // A dropped connection is made again for the next post.
    poster->Disconnect();
    EXPECT_TRUE(poster->Post(Url(server.hostAndPort()), "<a/>").ok);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(HttpPost, AnErrorStatusFailsWithoutANumberAndAClosedPortIsARefusal)
{
    for (const int status : {400, 404, 500}) {
        // The answer carries a long body of 100,000 bytes, yet the status alone makes the post
        // fail. The exchange itself worked, so there is no socket error to report.
        LoopbackHttpServer server(status, LoopbackHttpServer::Answer::Status, std::string(100000, 'y'));
        const web::UploadResult result = web::MakeHttpPoster()->Post(Url(server.hostAndPort()), "<a/>");
        EXPECT_FALSE(result.ok) << status;
        EXPECT_EQ(result.socketError, std::nullopt) << status;
    }
    LoopbackHttpServer redirect(302);
    EXPECT_TRUE(web::MakeHttpPoster()->Post(Url(redirect.hostAndPort()), "<a/>").ok) << "an answer below 400 succeeds";

    const uint16_t closed = LoopbackHttpServer::ClosedPort();
    // A port of 0 would make the next post meaningless, so the test stops here instead of
    // reporting a misleading result.
    ASSERT_NE(closed, 0);
    const web::UploadResult refused = web::MakeHttpPoster()->Post(Url("127.0.0.1:" + std::to_string(closed)), "<a/>");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.socketError, web::ConnectionRefused) << refused.detail;
}

} // namespace
} // namespace ondrel::testing
