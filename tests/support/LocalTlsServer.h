/*
 * The constructor returns early if openssl cannot be found or the certificate cannot be made.
 * Otherwise it creates a private temporary directory, writes a key and a self-signed certificate
 * there, picks a free port and forks openssl s_server on it. It then tries to connect up to 100
 * times, 50 ms apart (about five seconds), and Available reports whether a connection succeeded.
 * The destructor stops and reaps the child and deletes the directory.
 */
#pragma once
// openssl's own test server on 127.0.0.1 with a self-signed certificate made for this run.
// Available() is false when openssl is missing or the server did not come up.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace orbvane {

class LocalTlsServer {
public:
    LocalTlsServer()
    {
        if (std::system("command -v openssl >/dev/null 2>&1") != 0)
            return;
        // The process id and the object's address in the name keep two servers running at the same
        // time from sharing files.
        dir_ = std::filesystem::temp_directory_path() / ("orbvane-tls-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
        const std::string key = (dir_ / "key.pem").string(), cert = (dir_ / "cert.pem").string();
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                                 key + " -out " + cert + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return;
        port_ = FreePort();
        pid_ = ::fork();
        // In the child, exec replaces the process; if exec fails, _exit(127) ends the child at
        // once so it never runs the parent's code.
        if (pid_ == 0) {
            const std::string accept = std::to_string(port_);
            ::execlp("openssl", "openssl", "s_server", "-quiet", "-accept", accept.c_str(), "-cert", cert.c_str(),
                     "-key", key.c_str(), "-www", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Until it listens.
        for (int i = 0; i < 100 && !listening_; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(uint16_t(port_));
            listening_ = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(fd);
            if (!listening_)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~LocalTlsServer()
    {
        // pid_ is positive only in the parent after a successful fork.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    bool Available() const { return listening_; }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    static int FreePort()
    {
        // Binding to port 0 makes the kernel choose a port; the socket is closed again so s_server
        // can bind that port.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

    std::filesystem::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool listening_ = false;
};

}  // namespace orbvane
