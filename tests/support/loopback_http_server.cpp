/*
 * Serves HTTP on the loopback interface from a single background thread and records what clients
 * send. The constructor binds and listens, then starts Serve, which takes one connection at a
 * time, parses it with ReadRequest, stores the request and either answers or keeps the socket
 * open. requests_ and heldConnections_ are shared with the callers' threads under mutex_. A byte
 * written to the wake pipe ends the thread, and the destructor closes the descriptors only after
 * joining it.
 */
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ondrel::testing {

namespace {

std::string Lower(std::string s)
{
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    const size_t from = s.find_first_not_of(" \t");
    const size_t to = s.find_last_not_of(" \t");
    // A string of blanks only has no first character to keep and gives an empty one.
    return from == std::string::npos ? std::string() : s.substr(from, to - from + 1);
}

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

uint16_t BoundPort(int fd)
{
    // After a bind to port 0 only the socket knows which port the system chose; 0 here means the
    // lookup failed.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return 0;
    return ntohs(bound.sin_port);
}

} // namespace

std::optional<std::string> LoopbackHttpServer::Request::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (Lower(key) == Lower(name))
            return value;
    return std::nullopt;
}

LoopbackHttpServer::LoopbackHttpServer(int status, Answer answer, std::string answerBody)
    : status_(status), answer_(answer), answerBody_(std::move(answerBody))
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Any failure here leaves port_ at 0, so listening() is false, and no thread is started.
    const sockaddr_in address = Loopback(0);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 8) != 0 || ::pipe(wakeFds_) != 0)
        return;
    port_ = BoundPort(listenFd_);
    // Started last, since Serve uses the listening socket and the wake pipe from its first step.
    thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    if (wakeFds_[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const auto n = ::write(wakeFds_[1], &c, 1);
    }
    // After the join nothing else touches the descriptors, so they are closed without the lock. A
    // request being read is finished or timed out first.
    if (thread_.joinable())
        thread_.join();
    for (int fd : heldConnections_)
        ::close(fd);
    for (int fd : {listenFd_, wakeFds_[0], wakeFds_[1]})
        if (fd >= 0)
            ::close(fd);
}

uint16_t LoopbackHttpServer::ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(0);
    uint16_t port = 0;
    // Bound but never put into listen, so a connection to this port is refused.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        port = BoundPort(fd);
    if (fd >= 0)
        ::close(fd);
    return port;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    // Returns a copy, as the serving thread may append to the list at any moment.
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::ReleaseHeldConnections()
{
    // Shut down, not closed: the numbers stay the server's until it goes.
    std::lock_guard lock(mutex_);
    for (int fd : heldConnections_)
        ::shutdown(fd, SHUT_RDWR);
}

bool LoopbackHttpServer::ReadRequest(int fd, Request& request)
{
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    // The search covers all data so far, so a blank line split between two reads is still found. A
    // closed connection, an error or the receive timeout gives up the request.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(n));
    }
    const std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.find(' ', space1 + 1);
    request.method = requestLine.substr(0, space1);
    // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the target is the 2 characters from 5,
    // "/a".
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    while (lineEnd != std::string::npos) {
        // Skips the CR LF of the line before. The last header has none after it, because head
        // stops before the blank line, so lineEnd becomes npos and the loop ends after it.
        const size_t from = lineEnd + 2;
        lineEnd = head.find("\r\n", from);
        const std::string line = head.substr(from, lineEnd == std::string::npos ? std::string::npos : lineEnd - from);
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    const size_t length = std::stoul(request.header("Content-Length").value_or("0"));
    // The reads above may already have brought part of the body; it starts after the 4 bytes of
    // the blank line, and only the rest is awaited.
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < length) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        request.body.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

void LoopbackHttpServer::Serve()
{
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        // Checked before the listening socket, so a stop wins over a client that is waiting.
        if (fds[1].revents)
            return;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // A client that stops sending mid-request does not hold the server.
        timeval limit{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        Request request;
        const bool complete = ReadRequest(fd, request);
        if (complete && answer_ == Answer::Never) {
            std::lock_guard lock(mutex_);
            requests_.push_back(std::move(request));
            heldConnections_.push_back(fd); // open, unanswered, until the server goes
            // Skips the close below; the loop goes on to serve other clients while this one is
            // held.
            continue;
        }
        // Stored before the answer is sent, so a client that has its answer finds its request in
        // requests(). An incomplete request is neither stored nor answered, just closed.
        if (complete) {
            std::lock_guard lock(mutex_);
            requests_.push_back(std::move(request));
        }
        if (complete) {
            const std::string answer = "HTTP/1.1 " + std::to_string(status_) + " Status\r\nContent-Length: " +
                                       std::to_string(answerBody_.size()) + "\r\nConnection: close\r\n\r\n" +
                                       answerBody_;
            size_t sent = 0;
            while (sent < answer.size()) {
                // send may take only part of the answer, hence the loop. MSG_NOSIGNAL turns a
                // client that has gone into an error instead of a SIGPIPE that would end the test
                // program.
                const ssize_t n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
        }
        ::close(fd);
    }
}

} // namespace ondrel::testing
