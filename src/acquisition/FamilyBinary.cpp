// Downloads of the instrument families that speak the binary protocol: the
// Tavera meters (two firmware generations) and the Brevan meters. One run asks
// for the list of logs, lets the user choose, then reads each chosen log's memory
// and builds a broadband log from it. Each log is complete (recalculated) before
// it joins the data set, so a run that ends early keeps every log it finished.

#include "clsInsData.h"

#include "AppError.h"
#include "BinaryLogRecords.h"
#include "BinaryProtocol.h"
#include "DownloadUi.h"
#include "MarkedText.h"
#include "SerialLink.h"
#include "TextProtocol.h"
#include "basOldFormats.h"
#include "basStrings.h"

#include <functional>
#include <vector>

namespace {

// Which lines of the list to fetch: all of them without windows, otherwise the
// user's choice. False when the user cancelled.
bool ChooseLogs(const clsInsData &data, const QStringList &lines, std::vector<bool> &chosen)
{
    chosen.assign(std::size_t(lines.size()), true);
    DownloadUi *ui = GetDownloadUi();
    if (!ui)
        return true;
    AcquireRequest request;
    request.mode = AcquireRequest::LogListOnly;
    request.insName = data.InsName();
    request.insSerial = data.InsSerial;
    request.entries = lines;
    ui->HideProgress();
    const AcquireResult result = ui->RunAcquireDialog(request);
    if (result.gBlnCancel)
        return false;
    ui->ShowProgress(true);
    chosen.assign(std::size_t(lines.size()), false);
    for (int index : result.selected)
        if (index >= 0 && index < lines.size())
            chosen[std::size_t(index)] = true;
    return true;
}

// A failure to report with its reason, as the dispatch shows any other status.
QString ErrorReport(const QString &reason)
{
    return LoadResStringEx(19012) + QStringLiteral("\r\n\r\n") + reason;
}

// The status of a failed exchange: "ERROR" for the link, "" for an abort.
QString StatusOf(BinaryStatus status)
{
    return status == BinaryStatus::Error ? QString::fromLatin1(SerialError) : QString();
}

// Each log joins the data set once it is whole; `inHand` is what the user is told
// should the download stop at the log it fetches.
QString RunBinaryDownload(clsInsData &data, BinaryFamily family, const std::function<std::shared_ptr<clsLog>()> &newLog,
                          QStringList &notes, QString &inHand)
{
    const BinaryLayout &layout = LayoutOf(family);
    try {
        ShowDownloadProgress(LoadResStringEx(19020));
        qint32 count = 0;
        BinaryStatus status = ReadLogCount(count);
        if (status != BinaryStatus::Ok)
            return StatusOf(status);
        // A count the memory cannot hold is a corrupt figure: asking for that many
        // entries would go on for hours.
        const QString tooMany = LogCountProblem(count, layout.headerSize + layout.cumulativeSize);
        if (!tooMany.isEmpty())
            return ErrorReport(tooMany);

        QList<QByteArray> entries;
        QStringList lines;
        for (qint32 i = 0; i < count; ++i) {
            QByteArray entry;
            status = ReadLogEntry(i, layout.entrySize, entry);
            if (status != BinaryStatus::Ok)
                return StatusOf(status);
            entries.append(entry);
            lines.append(BinaryLogName(family, entry));
        }

        std::vector<bool> chosen;
        if (!ChooseLogs(data, lines, chosen)) {
            gBlnAbort = true;
            return QString();
        }
        if (gBlnAbort)
            return QString();

        for (qsizetype k = 0; k < entries.size(); ++k) {
            if (!chosen[std::size_t(k)])
                continue;
            const QByteArray &entry = entries[k];
            std::shared_ptr<clsLog> log = newLog();
            log->SaveDoseCalc = true;
            log->Name = lines[k];
            const QString which = QString::number(k + 1) + QStringLiteral(" (") + lines[k] + QLatin1Char(')');
            // A value the log cannot hold spoils only its own log, as a corrupt
            // entry does: the others are kept, and the user learns which one was
            // left out and why.
            const auto leftOut = [&notes, &which](const AppError &e) {
                if (e.number() != ErrOverflow && e.number() != ErrTypeMismatch)
                    throw e;
                notes.append(FillMarks(LoadResStringEx(19022), which, e.text()));
            };
            try {
                ApplyBinaryLogEntry(*log, family, entry);
            } catch (const AppError &e) {
                leftOut(e);
                continue;
            }

            ShowDownloadProgress(ReplaceIfPresent(LoadResStringEx(19021), QStringLiteral("*"), lines[k]));
            inHand = ReplaceIfPresent(LoadResStringEx(19051), QStringLiteral("^"), which);
            const qint32 size = BinaryLogSize(entry);
            QByteArray memory;
            status = ReadLogMemory(qint32(k), layout.headerSize, size, memory);
            if (status == BinaryStatus::Rejected) {
                notes.append(FillMarks(LoadResStringEx(19022), which, LogSizeProblem(layout.headerSize, size)));
                continue;
            }
            if (status != BinaryStatus::Ok)
                return StatusOf(status);

            try {
                ApplyBinaryLogMemory(*log, family, entry, memory);
            } catch (const AppError &e) {
                leftOut(e);
                continue;
            }
            log->RecalcValues(4, clsLog::RecalcReason::Open);
            WaitForLogRecalculation(*log);
            // Cancelled while the log was being worked out: it is not complete.
            if (gBlnAbort)
                return QString();
            log->SetPlottableValues();
            data.Locations.add(log);
            inHand.clear();
        }
        data.NameX = data.InsName();
        return QString();
    } catch (...) {
        return QStringLiteral("0-") + CurrentAppError().text();
    }
}

} // namespace

QString clsInsData::DownloadTaveraLogs()
{
    return RunBinaryDownload(*this, BinaryFamily::Tavera, [this] { return newLog(); }, mDownloadNotes, mLogInHand);
}

QString clsInsData::DownloadTaveraLogsV1()
{
    return RunBinaryDownload(*this, BinaryFamily::TaveraEarly, [this] { return newLog(); }, mDownloadNotes, mLogInHand);
}

QString clsInsData::DownloadBrevanLogs()
{
    return RunBinaryDownload(*this, BrevanFamilyFor(FirmwareVersion), [this] { return newLog(); }, mDownloadNotes,
                             mLogInHand);
}
