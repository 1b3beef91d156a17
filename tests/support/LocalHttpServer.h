/*
 * The constructor binds a loopback socket to port 0 so the kernel picks a free port, reads that
 * port back, and starts a thread running Serve. Route and Requests share routes_ and requests_
 * with that thread under mutex_, so routes can be added while it runs, and each request uses the
 * routes present when its head has been read. The destructor sets stop_ and joins the thread,
 * which sees the flag within one 50 ms poll.
 */
#pragma once
// A minimal HTTP server on 127.0.0.1 for transfer tests: answers each connection with the
// canned response of the request target (or a 404), then closes it. It records every
// request head it read, so a test acting as a proxy sees what a client sent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orbvane {

class LocalHttpServer {
public:
    LocalHttpServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        // sin_port was left at 0, so getsockname reports the port the kernel chose.
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 16);
        // The thread starts last, after fd_ and port_ are set.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

    int Port() const { return port_; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The whole answer (status line, headers, blank line, body) for a request target.
    void Route(const std::string& target, const std::string& response)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[target] = response;
    }
    static std::string Response(const std::string& status, const std::string& body, const std::string& headers = {})
    {
        // Each entry in headers must end with CRLF; the extra CRLF ends the header block. For
        // example, a 200 status with body "ok" gives Content-Length 2.
        return "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers +
               "\r\n" + body;
    }
    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void Serve()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 50 ms timeout lets the loop check stop_ even when no client connects.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                continue;
            std::string head;
            char buf[4096];
            // Reads only until the blank line that ends the request head, up to 1 MiB; two seconds
            // of silence, or a closed or failed connection, also stops it. A read can append bytes
            // of a body that follows the head.
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < (1 << 20)) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 2000) <= 0)
                    break;
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                head.append(buf, size_t(n));
            }
            std::string target;
            if (const size_t sp = head.find(' '); sp != std::string::npos)
                target = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Every head is recorded, even one that matches no route.
                requests_.push_back(head);
                auto it = routes_.find(target);
                answer = it != routes_.end() ? it->second : Response("404 Not Found", "<h1>not here</h1>");
            }
            size_t sent = 0;
            while (sent < answer.size()) {
                // MSG_NOSIGNAL turns writing to a client that has already closed into an error
                // return instead of SIGPIPE.
                const ssize_t n = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            ::shutdown(c, SHUT_WR);
            // After ending its own output, the server drains any input already waiting, without
            // blocking, before closing.
            while (::recv(c, buf, sizeof buf, MSG_DONTWAIT) > 0) {
            }
            ::close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> routes_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace orbvane
