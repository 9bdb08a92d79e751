/*
 * Makes a self-signed key and certificate once per test program by running the openssl
 * command-line tool, then serves every HTTPS connection on the loopback address with one canned
 * reply. start() configures the QSslServer with the cached credentials and listens on a port the
 * system picks; url() is only meaningful after that. Each accepted socket gets its own request
 * buffer. Once a blank line ends the headers, the first line is recorded, onRequest runs, and
 * answer is written with Connection: close, unless answer.stall is set. clientConfiguration()
 * gives clients the same cached certificate as their only CA.
 */
#include "TlsTestServer.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Holds either a certificate and key, or a non-empty error; start() checks only error.
struct Credentials {
    QSslCertificate certificate;
    QSslKey key;
    QString error;
};

// Returns an empty array when the file cannot be opened, which then leaves the certificate or key
// null below.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A P-256 key (quick to make) and a certificate for 127.0.0.1 valid for two days.
Credentials makeCredentials()
{
    Credentials made;
    // The folder and both PEM files are deleted when dir goes out of scope, after their bytes have
    // been read into memory.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        made.error = QStringLiteral("no temporary folder");
        return made;
    }
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath, QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Waits up to 30 seconds. An openssl binary that cannot be started also ends up here, and
    // errorString() then gives the reason.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        made.error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll())
            + openssl.errorString();
        return made;
    }
    made.certificate = QSslCertificate(readAll(certPath), QSsl::Pem);
    made.key = QSslKey(readAll(keyPath), QSsl::Ec, QSsl::Pem);
    if (made.certificate.isNull() || made.key.isNull())
        made.error = QStringLiteral("openssl's key or certificate could not be read");
    return made;
}

const Credentials &credentials()
{
    // Function-local static, so openssl runs on the first call only. A failure is cached as well,
    // so every later start() fails with the same error.
    static const Credentials made = makeCredentials();
    return made;
}

} // namespace

TlsTestServer::~TlsTestServer()
{
    // The connections are the server's children and close with it.
    mServer.close();
}

bool TlsTestServer::start(QString *error)
{
    if (!QSslSocket::supportsSsl()) {
        *error = QStringLiteral("this Qt has no TLS backend");
        return false;
    }
    const Credentials &made = credentials();
    if (!made.error.isEmpty()) {
        *error = made.error;
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(made.certificate);
    configuration.setPrivateKey(made.key);
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    mServer.setSslConfiguration(configuration);
    // nextPendingConnection returns null once the queue is empty, so the loop drains every
    // connection queued since the signal. The cast holds because a QSslServer hands out
    // QSslSockets.
    QObject::connect(&mServer, &QTcpServer::pendingConnectionAvailable, &mServer, [this] {
        while (QTcpSocket *socket = mServer.nextPendingConnection())
            serve(static_cast<QSslSocket *>(socket));
    });
    // Port 0 lets the system choose a free port; url() reads it back through serverPort().
    if (!mServer.listen(QHostAddress::LocalHost, 0)) {
        *error = mServer.errorString();
        return false;
    }
    return true;
}

QUrl TlsTestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(mServer.serverPort()).arg(path));
}

QSslConfiguration TlsTestServer::clientConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({credentials().certificate});
    return configuration;
}

void TlsTestServer::serve(QSslSocket *socket)
{
    // Shared by every copy of the lambda, so bytes from several readyRead signals accumulate for
    // this one socket.
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
        *request += socket->readAll();
        const qsizetype end = request->indexOf("\r\n\r\n");
        // The headers are not complete yet, so this waits for more data. Bytes after the blank
        // line are dropped when the buffer is cleared.
        if (end < 0)
            return;
        requestLines.append(request->left(request->indexOf("\r\n")));
        request->clear();
        if (onRequest)
            onRequest();
        // A stalled request stays open and unanswered, and only the client's timeout or cancel
        // ends it.
        if (answer.stall)
            return;
        // For example, status 404 with reason "Not Found" gives "HTTP/1.1 404 Not Found".
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
        reply += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(answer.body.size())
            + "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(reply);
        // Content-Length, Connection: close and the disconnect after the write mark where the body
        // ends.
        socket->disconnectFromHost();
    });
}
