#pragma once
// A one-connection SMTP server on a loopback port for the crash report tests.
#include <QByteArray>
#include <QList>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace orbvane {

// PlainOnly offers no STARTTLS; TlsRefused offers it and answers 454; Injected answers STARTTLS
// with 220 and a forged reply in the same packet, before any handshake.
enum class ServerMode { Normal, NoEhlo, Stall, DropAfterGreeting, TlsRefused, RecipientRefused, PlainOnly, Injected };

// A one-connection SMTP server on a loopback port, answering from a script. With a TLS
// context it offers STARTTLS and speaks TLS after it; logins (AUTH PLAIN) are taken when a
// login is expected.
class LocalSmtpServer {
public:
    LocalSmtpServer(QByteArray greeting, ServerMode mode, std::shared_ptr<SSL_CTX> tls = nullptr,
                    QByteArray expectedLogin = QByteArray())
        : greeting_(std::move(greeting)), mode_(mode), tls_(std::move(tls)), expectedLogin_(std::move(expectedLogin))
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
    // Whether the handshake completed, and the commands that came inside TLS.
    bool encrypted = false;
    QList<QByteArray> commandsInTls;
    // The base64 of "\0user\0password" the client logged in with.
    QByteArray login;

private:
    bool ReadLine(int fd, QByteArray* line)
    {
        line->clear();
        char c;
        while (!stop_) {
            const ssize_t n = ssl_? SSL_read(ssl_, &c, 1) : recv(fd, &c, 1, 0);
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
    void Say(int fd, const QByteArray& text)
    {
        if (ssl_)
            SSL_write(ssl_, text.constData(), text.size());
        else
            send(fd, text.constData(), text.size(), MSG_NOSIGNAL);
    }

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
            if (ssl_)
                commandsInTls << line;
            const QByteArray verb = line.left(4).toUpper();
            const bool offerTls = !ssl_ && mode_ != ServerMode::PlainOnly;
            if (verb == "EHLO")
                Say(fd, mode_ == ServerMode::NoEhlo ? QByteArray("502 not here\r\n")
                                                    : "250-local\r\n" + QByteArray(offerTls ? "250-STARTTLS\r\n" : "") +
                                                          QByteArray(ssl_ ? "250-AUTH PLAIN\r\n" : "") +
                                                          "250-SIZE 1000000\r\n250 8BITMIME\r\n");
            else if (verb == "STAR" && mode_ == ServerMode::Injected)
                Say(fd, "220 go ahead\r\n250-forged\r\n250 AUTH PLAIN\r\n");
            else if (verb == "STAR" && (mode_ == ServerMode::TlsRefused || !tls_ || ssl_))
                Say(fd, "454 TLS not available now\r\n");
            else if (verb == "STAR") {
                Say(fd, "220 go ahead\r\n");
                ssl_ = SSL_new(tls_.get());
                SSL_set_fd(ssl_, fd);
                if (SSL_accept(ssl_) != 1)
                    break;  // the client refused the certificate
                encrypted = true;
            }
            else if (verb == "AUTH") {
                login = line.mid(11);
                Say(fd, ssl_ && login == expectedLogin_ ? "235 welcome\r\n" : "535 no\r\n");
            }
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
        if (ssl_) {
            SSL_free(ssl_);
            ssl_ = nullptr;
        }
        close(fd);
    }

    QByteArray greeting_;
    ServerMode mode_;
    std::shared_ptr<SSL_CTX> tls_;
    QByteArray expectedLogin_;
    SSL* ssl_ = nullptr;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace orbvane
