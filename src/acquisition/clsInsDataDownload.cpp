// Finding an instrument on the serial ports and handing over to its family's
// download.

#include "clsInsData.h"

#include "AcquisitionBusy.h"
#include "AppError.h"
#include "DownloadUi.h"
#include "SerialLink.h"
#include "ShellServices.h"
#include "TextProtocol.h"
#include "InputField.h"
#include "basNumbers.h"
#include "basOldFormats.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsOptions.h"

#include <QDateTime>
#include <QtEndian>

namespace {


struct Probe {
    const char *settings;
    QByteArray command;
};

// Raw commands start with 0xAC; probe 3 is framed.
const Probe kProbes[] = {
    {"19200,n,8,2", QByteArray("\xAC\x02\x01\x00\x03", 5)},
    {"19200,n,8,2", QByteArray("\xAC\x02\x05", 3)},
    {"2400,n,8,2", QByteArrayLiteral("00")},
};

qint32 int32At(const QByteArray &reply, qsizetype offset)
{
    if (reply.size() < offset + 4)
        throw AppError(ErrInvalidCall, QStringLiteral("The reply to the identification holds %1 bytes, too few for "
                                                      "its fields").arg(reply.size()));
    return qFromLittleEndian<qint32>(reinterpret_cast<const uchar *>(reply.constData() + offset));
}

} // namespace

bool clsInsData::ReadProbe1(const QByteArray &reply)
{
    const bool twenty = reply.size() == 20;
    const qint32 firmware = int32At(reply, 3);
    const qint32 type = int32At(reply, twenty ? 11 : 7);
    const qint32 serial = int32At(reply, twenty ? 15 : 11);
    InsSerial = QString::number(serial);
    if (type >= 0 && type <= 5)
        setInsName(GetTaveraModelName(type));
    else if (!twenty)
        setInsName(type == 117 ? QStringLiteral("TK116X") : QStringLiteral("TK") + QString::number(type) + QLatin1Char('L'));
    FirmwareVersion = float(firmware) / 100.0f;
    return true;
}

bool clsInsData::ReadProbe2(const QByteArray &reply)
{
    const QByteArray rest = reply.mid(1);
    const qsizetype first = rest.indexOf('\r');
    if (first < 0)
        return true;
    setInsName(DecodeWindows1252(rest.left(first)));
    const qsizetype second = rest.indexOf('\r', first + 1);
    if (second >= 0)
        InsSerial = DecodeWindows1252(rest.mid(first + 1, second - first - 1));
    return true;
}

bool clsInsData::ReadProbe3(const QByteArray &reply)
{
    QByteArray body = reply.left(std::max<qsizetype>(0, reply.size() - 3));
    while (body.endsWith(' '))
        body.chop(1);
    body = body.mid(5);
    // The type is the number the first four characters begin with (0 when they
    // begin with none), rounded.
    const QString typeText = DecodeWindows1252(body.left(4));
    try {
        InsType = RoundToInt16(LeadingNumberField(typeText));
    } catch (const AppError &e) {
        throw AppError(e.number(), QStringLiteral("%1: \"%2\" at character 1 is not the instrument's type "
                                                  "(reply to command \"%3\")")
                                       .arg(e.description(), typeText, QString::fromLatin1(kProbes[2].command)));
    }
    setInsName(DecodeWindows1252(body.mid(4)));
    return true;
}

void clsInsData::IdentifyInstrument(QString &strStatus, bool &bFound)
{
    bFound = false;
    if (DownloadUi *ui = GetDownloadUi()) {
        ui->SetProgressText(LoadResStringEx(19010));
        ui->ShowProgress(true);   // loading the window clears the abort flag
    } else {
        gBlnAbort = false;        // a download without windows starts afresh too
    }
    bool portSeen = false, error = false, noAnswer = false;
    // An instrument that answered the binary probe but is of no model we know.
    QString unknownModel;
    // Why the last reply that could not be read was refused (a damaged field).
    QString unreadable;

    // The ports the system lists, the configured one first.
    QList<int> ports;
    const QList<int> listed = SerialPortNumbers();
    const int configured = Options().SerialPortNumber;
    if (listed.contains(configured))
        ports.append(configured);
    for (int p : listed)
        if (p != configured)
            ports.append(p);
    for (int port : ports) {
        if (!IsComPortAvailable(port))
            continue;
        try {
            Comm().open();
            portSeen = true;
            for (int probe = 0; probe < 3; ++probe) {
                if (!Comm().isOpen())
                    Comm().open();
                Comm().setSettings(QLatin1String(kProbes[probe].settings));
                // An instrument may still be sending the rest of a reply the user
                // cancelled: the first question waits for the line to fall silent,
                // so that no byte of it is taken for an identity. A probe ends
                // only on the silence after its reply, as every reply does.
                if (probe == 0) {
                    try {
                        if (!WaitForSilentLine()) {
                            strStatus.clear();
                            return;
                        }
                    } catch (const AppError &) {
                        // A line that fails fails its probes too, and they say so.
                    }
                }
                const QByteArray sent = kProbes[probe].command;
                const QByteArray reply = SendCommand(sent, true, 1);
                if (reply == SerialNoResponse) {
                    noAnswer = true;
                    continue;
                }
                if (gBlnAbort) {
                    strStatus.clear();
                    return;
                }
                if (reply == SerialError) {
                    error = true;
                    continue;
                }
                // A line that echoes the probe answers nothing.
                if (reply.size() <= 3 || (probe == 0 && reply == sent.mid(1))) {
                    if (probe == 1 && reply == QByteArray("0\xFE", 2)) {
                        strStatus = QStringLiteral("0");
                        return;
                    }
                    noAnswer = true;
                    continue;
                }
                // A text frame must come whole. The binary reply is read by its
                // length and by position: its frame bytes are not examined, and
                // its firmware number is dispatched whatever it is.
                if (probe == 2 && !TextFrameProblem(reply, TextFrame{3, true}).isEmpty()) {
                    error = true;
                    continue;
                }
                try {
                    if (probe == 0) {
                        // Only an identity that names a meter we know is one.
                        clsInsData candidate;
                        candidate.ReadProbe1(reply);
                        if (!candidate.IsTaveraMeter() && !candidate.IsBrevanMeter()) {
                            // A meter of a model we do not know is worth naming.
                            if (!candidate.InsName().isEmpty())
                                unknownModel = candidate.InsName();
                            noAnswer = true;
                            continue;
                        }
                        ReadProbe1(reply);
                    } else if (probe == 1) {
                        ReadProbe2(reply);
                    } else {
                        ReadProbe3(reply);
                    }
                } catch (const AppError &e) {
                    error = true;
                    unreadable = e.text();
                    continue;
                }
                bFound = true;
                return;
            }
        } catch (const AppError &e) {
            strStatus = e.text();
            return;
        }
    }
    if (!portSeen)
        strStatus = LoadResStringEx(19011);
    else if (!unknownModel.isEmpty())
        strStatus = ReplaceIfPresent(LoadResStringEx(19006), QStringLiteral("^"), unknownModel);
    else if (error && !unreadable.isEmpty())
        strStatus = LoadResStringEx(19012) + QStringLiteral("\r\n\r\n") + unreadable;
    else if (error)
        strStatus = QString::fromLatin1(SerialError);
    else if (noAnswer)
        strStatus = LoadResStringEx(19013);
}

void clsInsData::FinishComms(const QString &strStatus, const QString &title)
{
    if (DownloadUi *ui = GetDownloadUi())
        ui->CloseProgress();
    try {
        if (Comm().isOpen())
            Comm().close();
    } catch (const AppError &) {
        // Closing is the last thing done with the port: nothing more to do if it fails.
    }
    if (!strStatus.isEmpty())
        ShowMessage(strStatus, MsgCritical, title);
}

bool clsInsData::DownloadData()
{
    // Another download would clear the abort flag and close the port under the
    // one in progress.
    if (RefuseWhileBusy())
        return false;
    AcquisitionBusyScope busy(AcquisitionTask::Download);
    mDownloadNotes.clear();
    mLogInHand.clear();
    QString status;
    // Only the user stops a download by the abort flag (the progress window's
    // Cancel, the retry question's, the options dialog's) until the dispatch
    // sets it for a logger that holds no logs.
    bool stoppedByUser = false;
    try {
        bool found = false;
        IdentifyInstrument(status, found);
        if (found) {
            if (IsMarlet())
                status = DownloadMarletLogs();
            else if (IsTaveraMeter())
                status = FirmwareVersion > 1.05f ? DownloadTaveraLogs() : DownloadTaveraLogsV1();
            else if (IsBrevanMeter())
                status = DownloadBrevanLogs();
            else if (IsGradwell())
                status = DownloadGradwellLogs();
            else if (IsOldNimbet())
                status = DownloadOldNimbetLogs();
            else
                // An instrument of no known family: say so rather than file nothing.
                status = ReplaceIfPresent(LoadResStringEx(19006), QStringLiteral("^"), mStrInsName);
        }
        if (gBlnAbort) {
            status = LoadResStringEx(19015);
            stoppedByUser = true;
        } else if (status == QLatin1String(SerialError)) {
            status = LoadResStringEx(19012);
        } else if (status == QLatin1String("0")) {
            status = LoadResStringEx(19014);
            gBlnAbort = true;
        }
    } catch (...) {
        // Whatever stops the download, the port and the window must be closed.
        status = LoadResStringEx(19012) + QStringLiteral("\r\n\r\n") + CurrentAppError().text();
    }
    // A download that ended well with no log because the instrument holds none,
    // or the user chose none, is a download: nothing to report. One whose chosen
    // logs could none be read adds nothing, and the user learns why.
    if (status.isEmpty() && LogCount() == 0 && !mDownloadNotes.isEmpty())
        status = LoadResStringEx(19056);
    const bool failed = !status.isEmpty();
    // A download that failed part-way keeps the logs that came whole before it
    // stopped (the families hold no other by then), and says where it stopped.
    // One the user stopped or cancelled keeps nothing.
    const bool keepWhole = failed && !gBlnAbort && LogCount() > 0;
    if (keepWhole) {
        if (!mLogInHand.isEmpty())
            status += QStringLiteral("\r\n\r\n") + mLogInHand;
        NameX = mStrInsName;
    }
    mLogInHand.clear();
    const QString notes = mDownloadNotes.join(QStringLiteral("\r\n"));
    mDownloadNotes.clear();
    if (failed && !notes.isEmpty())
        status += QStringLiteral("\r\n\r\n") + notes;
    FinishComms(status, LoadResStringEx(stoppedByUser ? 19015 : 19012));
    if (failed && !keepWhole)
        return false;
    // The logs that came are kept; the user learns which did not.
    if (!failed && !notes.isEmpty())
        ShowMessage(notes, MsgExclamation, LoadResStringEx(19012));
    RecalcValues(true);
    forEachLog([](const clsLog &log) { const_cast<clsLog &>(log).SetPlottableValues(); });
    return true;
}

void clsInsData::SynchronizeClock()
{
    if (RefuseWhileBusy())
        return;
    AcquisitionBusyScope busy(AcquisitionTask::Download);
    QString status;
    try {
        bool found = false;
        IdentifyInstrument(status, found);
        if (found && IsOldNimbet()) {
            const QDateTime now = QDateTime::currentDateTime();
            const QByteArray digits = now.toString(QStringLiteral("HHmmssddMMyy")).toLatin1();
            Comm().discardWaiting();
            Comm().write(FrameCommand(QByteArrayLiteral("04") + digits));
        } else if (found) {
            status = LoadResStringEx(19016);
        }
    } catch (...) {
        // The port and the progress window are closed whatever the failure.
        status = LoadResStringEx(19012) + QStringLiteral("\r\n\r\n") + CurrentAppError().text();
    }
    // Setting a clock downloads nothing: its boxes bear the program's title.
    FinishComms(status, gStrAppTitle);
}
