#pragma once
// The serial link: the program's one serial port and the two ways of talking to
// an instrument through it. Commands and replies are bytes from end to end; a
// reply keeps every byte in the order it arrived (frame bytes, zeros, CRs).
//
// A download runs on the main thread. While it waits for an instrument the link
// lets pending events run, so the progress window's timer and its Cancel button
// keep working; Cancel sets gBlnAbort, which every wait checks.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>
#include <memory>

class QSerialPort;

// The current download's abort flag. Set by the progress window's Cancel and close
// box and by a Cancel to the retry question; cleared only when the progress window
// loads (at the start of every download).
extern bool gBlnAbort;

// Error numbers the port raises (as AppError), shown to the user as "number: text".
enum SerialErrorNumber : qint64 {
    ErrSerialInvalidValue = 380,   // a malformed line-settings text
    ErrSerialBadPort = 8002,       // a port number outside 1-255 or without a device
    ErrSerialAlreadyOpen = 8005,
    ErrSerialUnavailable = 8010,   // the device exists but cannot be opened
    ErrSerialSettings = 8015,      // the device refused the line settings
    ErrSerialNotOpen = 8018,
    ErrSerialIo = 8020,            // reading or writing failed (the line hung up)
};

// The program's serial port. Ports are numbered 1 to 255; SerialPortTable() maps
// the numbers to devices. Every operation that needs the line throws AppError on a
// closed port; close() on a closed port does nothing.
class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // Selects the port the other operations act on (1-255). The port must be closed.
    void setPortNumber(int number);
    int portNumber() const { return mNumber; }
    // The device of the selected port, empty when the table has none.
    QString deviceName() const;

    void open();
    void close();
    bool isOpen() const;

    // "baud,parity,data bits,stop bits", e.g. "19200,n,8,2"; parity n, e, o, m or s;
    // stop bits 1, 1.5 or 2. Kept while the port is closed and applied on opening.
    void setSettings(const QString &settings);
    QString settings() const { return mSettings; }

    // The received bytes not yet read (at most the receive buffer's size).
    qint64 bytesWaiting();
    // Drops every byte received so far.
    void discardWaiting();
    // Writes every byte in order; returns when the device has taken them all.
    void write(const QByteArray &bytes);
    // Every waiting byte, removed from the receive buffer; empty when none waits.
    QByteArray readAll();

    // Waits at most msecs for the line to have something to read (or to fail).
    void waitForData(int msecs);

    // Room of the receive buffer: more than the 16000 bytes a send moves at a time,
    // with space for what arrives between two checks.
    static constexpr qsizetype ReceiveBufferSize = 32768;

private:
    void requireOpen() const;
    // Moves what the device holds into the receive buffer, as far as it has room.
    void fill();
    [[noreturn]] void failIo(const QString &what);

    int mNumber = 1;
    QString mSettings = QStringLiteral("9600,n,8,1");
    std::unique_ptr<QSerialPort> mPort;
    QByteArray mReceived;
};

// The program's one serial port (created on first use).
SerialPort &Comm();

// Port numbers and their devices. By default the system's serial devices in a
// stable order (sorted by path, numbers inside names compared as numbers),
// numbered from 1. Tests install their own table; ResetSerialPortTable goes back.
void SetSerialPortTable(const QMap<int, QString> &table);
void ResetSerialPortTable();
QMap<int, QString> SerialPortTable();

// The port numbers of the table, in ascending order: the ports a search for an
// instrument tries (never numbers without a device).
QList<int> SerialPortNumbers();

// Whether the port can be opened and closed. Closes the open port first, selects
// the given one and leaves it selected and closed. Only devices that exist are opened.
bool IsComPortAvailable(int portNumber);

// The bytes to write for a command: for a raw command (first byte 0xAC) the rest
// of it; otherwise STX, the length as four upper-case hex digits, the command,
// "00" and ETX. A command longer than 32767 bytes cannot be framed (error 6).
QByteArray FrameCommand(const QByteArray &command);
// The first byte of a raw command.
inline constexpr char SerialRawMark = char(0xAC);

// Special results of the send operations besides "" (aborted).
inline constexpr char SerialNoResponse[] = "NORESPONSE";
inline constexpr char SerialError[] = "ERROR";
// The instrument sent more than the reply can hold (SendCommand's maxReplyBytes).
inline constexpr char SerialTooLong[] = "TOOLONG";

// Sends a command and collects the reply until the line has been silent for the
// silence interval: a reply that keeps coming, with no pause that long, is
// collected however long it takes. An attempt without any byte is repeated until
// intRetries attempts (at least 1) stayed silent; then, with bSilent, the port is
// closed and the result is "NORESPONSE"; otherwise the user is asked whether to
// try again (Retry: intRetries more attempts; Cancel: "" with gBlnAbort set).
// Returns "" as soon as gBlnAbort is found set (the port stays open), "ERROR" when
// the port fails. A line that never falls silent is waited on until the user
// stops the wait.
//
// With the most bytes the command's reply can hold (0 for no bound), a line that
// has sent more ends the command as soon as the byte too many has come: what
// waits is discarded and the result is "TOOLONG". Only bytes heard count, never
// how long they took.
QByteArray SendCommand(const QByteArray &command, bool bSilent, int intRetries, qint64 maxReplyBytes = 0);

// Listens to the open port, dropping whatever comes, until the line has been
// silent for the silence interval: what an instrument still sends of an earlier
// conversation (a reply the user cancelled) is then not taken for the answer to
// the next request. True once the line is silent; false as soon as gBlnAbort is
// found set (the port stays open). Throws AppError when the port fails.
bool WaitForSilentLine();

// Sends a command and collects a reply of known length: returns as soon as it holds
// lngExpected bytes (with bBytes, as soon as twice its length reaches lngExpected),
// keeping whatever the last read brought. It has no time limit and sends the
// command once: a reply is awaited however late it comes or however long it pauses,
// and only the abort flag (the progress window's Cancel) ends a wait for one that
// does not come ("" then). "ERROR" when the port fails.
QByteArray SendFixed(const QByteArray &command, qint32 lngExpected, bool bBytes);

// The silence that ends a reply to SendCommand, in milliseconds (1500 unless changed).
void SetSilenceInterval(int milliseconds);
int SilenceInterval();
