// A small HTTP server on 127.0.0.1 for the client tests, run by a thread of the test itself. It records
// every request it reads and answers each with the canned response, or, in the silent mode, accepts the
// connection and never answers.
#pragma once
#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct ReceivedRequest {
    std::string Method;
    std::string Target;
    std::vector<std::pair<std::string, std::string>> Headers;  // in the order received
    std::string Body;
    // Values of every header of that name (letter case ignored).
    std::vector<std::string> HeaderValues(const std::string& name) const;
};

class LoopbackHttpServer {
public:
    enum class Mode { Answer, Silent };

    explicit LoopbackHttpServer(Mode mode = Mode::Answer);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return FPort; }
    std::wstring Url(const std::string& path = "/") const;
    // The answer to every later request: status line text such as "404 Not Found", Content-Type, body.
    void SetResponse(std::string status, std::string contentType, std::string body);
    std::vector<ReceivedRequest> Requests() const;
    // Stops accepting and closes every connection, also the ones held open in the silent mode.
    void Stop();

private:
    void Serve() noexcept;
    void Handle(SOCKET client);

    Mode FMode;
    SOCKET FListener = INVALID_SOCKET;
    int FPort = 0;
    std::thread FThread;
    std::atomic<bool> FStopping{false};
    mutable std::mutex FLock;
    std::vector<ReceivedRequest> FRequests;
    std::vector<SOCKET> FHeld;
    std::string FStatus = "200 OK", FContentType = "text/plain", FBody;
};

// A loopback port on which nothing listens (bound once, then released).
int UnusedLoopbackPort();
