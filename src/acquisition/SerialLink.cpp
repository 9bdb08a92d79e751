#include "SerialLink.h"

#include "AppError.h"
#include "ShellServices.h"
#include "basStrings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <poll.h>
#include <unistd.h>
#include <utility>

bool gBlnAbort = false;

namespace {

constexpr qint32 IdRetryQuestion = 19100;    // "$$ is not receiving a response ... Try again?"
constexpr qint32 IdErrorDownloading = 19012; // "Error Downloading Data"

// Whenever this many bytes wait, a send moves them into its reply at once.
constexpr qint64 ChunkSize = 16000;
// What QSerialPort itself may hold before the link takes it over.
constexpr qint64 DeviceReadBuffer = 16384;
// A command is a few bytes; even a slow line takes them well within this.
constexpr int WriteTimeoutMs = 10000;

int gSilenceMs = 1500;

struct LineSettings {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

LineSettings ParseSettings(const QString &text)
{
    const auto invalid = [&text]() {
        return AppError(ErrSerialInvalidValue, QStringLiteral("Invalid line settings \"%1\"").arg(text));
    };
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        throw invalid();
    LineSettings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        throw invalid();

    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        s.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("e"))
        s.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("o"))
        s.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("m"))
        s.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("s"))
        s.parity = QSerialPort::SpaceParity;
    else
        throw invalid();

    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        throw invalid();
    s.dataBits = static_cast<QSerialPort::DataBits>(bits);

    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        s.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        s.stopBits = QSerialPort::TwoStop;
    else
        throw invalid();
    return s;
}

bool ApplySettings(QSerialPort &port, const LineSettings &s)
{
    // Each call stops at the first refusal; all must succeed.
    return port.setBaudRate(s.baud) && port.setParity(s.parity) && port.setDataBits(s.dataBits)
        && port.setStopBits(s.stopBits) && port.setFlowControl(QSerialPort::NoFlowControl);
}

// Device paths compare by their text, with runs of digits compared as numbers,
// so ttyS2 comes before ttyS10 and the numbering does not change between scans.
bool NaturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ie = i, je = j;
            while (ie < a.size() && a[ie].isDigit())
                ++ie;
            while (je < b.size() && b[je].isDigit())
                ++je;
            const qulonglong na = a.mid(i, ie - i).toULongLong();
            const qulonglong nb = b.mid(j, je - j).toULongLong();
            if (na != nb)
                return na < nb;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b;
}

std::optional<QMap<int, QString>> gTableOverride;
QMap<int, QString> gSystemTable;
QElapsedTimer gSystemTableAge;
// A scan of all 255 numbers asks for the table 255 times; one look at the system
// serves them all, while a device plugged in later is seen at the next download.
constexpr qint64 SystemTableLifetimeMs = 2000;

QMap<int, QString> ScanSystemPorts()
{
    QStringList paths;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        const QString path = info.systemLocation();
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    std::sort(paths.begin(), paths.end(), NaturalLess);
    QMap<int, QString> table;
    for (int i = 0; i < paths.size() && i < 255; ++i)
        table.insert(i + 1, paths[i]);
    return table;
}

void CloseCommAtExit()
{
    Comm().close();
}

// One check of a wait: lets pending events run (the progress window's timer and
// Cancel), then gives the line up to a millisecond to bring something.
void LetEventsRun(SerialPort &port)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    port.waitForData(1);
}

} // namespace

// ---------------------------------------------------------------------------
// SerialPort

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    close();
}

void SerialPort::setPortNumber(int number)
{
    if (number < 1 || number > 255)
        throw AppError(ErrSerialBadPort, QStringLiteral("Invalid port number %1").arg(number));
    if (number == mNumber)
        return;
    if (isOpen())
        throw AppError(ErrSerialAlreadyOpen, QStringLiteral("Port already open"));
    mNumber = number;
}

QString SerialPort::deviceName() const
{
    return SerialPortTable().value(mNumber);
}

void SerialPort::open()
{
    if (isOpen())
        throw AppError(ErrSerialAlreadyOpen, QStringLiteral("Port already open"));
    const QString device = deviceName();
    // Only devices that exist are tried: a scan must not create or probe anything else.
    if (device.isEmpty() || !QFileInfo::exists(device))
        throw AppError(ErrSerialBadPort, QStringLiteral("Invalid port number %1").arg(mNumber));

    const LineSettings settings = ParseSettings(mSettings);
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(device);
    port->setReadBufferSize(DeviceReadBuffer);
    ApplySettings(*port, settings);   // stored until the port opens
    if (!port->open(QIODevice::ReadWrite))
        throw AppError(ErrSerialUnavailable,
                       QStringLiteral("Port %1 (%2) cannot be opened: %3").arg(mNumber).arg(device, port->errorString()));
    if (!ApplySettings(*port, settings)) {
        const QString reason = port->errorString();
        port->close();
        throw AppError(ErrSerialSettings, QStringLiteral("Port %1 refused the line settings %2: %3")
                                              .arg(mNumber).arg(mSettings, reason));
    }
    // Instruments that draw their interface's power from the port need DTR raised.
    // A pseudo-terminal or a bare adapter has no modem lines: a refusal is no error.
    port->setDataTerminalReady(true);
    port->clearError();

    static const bool closeAtExit = (qAddPostRoutine(CloseCommAtExit), true);
    Q_UNUSED(closeAtExit);
    mReceived.clear();
    mPort = std::move(port);
}

void SerialPort::close()
{
    if (!mPort)
        return;
    mPort->close();
    mPort.reset();
    mReceived.clear();
}

bool SerialPort::isOpen() const
{
    return mPort && mPort->isOpen();
}

void SerialPort::setSettings(const QString &settings)
{
    const LineSettings parsed = ParseSettings(settings);
    if (isOpen() && !ApplySettings(*mPort, parsed)) {
        const QString reason = mPort->errorString();
        mPort->clearError();
        throw AppError(ErrSerialSettings, QStringLiteral("Port %1 refused the line settings %2: %3")
                                              .arg(mNumber).arg(settings, reason));
    }
    mSettings = settings;
}

void SerialPort::requireOpen() const
{
    if (!isOpen())
        throw AppError(ErrSerialNotOpen, QStringLiteral("Operation valid only when the port is open"));
}

void SerialPort::failIo(const QString &what)
{
    QString reason = mPort ? mPort->errorString() : QString();
    if (reason.isEmpty() || (mPort && mPort->error() == QSerialPort::NoError))
        reason = QStringLiteral("the line stopped working");
    if (mPort)
        mPort->clearError();
    throw AppError(ErrSerialIo, QStringLiteral("Port %1: %2 failed (%3)").arg(mNumber).arg(what, reason));
}

void SerialPort::fill()
{
    requireOpen();
    qsizetype room = ReceiveBufferSize - mReceived.size();
    if (room > 0 && mPort->bytesAvailable() > 0) {
        mReceived += mPort->read(room);
        room = ReceiveBufferSize - mReceived.size();
    }
    // QSerialPort only reads while events run; take what the device holds directly,
    // so the count is current even when the caller has not let events run.
    const int fd = mPort->handle();
    char chunk[4096];
    while (room > 0) {
        const ssize_t n = ::read(fd, chunk, size_t(std::min<qsizetype>(room, sizeof chunk)));
        if (n > 0) {
            mReceived.append(chunk, n);
            room -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            failIo(QStringLiteral("reading"));
        break;   // nothing more for now (a raw line reads 0 bytes when empty)
    }
    // A line that has hung up reads as empty; poll tells it apart.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        failIo(QStringLiteral("reading"));
}

qint64 SerialPort::bytesWaiting()
{
    fill();
    return mReceived.size();
}

void SerialPort::discardWaiting()
{
    requireOpen();
    mReceived.clear();
    if (!mPort->clear(QSerialPort::Input))
        failIo(QStringLiteral("discarding input"));
}

void SerialPort::write(const QByteArray &bytes)
{
    requireOpen();
    if (bytes.isEmpty())
        return;
    if (mPort->write(bytes) != bytes.size())
        failIo(QStringLiteral("writing"));
    const QDeadlineTimer deadline(WriteTimeoutMs);
    while (mPort->bytesToWrite() > 0) {
        if (!mPort->waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 0))))
            failIo(QStringLiteral("writing"));
    }
}

QByteArray SerialPort::readAll()
{
    fill();
    return std::exchange(mReceived, QByteArray());
}

void SerialPort::waitForData(int msecs)
{
    requireOpen();
    if (mReceived.size() >= ReceiveBufferSize)
        return;
    pollfd p{mPort->handle(), POLLIN, 0};
    ::poll(&p, 1, std::max(msecs, 0));
}

SerialPort &Comm()
{
    static SerialPort port;
    return port;
}

// ---------------------------------------------------------------------------
// Port table

void SetSerialPortTable(const QMap<int, QString> &table)
{
    gTableOverride = table;
}

void ResetSerialPortTable()
{
    gTableOverride.reset();
    gSystemTableAge.invalidate();
}

QMap<int, QString> SerialPortTable()
{
    if (gTableOverride)
        return *gTableOverride;
    if (!gSystemTableAge.isValid() || gSystemTableAge.elapsed() > SystemTableLifetimeMs) {
        gSystemTable = ScanSystemPorts();
        gSystemTableAge.start();
    }
    return gSystemTable;
}

QList<int> SerialPortNumbers()
{
    return SerialPortTable().keys();
}

bool IsComPortAvailable(int portNumber)
{
    try {
        SerialPort &port = Comm();
        port.close();
        port.setPortNumber(portNumber);
        port.open();
        port.close();
        return true;
    } catch (const AppError &) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Sending

QByteArray FrameCommand(const QByteArray &command)
{
    if (!command.isEmpty() && command.at(0) == SerialRawMark)
        return command.mid(1);
    // The length goes out as a 16-bit signed count.
    if (command.size() > 32767)
        throw AppError(ErrOverflow);
    QByteArray framed;
    framed.reserve(command.size() + 8);
    framed += '\x02';
    framed += QByteArray::number(command.size(), 16).toUpper().rightJustified(4, '0');
    framed += command;
    framed += "00";
    framed += '\x03';
    return framed;
}

QByteArray SendCommand(const QByteArray &command, bool bSilent, int intRetries, qint64 maxReplyBytes)
{
    const int attemptsPerQuestion = std::max(intRetries, 1);
    try {
        const QByteArray framed = FrameCommand(command);
        SerialPort &port = Comm();
        int silentAttempts = 0;
        for (;;) {
            port.discardWaiting();
            port.write(framed);
            QByteArray reply;
            qint64 remembered = -1;
            qint64 count = 0;
            // Monotonic: a wait across midnight (or a clock change) still ends.
            // Only the silence ends a reply: an instrument may answer at any
            // pace, and the user, who sees the progress window, ends a wait for
            // a line that never falls silent.
            QElapsedTimer silence;
            silence.start();
            for (;;) {
                LetEventsRun(port);
                if (gBlnAbort)
                    return QByteArray();
                count = port.bytesWaiting();
                // Bytes moved into the reply still count as heard: only new ones
                // restart the silence.
                const qint64 heard = reply.size() + count;
                if (heard != remembered) {
                    silence.restart();
                    remembered = heard;
                    // More than the reply can hold has come: whatever the
                    // instrument sends, it is no reply, and the wait ends here.
                    if (maxReplyBytes > 0 && heard > maxReplyBytes) {
                        port.discardWaiting();
                        return SerialTooLong;
                    }
                }
                // Long replies move out of the receive buffer as they come, so the
                // buffer never has to hold a whole log.
                if (count >= ChunkSize)
                    reply += port.readAll();
                if (silence.elapsed() > gSilenceMs)
                    break;
            }
            if (!reply.isEmpty() || count != 0)
                return reply + port.readAll();

            if (++silentAttempts < attemptsPerQuestion)
                continue;
            if (bSilent) {
                port.close();
                return SerialNoResponse;
            }
            const qint16 answer = ShowMessage(LoadResStringEx(IdRetryQuestion), MsgRetryCancel | MsgExclamation,
                                              LoadResStringEx(IdErrorDownloading));
            // Anything but Retry stops: a box that could not be shown must not retry forever.
            if (answer != AnswerRetry) {
                gBlnAbort = true;
                return QByteArray();
            }
            silentAttempts = 0;
        }
    } catch (const AppError &) {
        return SerialError;
    }
}

bool WaitForSilentLine()
{
    SerialPort &port = Comm();
    port.discardWaiting();
    QElapsedTimer silence;
    silence.start();
    for (;;) {
        LetEventsRun(port);
        if (gBlnAbort)
            return false;
        if (!port.readAll().isEmpty())
            silence.restart();
        else if (silence.elapsed() > gSilenceMs)
            return true;
    }
}

QByteArray SendFixed(const QByteArray &command, qint32 lngExpected, bool bBytes)
{
    try {
        const QByteArray framed = FrameCommand(command);
        SerialPort &port = Comm();
        port.discardWaiting();
        port.write(framed);
        QByteArray reply;
        // No clock: a slow instrument is waited for, and the user, who sees the
        // progress window, decides when to give up.
        for (;;) {
            LetEventsRun(port);
            if (gBlnAbort)
                return QByteArray();
            reply += port.readAll();
            const qint64 have = bBytes ? 2 * qint64(reply.size()) : qint64(reply.size());
            if (have >= lngExpected)
                return reply;
        }
    } catch (const AppError &) {
        return SerialError;
    }
}

void SetSilenceInterval(int milliseconds)
{
    gSilenceMs = std::max(milliseconds, 0);
}

int SilenceInterval()
{
    return gSilenceMs;
}
