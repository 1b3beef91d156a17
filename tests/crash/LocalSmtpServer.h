#pragma once
// A one-connection SMTP server on a loopback port for the crash report tests.
#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace orbvane {

enum class ServerMode { Normal, NoEhlo, Stall, DropAfterGreeting, TlsRefused, RecipientRefused };

// A one-connection SMTP server on a loopback port, answering from a script.
class LocalSmtpServer {
public:
    LocalSmtpServer(QByteArray greeting, ServerMode mode) : greeting_(std::move(greeting)), mode_(mode)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 1);
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalSmtpServer()
    {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    quint16 Port() const { return port_; }
    // Waits for the connection to end; then the commands and the data are complete.
    void Finish()
    {
        if (thread_.joinable())
            thread_.join();
    }
    QList<QByteArray> commands;
    QByteArray data;

private:
    bool ReadLine(int fd, QByteArray* line)
    {
        line->clear();
        char c;
        while (!stop_) {
            const ssize_t n = recv(fd, &c, 1, 0);
            if (n <= 0)
                return false;
            *line += c;
            if (line->endsWith("\r\n")) {
                line->chop(2);
                return true;
            }
        }
        return false;
    }
    void Say(int fd, const QByteArray& text) { send(fd, text.constData(), text.size(), MSG_NOSIGNAL); }

    void Serve()
    {
        const int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0)
            return;
        timeval tv{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (mode_ == ServerMode::Stall) {
            QByteArray line;
            ReadLine(fd, &line);  // until the client gives up
            close(fd);
            return;
        }
        Say(fd, greeting_ + "\r\n");
        if (mode_ == ServerMode::DropAfterGreeting) {
            close(fd);
            return;
        }
        QByteArray line;
        while (ReadLine(fd, &line)) {
            commands << line;
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "EHLO")
                Say(fd, mode_ == ServerMode::NoEhlo       ? "502 not here\r\n"
                        : mode_ == ServerMode::TlsRefused ? "250-local\r\n250-STARTTLS\r\n250 8BITMIME\r\n"
                                                          : "250-local\r\n250-SIZE 1000000\r\n250 8BITMIME\r\n");
            else if (verb == "STAR")
                Say(fd, "454 TLS not available now\r\n");
            else if (verb == "RCPT" && mode_ == ServerMode::RecipientRefused)
                Say(fd, "550 no such user\r\n");
            else if (verb == "HELO" || verb == "MAIL" || verb == "RCPT")
                Say(fd, "250 ok\r\n");
            else if (verb == "DATA") {
                Say(fd, "354 go\r\n");
                QByteArray dataLine;
                while (ReadLine(fd, &dataLine) && dataLine != ".")
                    data += dataLine + "\r\n";
                Say(fd, "250 queued\r\n");
            }
            else if (verb == "QUIT") {
                Say(fd, "221 bye\r\n");
                break;
            }
            else
                Say(fd, "500 what\r\n");
        }
        close(fd);
    }

    QByteArray greeting_;
    ServerMode mode_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace orbvane
