#pragma once
// A small HTTP/1.1 server for tests, on 127.0.0.1 at a port the system chooses. It reads each request
// (headers and a Content-Length body), keeps it, and answers with a fixed status, or never answers while
// it holds the connection open. One connection at a time; everything stays on the loopback interface.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ondrel::testing {

class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers; // as sent, in order
        std::string body;
        // The value of the first header of that name (names match without regard to case).
        std::optional<std::string> header(const std::string& name) const;
    };
    enum class Answer { Status, Never };

    explicit LoopbackHttpServer(int status = 200, Answer answer = Answer::Status, std::string answerBody = "OK");
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool listening() const { return port_ != 0; }
    uint16_t port() const { return port_; }
    // "127.0.0.1:<port>", as a ReportServer setting.
    std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

    std::vector<Request> requests() const;
    // Lets go of the connections held unanswered (Answer::Never): their clients see the end of the
    // connection. Any thread.
    void ReleaseHeldConnections();

    // A port on 127.0.0.1 that nothing listens on (taken and released at once).
    static uint16_t ClosedPort();

private:
    void Serve();
    bool ReadRequest(int fd, Request& request);

    int status_;
    Answer answer_;
    std::string answerBody_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<int> heldConnections_; // under mutex_
    std::thread thread_;
};

} // namespace ondrel::testing
