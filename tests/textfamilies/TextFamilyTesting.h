#pragma once
// Shared fixture of the text-family download tests: a simulated instrument on a
// pseudo-terminal under port 1 (awaited however late it starts a reply), the
// real worker thread for the logs' recalculation, a download options dialog that
// answers a chosen selection, a progress window that can act when a step starts
// (the way a user or a failing line interrupts a download), and a shell that
// notes when its boxes come up.

#include "DownloadUi.h"
#include "QtPrinters.h"
#include "FakeIntervalWorker.h"
#include "FakeShell.h"
#include "LinkTesting.h"
#include "SerialLink.h"
#include "SimulatedInstrument.h"
#include "TextInstruments.h"
#include "WorkerThread.h"
#include "basCaptions.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsInsData.h"
#include "clsOptions.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"';
    for (qsizetype i = 0; i < std::min<qsizetype>(bytes.size(), 80); ++i) {
        const uchar c = uchar(bytes.at(i));
        if (c >= 0x20 && c < 0x7F)
            *os << char(c);
        else
            *os << "\\x" << QByteArray::number(c, 16).rightJustified(2, '0').constData();
    }
    *os << '"';
    if (bytes.size() > 80)
        *os << "... (" << bytes.size() << " bytes)";
}

namespace texttest {

constexpr int SilenceMs = 150;

// Restores the default locale however the test ends.
struct LocaleGuard {
    explicit LocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(mSaved); }
    QLocale mSaved = QLocale();
};

class FakeDownloadUi : public DownloadUi {
public:
    FakeDownloadUi() { SetDownloadUi(this); }
    ~FakeDownloadUi() override { SetDownloadUi(nullptr); }

    void ShowProgress(bool) override
    {
        // Loading the window clears the abort flag; showing it again does not.
        if (!loaded)
            gBlnAbort = false;
        loaded = true;
        shown = true;
    }
    void HideProgress() override { shown = false; }
    void SetProgressText(const QString &text) override
    {
        texts.append(text);
        if (onProgress)
            onProgress(text);
    }
    void CloseProgress() override { loaded = shown = false; }
    AcquireResult RunAcquireDialog(const AcquireRequest &request) override
    {
        requests.append(request);
        progressShownAtDialog.append(shown);
        if (choose)
            return choose(request);
        AcquireResult all;
        for (int i = 0; i < request.entries.size(); ++i)
            all.selected.append(i);
        all.octaves = request.octaves;
        return all;
    }

    // Answers the dialog with these entries chosen (indexes from 0).
    void select(QList<int> entries, bool octaves = false, qint16 exchange = 3)
    {
        choose = [=](const AcquireRequest &) {
            AcquireResult r;
            r.selected = entries;
            r.octaves = octaves;
            r.gIntExchange = exchange;
            return r;
        };
    }
    void cancel()
    {
        choose = [](const AcquireRequest &) {
            AcquireResult r;
            r.gBlnCancel = true;
            return r;
        };
    }

    bool loaded = false;
    bool shown = false;
    QStringList texts;
    QList<AcquireRequest> requests;
    QList<bool> progressShownAtDialog;
    std::function<AcquireResult(const AcquireRequest &)> choose;
    std::function<void(const QString &)> onProgress;
};

// Notes how many requests the instrument had heard when each box came up.
class RecordingShell : public FakeShell {
public:
    explicit RecordingShell(const SimulatedInstrument &sim) : mSim(sim) {}
    qint16 showMessageBox(const QString &prompt, qint32 style, const QString &title) override
    {
        requestsAtMessage.append(mSim.requestCount());
        return FakeShell::showMessageBox(prompt, style, title);
    }
    QList<int> requestsAtMessage;

private:
    const SimulatedInstrument &mSim;
};

// The title of the retry question and of every report of a download the user
// did not stop.
inline const QString kErrorTitle = QStringLiteral("Error Downloading Data");
// The report of a download the user stopped, and its title.
inline const QString kAborted = QStringLiteral("Download function aborted");

class TextFamilyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick Group Ltd"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        gBlnAbort = false;
        SetSilenceInterval(SilenceMs);
        Comm().close();
        SetSerialPortTable({{1, sim.slavePath()}});
        Options().SerialPortNumber = 1;
        InstallIntervalWorker();
    }
    void TearDown() override
    {
        Comm().close();
        ResetSerialPortTable();
        SetSilenceInterval(1500);
        SetIntervalWorkerFactory(nullptr);
        gBlnAbort = false;
        ResetBranding();
    }

    // The commands of the download proper: the requests after the one that
    // identified the instrument, framed ones as their command text.
    QList<QByteArray> commandsAfter(const QByteArray &identifiedBy) const
    {
        QList<QByteArray> result;
        bool seen = false;
        for (const SimulatedInstrument::Request &r : sim.requests()) {
            if (seen) {
                const QByteArray command = textsim::CommandOfFrame(r.bytes);
                result.append(command.isEmpty() ? r.bytes : command);
            } else {
                seen = r.bytes == identifiedBy;
            }
        }
        return result;
    }
    QList<QByteArray> meterCommands() const
    {
        return commandsAfter(QByteArray("\x02" "0002" "00" "00" "\x03"));
    }

    // The messages the user saw, as "title: text".
    QStringList messages() const
    {
        QStringList result;
        for (const FakeShell::Message &m : shell.messages)
            result.append(m.title + QStringLiteral(": ") + m.prompt);
        return result;
    }

    SimulatedInstrument sim;
    // However late a loaded machine lets the meter start a reply, it is awaited.
    PatientSilence silence{sim, SilenceMs};
    FakeDownloadUi ui;
    RecordingShell shell{sim};
    clsInsData data;
};

} // namespace texttest
