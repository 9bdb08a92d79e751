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
#include "SerialLink.h"
#include "TextProtocol.h"
#include "basOldFormats.h"
#include "basStrings.h"


#include <functional>
#include <new>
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

// The status of a failed exchange: "ERROR" for the link, "" for an abort.
QString StatusOf(BinaryStatus status)
{
    return status == BinaryStatus::Error ? QString::fromLatin1(SerialError) : QString();
}

QString RunBinaryDownload(clsInsData &data, BinaryFamily family, const std::function<std::shared_ptr<clsLog>()> &newLog)
{
    const BinaryLayout &layout = LayoutOf(family);
    try {
        ShowDownloadProgress(LoadResStringEx(19020));
        qint32 count = 0;
        BinaryStatus status = ReadLogCount(count);
        if (status != BinaryStatus::Ok)
            return StatusOf(status);

        // The list grows as entries arrive: the count is the instrument's word only.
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

        QStringList refused;
        for (qsizetype k = 0; k < entries.size(); ++k) {
            if (!chosen[std::size_t(k)])
                continue;
            const QByteArray &entry = entries[k];
            std::shared_ptr<clsLog> log = newLog();
            log->SaveDoseCalc = true;
            log->Name = lines[k];
            ApplyBinaryLogEntry(*log, family, entry);

            ShowDownloadProgress(ReplaceIfPresent(LoadResStringEx(19021), QStringLiteral("*"), lines[k]));
            const qint32 size = BinaryLogSize(entry);
            QByteArray memory;
            status = ReadLogMemory(qint32(k), layout.headerSize, size, memory);
            if (status == BinaryStatus::Rejected) {
                // A corrupt entry spoils only its own log.
                const QString which = QString::number(k + 1) + QStringLiteral(" (") + lines[k] + QLatin1Char(')');
                refused.append(ReplaceIfPresent(ReplaceIfPresent(LoadResStringEx(19022), QStringLiteral("^"), which),
                                                QStringLiteral("*"), LogSizeProblem(layout.headerSize, size)));
                continue;
            }
            if (status != BinaryStatus::Ok)
                return StatusOf(status);

            ApplyBinaryLogMemory(*log, family, entry, memory);
            log->RecalcValues(4);
            WaitForRecalculation(*log);
            log->SetPlottableValues();
            data.Locations.add(log);
        }
        data.NameX = data.InsName();
        if (!refused.isEmpty())
            return LoadResStringEx(19012) + QStringLiteral("\r\n\r\n") + refused.join(QStringLiteral("\r\n"));
        return QString();
    } catch (const AppError &e) {
        return QStringLiteral("0-") + e.text();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("0-") + OutOfMemoryText();
    }
}

} // namespace

QString clsInsData::DownloadTaveraLogs()
{
    return RunBinaryDownload(*this, BinaryFamily::Tavera, [this] { return newLog(); });
}

QString clsInsData::DownloadTaveraLogsV1()
{
    return RunBinaryDownload(*this, BinaryFamily::TaveraEarly, [this] { return newLog(); });
}

QString clsInsData::DownloadBrevanLogs()
{
    return RunBinaryDownload(*this, BrevanFamilyFor(FirmwareVersion), [this] { return newLog(); });
}
