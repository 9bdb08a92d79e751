#include "FuzzSupport.h"

#include "AppError.h"
#include "WorkerThread.h"
#include "basCaptions.h"
#include "basMachineLog.h"
#include "basSoftwareByFirm.h"
#include "clsOptions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

// Records messages instead of showing them; every question is answered OK.
class RecordingShell : public ShellServices {
public:
    qint16 showMessageBox(const QString &prompt, qint32, const QString &) override
    {
        messages.append(prompt);
        return AnswerOk;
    }
    // Nothing a reader does asks for typed input; a question would be Cancelled.
    QString showInputBox(const QString &, const QString &, const QString &) override { return QString(); }
    void setStatusPanel(const QString &, const QString &) override {}
    QString statusPanelText(const QString &) const override { return QString(); }
    void EnableMenusAndButtons(qint32) override {}
    bool NoLogsBusy() const override { return true; }

    QList<QString> messages;
};

QTemporaryDir *gTempDir = nullptr;
RecordingShell *gShell = nullptr;

// The first place where two texts differ, with some text around it.
QString firstDifference(const QString &a, const QString &b)
{
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a.at(at) == b.at(at))
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 120);
    return QStringLiteral("at character %1:\n  first:  ...%2\n  second: ...%3")
        .arg(at)
        .arg(a.mid(from, 240), b.mid(from, 240));
}

// A text with its control characters and blanks at either end made visible.
QString visible(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return QLatin1Char('[') + out + QLatin1Char(']');
}

// A name as a data file carries it: the writer leaves out the characters XML
// forbids and writes a line break as a blank, and reading an attribute turns tabs
// and line breaks into blanks, all deliberately.
QString storable(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == '\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue;   // CR LF is one line break
        if (u == '\t' || u == '\r' || u == '\n')
            out += QLatin1Char(' ');
        else if (!(u < 0x20 || u == 0xFFFE || u == 0xFFFF))
            out += QChar(u);
    }
    return visible(out);
}

} // namespace

QString Outline(clsFile &file)
{
    QStringList parts;
    for (const auto &entry : file.InstrumentDatas) {
        QStringList logs;
        entry.item->forEachLog([&logs](const clsLog &log) {
            logs.append(QStringLiteral("%1 (mode %2, %3 intervals)").arg(storable(log.Name)).arg(log.Mode()).arg(log.LogIntervals.Count()));
        });
        parts.append(storable(entry.item->NameX) + QStringLiteral(": ") + logs.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral("; "));
}

void Initialize()
{
    if (gTempDir)
        return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    gTempDir = new QTemporaryDir();
    if (!gTempDir->isValid())
        Fail(QStringLiteral("no temporary folder"));
    // Removed when the run ends normally; after a failed check it stays, with the
    // files of the input that failed.
    std::atexit([] { delete gTempDir; });
    // Settings and data of the run stay in its temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(gTempDir->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(gTempDir->filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(gTempDir->filePath(QStringLiteral("cache"))));
    new QCoreApplication(argc, argv);
    InitFirm();
    LoadCaptionGlobals();
    InstallIntervalWorker();
    gShell = new RecordingShell();
    SetShellServices(gShell);
    // Opening recalculates only what must be: the readers are what is tried here.
    Options().RecalcOnOpen = false;
    SetMachineLogRecalcWaitMs(60000);
}

QString TempPath(const QString &name)
{
    return gTempDir->filePath(name);
}

QString WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = TempPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail(QStringLiteral("cannot write ") + path);
    return path;
}

void Fail(const QString &what)
{
    std::fprintf(stderr, "\n*** fuzz check failed: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::abort();
}

QList<QString> TakeMessages()
{
    QList<QString> messages;
    messages.swap(gShell->messages);
    return messages;
}

bool Settle(clsFile &file)
{
    QDeadlineTimer deadline(60000);
    bool complete = true;
    for (const auto &entry : file.InstrumentDatas) {
        entry.item->forEachLog([&](const clsLog &constLog) {
            auto &log = const_cast<clsLog &>(constLog);
            // What the load has to tell reaches the user as the main window shows it.
            if (log.IntervalsToCome() && !log.IsLoadingIntervals())
                log.CreateLoadThreads([](const AppError &error) { gShell->messages.append(error.text()); });
            while (log.IsLoadingIntervals() || log.IsRecalculating()) {
                if (deadline.hasExpired())
                    Fail(QStringLiteral("the log \"%1\" did not come to rest within a minute").arg(log.Name));
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
            complete = complete && !log.IntervalsIncomplete && !log.IntervalsToCome();
        });
    }
    return complete;
}

void CheckSavesAndReopens(clsFile &file)
{
    file.FileName = TempPath(QStringLiteral("saved.xml"));
    try {
        file.FileSave();
    } catch (const AppError &e) {
        Fail(QStringLiteral("an opened file could not be saved: ") + e.text());
    }
    const QString saved = file.BuildXmlText(true);

    clsFile again;
    again.FileName = file.FileName;
    TakeMessages();
    if (!again.FileOpen())
        Fail(QStringLiteral("the saved file was refused: ") + TakeMessages().join(QStringLiteral(" / ")));
    if (!Settle(again))
        Fail(QStringLiteral("the saved file's intervals did not load: ") + TakeMessages().join(QStringLiteral(" / ")));
    const QString shape = Outline(file);
    const QString shapeAgain = Outline(again);
    if (shapeAgain != shape)
        Fail(QStringLiteral("the saved file opened with other data sets or logs:\n  saved:  %1\n  opened: %2")
                 .arg(shape, shapeAgain));
    if (qEnvironmentVariableIntValue("FUZZ_SAME_CONTENT") != 0) {
        const QString opened = again.BuildXmlText(true);
        if (opened != saved) {
            // Both texts stay beside the input for a closer look.
            WriteFile(QStringLiteral("saved-text.xml"), saved.toUtf8());
            WriteFile(QStringLiteral("reopened-text.xml"), opened.toUtf8());
            Fail(QStringLiteral("the saved file opened with other content (both texts in %1) ").arg(TempPath(QString()))
                 + firstDifference(saved, opened));
        }
    }
}

void CheckFileInput(const QByteArray &bytes, const char *extension)
{
    const QString path = WriteFile(QStringLiteral("input") + QLatin1String(extension), bytes);
    TakeMessages();
    clsFile file;
    file.FileName = path;
    if (!file.FileOpen()) {
        Check(file.InstrumentDatas.isEmpty(), QStringLiteral("a refused file kept data sets"));
        const QList<QString> messages = TakeMessages();
        Check(!messages.isEmpty() && !messages.front().isEmpty(), QStringLiteral("a file was refused without a reason"));
        return;
    }
    if (!Settle(file)) {
        // Intervals that could not be read: the user is told, and the file must
        // refuse to be saved.
        const QList<QString> messages = TakeMessages();
        Check(!messages.isEmpty() && !messages.front().isEmpty(),
              QStringLiteral("intervals that could not be loaded were left out without a word"));
        file.FileName = TempPath(QStringLiteral("incomplete.xml"));
        try {
            file.FileSave();
        } catch (const AppError &) {
            return;
        }
        Fail(QStringLiteral("a file whose intervals did not all load was saved"));
    }
    CheckSavesAndReopens(file);
}

} // namespace fuzz
