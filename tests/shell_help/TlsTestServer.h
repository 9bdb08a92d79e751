#pragma once
// A small https server on the loopback address for the download tests. Its key
// and self-signed certificate are made with openssl for this run only; a client
// trusts the certificate only through the configuration clientConfiguration()
// gives, so nothing outside the test ever trusts it.
//
// Every request gets the one answer set in `answer`: a status and a body, or no
// answer at all (a server that stalls).

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QUrl>
#include <functional>

class TlsTestServer {
public:
    struct Answer {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        bool stall = false;   // accept the request and never answer
    };

    TlsTestServer() = default;
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer &) = delete;
    TlsTestServer &operator=(const TlsTestServer &) = delete;

    // Makes the key and certificate (once per test program) and listens on
    // 127.0.0.1. False with the reason when either fails.
    bool start(QString *error);

    QUrl url(const QString &path = QStringLiteral("/datafiles/hpd-ansi.dat")) const;
    // The system's TLS settings with this server's certificate as the only trusted one.
    QSslConfiguration clientConfiguration() const;

    Answer answer;
    // Runs when a whole request has arrived, before it is answered.
    std::function<void()> onRequest;
    QList<QByteArray> requestLines;   // the first line of every request

private:
    void serve(QSslSocket *socket);

    QSslServer mServer;
};
