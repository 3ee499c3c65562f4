/*
 * A small HTTP server for tests, bound to the loopback address on a port the system picks. The
 * constructor starts one thread that accepts connections and handles them one after another,
 * recording each complete request and sending the configured response, or holding the connection
 * open unanswered in silent mode. The response, the recorded requests and the held sockets are
 * shared with the test's thread under FLock. Stop ends the thread before it closes the held
 * sockets.
 */
#include "LoopbackHttpServer.h"

#include <ws2tcpip.h>

#include <stdexcept>

namespace {

struct WinsockStartup {
    WinsockStartup() {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    }
    ~WinsockStartup() { WSACleanup(); }
};

// A function-local static starts Winsock once, on first use and even with several threads, and
// cleans it up at program exit.
void EnsureWinsock() { static WinsockStartup startup; }

bool SameTextA(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // casts.
    for (size_t i = 0; i < a.size(); ++i)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

SOCKET BoundLoopbackSocket(int& port) {
    EnsureWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        throw std::runtime_error("bind failed");
    }
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return s;
}

}  // namespace

std::vector<std::string> ReceivedRequest::HeaderValues(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [n, v] : Headers)
        if (SameTextA(n, name)) values.push_back(v);
    return values;
}

// The socket is bound but never listens, and is closed at once. The port is free at that moment,
// but nothing reserves it afterwards.
int UnusedLoopbackPort() {
    int port = 0;
    closesocket(BoundLoopbackSocket(port));
    return port;
}

LoopbackHttpServer::LoopbackHttpServer(Mode mode) : FMode(mode) {
    FListener = BoundLoopbackSocket(FPort);
    // A constructor that throws gets no destructor call, so the listener has to be closed here.
    if (listen(FListener, 16) != 0) {
        closesocket(FListener);
        throw std::runtime_error("listen failed");
    }
    FThread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

std::wstring LoopbackHttpServer::Url(const std::string& path) const {
    // Each byte of the path is widened on its own, so the path should be ASCII.
    return L"http://127.0.0.1:" + std::to_wstring(FPort) + std::wstring(path.begin(), path.end());
}

void LoopbackHttpServer::SetResponse(std::string status, std::string contentType, std::string body) {
    std::lock_guard<std::mutex> guard(FLock);
    FStatus = std::move(status);
    FContentType = std::move(contentType);
    FBody = std::move(body);
}

std::vector<ReceivedRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FRequests;
}

void LoopbackHttpServer::Stop() {
    // Only the first call does the work, so the destructor can follow an explicit Stop.
    if (FStopping.exchange(true)) return;
    closesocket(FListener);  // ends the accept call
    // Joined before FLock is taken: the thread may need that lock to finish its request, and
    // holding it here would deadlock.
    if (FThread.joinable()) FThread.join();
    std::lock_guard<std::mutex> guard(FLock);
    for (SOCKET s : FHeld) closesocket(s);
    FHeld.clear();
}

void LoopbackHttpServer::Serve() noexcept {
    while (!FStopping) {
        SOCKET client = accept(FListener, nullptr, nullptr);
        if (client == INVALID_SOCKET) break;
        try {
            // An exception must not leave this noexcept function, as it would end the process. A
            // Content-Length that is not a number, for example, makes stoul throw, and just that
            // connection is dropped.
            Handle(client);
        } catch (...) {
            closesocket(client);
        }
    }
}

void LoopbackHttpServer::Handle(SOCKET client) {
    if (FMode == Mode::Silent) {
        std::lock_guard<std::mutex> guard(FLock);
        FHeld.push_back(client);
        return;
    }
    // Headers up to the blank line, then as many body bytes as Content-Length says.
    std::string data;
    size_t headerEnd = std::string::npos;
    char buffer[8192];
    // All the data is searched again after each read, because the blank line can arrive split
    // between two reads.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        int n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closesocket(client);
            return;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    ReceivedRequest request;
    size_t lineStart = 0;
    bool first = true;
    // The last header line ends exactly at headerEnd, so lineStart then becomes headerEnd + 2 and
    // the loop stops.
    while (lineStart < headerEnd) {
        size_t lineEnd = data.find("\r\n", lineStart);
        std::string line = data.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
            // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the target is the 2 characters
            // from position 5: "/a".
            size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
            request.Method = line.substr(0, sp1);
            request.Target = line.substr(sp1 + 1, sp2 - sp1 - 1);
            first = false;
            continue;
        }
        size_t colon = line.find(':');
        request.Headers.emplace_back(line.substr(0, colon), colon == std::string::npos ? "" : Trim(line.substr(colon + 1)));
    }
    size_t length = 0;
    for (const auto& v : request.HeaderValues("Content-Length")) length = std::stoul(v);
    // The reads for the headers may already have brought part of the body, or all of it; the loop
    // fetches the remainder.
    request.Body = data.substr(headerEnd + 4);
    while (request.Body.size() < length) {
        int n = recv(client, buffer, sizeof buffer, 0);
        // A client that closes early still has its shortened body recorded and gets an answer.
        if (n <= 0) break;
        request.Body.append(buffer, static_cast<size_t>(n));
    }
    std::string answer;
    {
        std::lock_guard<std::mutex> guard(FLock);
        // Recorded before the answer goes out, so a client that has its response will find the
        // request in Requests. Building the answer under the same lock keeps Content-Length and
        // body consistent if SetResponse is called meanwhile.
        FRequests.push_back(std::move(request));
        answer = "HTTP/1.1 " + FStatus + "\r\nContent-Type: " + FContentType + "\r\nContent-Length: " +
                 std::to_string(FBody.size()) + "\r\nConnection: close\r\n\r\n" + FBody;
    }
    // send may take only part of the data, so it is repeated from where it left off.
    for (size_t sent = 0; sent < answer.size();) {
        int n = send(client, answer.data() + sent, static_cast<int>(answer.size() - sent), 0);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    shutdown(client, SD_SEND);
    closesocket(client);
}
