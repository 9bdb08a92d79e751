#pragma once
// Shared fixture and builders of the data-file tests: branding and captions, a
// recording shell, the options and open-file list put back after each test, a
// temporary folder for files, and logs and data sets built in memory.

#include "AppError.h"
#include "QtPrinters.h"
#include "FakeIntervalWorker.h"
#include "FakeShell.h"
#include "FuzzSeeds.h"
#include "WorkerThread.h"
#include "basCaptions.h"
#include "basSoftwareByFirm.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsLogInterval.h"
#include "clsOptions.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>
#include <ostream>

namespace acqtest {

constexpr int kWaitMs = 30000;

inline const QString kTitle = QStringLiteral("CorvexPro");
inline const QString kNotCompatible = QStringLiteral("File not compatible with CorvexPro");

void loadIntervals(clsFile &file);
QString withoutDisplayChoices(QString xml);
QString intervalsOnly(const QString &xml);
::testing::AssertionResult sameBytes(const QByteArray &a, const QByteArray &b);

class AcquisitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), kTitle);
        LoadCaptionGlobals();
        mRecalcOnOpen = Options().RecalcOnOpen;
        gColFiles.clear();
        FakeIntervalWorker::reset();
        SetIntervalWorkerFactory(FakeIntervalWorker::factory());
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        expectFixturesRoundTrip();
        SetIntervalWorkerFactory(nullptr);
        FakeIntervalWorker::reset();
        gColFiles.clear();
        Options().RecalcOnOpen = mRecalcOnOpen;
        ResetBranding();
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(p);
        f.write(bytes);
        if (const char *target = FuzzTargetOfFile(name))
            KeepFuzzSeed(target, bytes);
        return p;
    }

    static QByteArray readFile(const QString &p)
    {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    // Opens a file the way the shell does; the file object is returned also when
    // the open failed. Every file that opens is kept for the round trip at the
    // end of the test.
    std::shared_ptr<clsFile> open(const QString &p, bool *ok = nullptr)
    {
        auto file = std::make_shared<clsFile>();
        file->FileName = p;
        mLastOpened = p;
        const bool opened = file->FileOpen();
        if (ok)
            *ok = opened;
        if (opened) {
            const QByteArray bytes = readFile(p);
            const QString name = QFileInfo(p).fileName();
            if (std::find(mOpened.begin(), mOpened.end(), std::make_pair(name, bytes)) == mOpened.end())
                mOpened.emplace_back(name, bytes);
        }
        return file;
    }

    // The reason in the message of a failed open, which names the file that
    // failed (the one opened last) on its first line.
    // The message names the file once: on its first line with the reason after
    // it, or in a reason that names it already ("Unable to open <path>"), which
    // is then the whole message.
    QString openFailureReason(const QString &prompt) const
    {
        const QString path = QDir::toNativeSeparators(mLastOpened);
        EXPECT_EQ(prompt.count(path), 1) << "the message does not name " << path.toStdString() << " once: "
                                         << prompt.toStdString();
        const QString head = path + QStringLiteral("\r\n\r\n");
        return prompt.startsWith(head) ? prompt.mid(head.size()) : prompt;
    }

    // Every file a test opened survives a save and an open: written back as a data
    // file it opens again with the same values (the display choices aside, which
    // a reader derives again from what the log holds).
    void expectFixturesRoundTrip()
    {
        if (mOpened.empty() || ::testing::Test::HasFatalFailure())
            return;
        const QList<FakeShell::Message> messages = shell.messages;
        const QList<qint16> answers = shell.answers;
        const bool recalcOnOpen = Options().RecalcOnOpen;
        Options().RecalcOnOpen = false;
        InstallIntervalWorker();
        QTemporaryDir roundTrip;
        int n = 0;
        for (const auto &[name, bytes] : mOpened) {
            SCOPED_TRACE(::testing::Message() << "round trip of " << name.toStdString() << " (" << bytes.size()
                                              << " bytes, fixture " << ++n << ")");
            shell.messages.clear();
            shell.answers.clear();
            const QString first = roundTrip.filePath(QString::number(n) + QLatin1Char('-') + name);
            {
                QFile f(first);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(bytes);
            }
            auto opened = std::make_shared<clsFile>();
            opened->FileName = first;
            if (!opened->FileOpen())
                continue;   // opened under the test's own settings only
            settle(*opened);
            // A log whose intervals could not all be loaded (a value no field can
            // hold in a damaged copy) keeps its file from being saved, and says why
            // when it is asked to: there is nothing to round-trip.
            bool loaded = true;
            for (const auto &entry : opened->InstrumentDatas)
                entry.item->forEachLog([&loaded](const clsLog &log) { loaded = loaded && !log.IntervalsIncomplete; });
            if (!loaded) {
                EXPECT_FALSE(opened->UnsavableText().isEmpty());
                continue;
            }
            // A log whose recalculation failed (absurd levels in a damaged file) is
            // recalculated again when it is opened: its intervals must come back as
            // they were; its cumulative values are those of the recalculation.
            bool calculated = true;
            for (const auto &entry : opened->InstrumentDatas)
                entry.item->forEachLog([&calculated](const clsLog &log) { calculated = calculated && log.FullyCalculated; });
            const auto values = [calculated](clsFile &file) {
                // A time that is no time of day (a damaged file's "10:75") is written
                // as none and reads back as midnight: times of midnight are left out.
                static const QRegularExpression midnight(QStringLiteral("<([a-z0-9-]+)>00:00:00</\\1>"));
                const QString text = withoutDisplayChoices(file.BuildXmlText(true)).remove(midnight);
                return calculated ? text : intervalsOnly(text);
            };
            const QString expected = values(*opened);
            opened->FileName = roundTrip.filePath(QString::number(n) + QStringLiteral("-saved.xml"));
            try {
                opened->FileSave();
            } catch (const AppError &e) {
                ADD_FAILURE() << "a file that opened cannot be saved: " << e.text().toStdString();
                continue;
            }
            // It opens whether the logs are recalculated when opened or not; the
            // values are compared without that recalculation (which works the
            // lengths out before the intervals are in).
            std::shared_ptr<clsFile> again;
            for (const bool recalculate : {true, false}) {
                Options().RecalcOnOpen = recalculate;
                again = std::make_shared<clsFile>();
                again->FileName = opened->FileName;
                if (!again->FileOpen()) {
                    ADD_FAILURE() << "the saved file does not open"
                                  << (recalculate ? " (recalculated when opened): " : ": ")
                                  << (shell.messages.isEmpty() ? std::string()
                                                               : shell.messages.back().prompt.toStdString());
                    again.reset();
                    break;
                }
                settle(*again);
            }
            Options().RecalcOnOpen = false;
            if (!again)
                continue;
            EXPECT_TRUE(sameBytes(values(*again).toUtf8(), expected.toUtf8()));
        }
        Options().RecalcOnOpen = recalcOnOpen;
        shell.messages = messages;
        shell.answers = answers;
    }

    // Opens damaged copies of a good file under the given name: cut short at many
    // points, bytes overwritten, lines dropped or repeated (from a fixed seed, so a
    // failure can be replayed). None may crash or let an error escape, also while
    // its intervals load; a copy that is refused says why and opens nothing; the
    // open never changes the file.
    void expectDamageSurvived(const QString &name, const QByteArray &good)
    {
        const QString p = path(name);
        std::mt19937 random(20261212);
        int copy = 0;
        for (const QByteArray &bytes : damagedCopies(good, random)) {
            SCOPED_TRACE(::testing::Message() << name.toStdString() << ", damaged copy " << ++copy);
            writeFile(name, bytes);
            shell.messages.clear();
            bool ok = false;
            std::shared_ptr<clsFile> file;
            try {
                file = open(p, &ok);
            } catch (const AppError &e) {
                ADD_FAILURE() << "an error escaped the open: " << e.text().toStdString();
                continue;
            }
            if (ok) {
                loadIntervals(*file);   // the intervals are read only now
            } else {
                EXPECT_TRUE(file->InstrumentDatas.isEmpty()) << "a refused file opened data sets";
                EXPECT_TRUE(!shell.messages.isEmpty() && !shell.messages.front().prompt.isEmpty())
                    << "refused without a reason";
            }
            EXPECT_EQ(readFile(p), bytes) << "the open changed the file";
        }
    }

    // Loads the intervals, then lets the recalculations the open asked for (which
    // wait for them) finish.
    static void settle(clsFile &file)
    {
        loadIntervals(file);
        for (const auto &entry : file.InstrumentDatas)
            entry.item->forEachLog([](const clsLog &log) {
                WaitForRecalculation(const_cast<clsLog &>(log), kWaitMs);
                EXPECT_FALSE(log.IsRecalculating());
            });
    }

    FakeShell shell;
    QTemporaryDir dir;

private:
    QString mLastOpened;
    static std::vector<QByteArray> damagedCopies(const QByteArray &good, std::mt19937 &random)
    {
        std::vector<QByteArray> copies;
        const auto below = [&random](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(random() % quint64(n)); };
        for (int k = 1; k < 24; ++k)
            copies.push_back(good.left(good.size() * k / 24));
        static const char kBytes[] = {'0', '9', '-', '.', ',', '<', '>', '/', '"', '\r', '\n', ' ', '\0', '\x1A',
                                      '\xFF', 'x'};
        for (int k = 0; k < 24; ++k) {
            QByteArray bytes = good;
            for (int n = 1 + int(below(4)); n > 0 && !bytes.isEmpty(); --n)
                bytes[below(bytes.size())] = k % 2 ? kBytes[below(sizeof kBytes)] : char(random());
            copies.push_back(bytes);
        }
        const QList<QByteArray> lines = good.split('\n');
        for (int k = 0; k < 16 && lines.size() > 1; ++k) {
            QList<QByteArray> changed = lines;
            const qsizetype at = below(changed.size());
            if (k % 2)
                changed.insert(at, changed.at(at));
            else
                changed.removeAt(at);
            copies.push_back(changed.join('\n'));
        }
        return copies;
    }


    bool mRecalcOnOpen = true;
    std::vector<std::pair<QString, QByteArray>> mOpened;   // name and bytes of every file that opened
};

// A log of a mode with a name, A-weighted, starting 08:00 on 1 March 2024, with
// n intervals of `interval` seconds whose Leq rises by 0.01 dB each and whose
// Lmax is the Leq + 10. Its times are times of day: past midnight they run on
// into the next day.
inline std::shared_ptr<clsLog> makeLog(qint16 mode, const QString &name, int n = 0, qint32 interval = 60)
{
    auto log = std::make_shared<clsLog>();
    log->setMode(mode);
    log->Name = name;
    log->setFreqWeightA(QStringLiteral("A"));
    log->setTimeWeightA(QStringLiteral("Fast"));
    log->Interval = interval;
    log->StartDate.setDate(QStringLiteral("01/03/2024"));
    log->StartTime.setTime(QStringLiteral("08:00:00"));
    const qint32 end = 8 * 3600 + n * interval;
    log->EndDate.Copy(log->StartDate, qint16(end / 86400));
    log->EndTime.setTimeFromSeconds(end % 86400);
    const int last = log->LastBand();
    for (int b = 0; b <= last; ++b) {
        log->LeqCumA(b).setValue(70.0f + float(b));
        log->LminCumA(b).setValue(50.0f);
        log->LmaxCumA(b).setValue(90.0f);
    }
    log->PeakCumA().setValue(120.0f);
    // The records are filled directly: long logs are built in a moment.
    const double day = double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 1)));
    log->LogIntervals.setArraySize(n);
    for (int i = 1; i <= n; ++i) {
        LogInterval &r = log->LogIntervals.Record(i);
        r.mLngInterval = interval;
        r.mIntCriterion = log->Criterion;
        r.mIntExchange = log->Exchange;
        const qint32 start = 8 * 3600 + (i - 1) * interval;
        r.SampleDate = day + start / 86400;
        r.SampleTime = start % 86400;
        for (int b = 0; b <= last; ++b) {
            const double leq = double(60.0f + float((i - 1) % 1000) / 100.0f + float(b));
            r.mObjLeqA.set(b, leq);
            r.mObjLeqAv.set(b, leq);
            r.mObjLminA.set(b, leq - 8);
            r.mObjLminAv.set(b, leq - 8);
            r.mObjLmaxA.set(b, leq + 10);
            r.mObjLmaxAv.set(b, leq + 10);
        }
        r.PeakA = r.PeakAv = 100 + (i - 1) % 7;
    }
    return log;
}

inline std::shared_ptr<clsInsData> makeDataSet(const QString &name, const QString &insName,
                                               std::initializer_list<std::shared_ptr<clsLog>> logs = {})
{
    auto dataSet = std::make_shared<clsInsData>();
    dataSet->NameX = name;
    dataSet->setInsName(insName);
    dataSet->InsSerial = QStringLiteral("SN-1");
    dataSet->InsType = 3;
    for (const auto &log : logs) {
        log->InsName = dataSet->InsName();
        dataSet->AddLog(log);
    }
    return dataSet;
}

// Loads the intervals of every log of the file on the worker thread and waits
// until each log has them. Leaves the real worker installed.
inline void loadIntervals(clsFile &file)
{
    InstallIntervalWorker();
    for (const auto &entry : file.InstrumentDatas) {
        entry.item->forEachLog([](const clsLog &constLog) {
            auto &log = const_cast<clsLog &>(constLog);
            if (!log.IntervalsToCome())
                return;
            QSignalSpy spy(&log, &clsLog::LogValuesChanged);
            log.CreateLoadThreads();
            if (log.IsLoadingIntervals()) {
                ASSERT_TRUE(spy.wait(kWaitMs)) << "intervals of " << log.Name.toStdString() << " not loaded";
            }
            EXPECT_FALSE(log.IntervalsToCome());
        });
    }
}

// A data file's text without the logs' display choices.
inline QString withoutDisplayChoices(QString xml)
{
    static const QRegularExpression disp(QStringLiteral("<disp>.*?</disp>|<disp/>"));
    return xml.remove(disp);
}

// The interval elements of a data file's text, log by log.
inline QString intervalsOnly(const QString &xml)
{
    static const QRegularExpression intervals(QStringLiteral("<intvls>.*?</intvls>"));
    QString out;
    for (const QRegularExpressionMatch &m : intervals.globalMatch(xml))
        out += m.captured() + QLatin1Char('\n');
    return out;
}

// Two texts are the same; else where they first differ.
inline ::testing::AssertionResult sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a == b)
        return ::testing::AssertionSuccess();
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 100);
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at "
                                         << i << ":\n  " << a.mid(from, 250).toStdString() << "\n  "
                                         << b.mid(from, 250).toStdString();
}

// Gives the logs of the file with that name another exposure time, as the user
// does.
inline void giveExposureTime(clsFile &file, const QString &log, float hours)
{
    for (const auto &entry : file.InstrumentDatas)
        entry.item->forEachLog([&](const clsLog &constLog) {
            if (constLog.Name != log)
                return;
            auto &changed = const_cast<clsLog &>(constLog);
            changed.objLogOptions.ExposureTime = hours;
            changed.MarkEdited();
        });
}

// The exposure time a data file's text gives the log of that name ("" when the
// text holds no such log).
inline QString exposureTimeIn(const QByteArray &text, const QString &log)
{
    const QRegularExpression sl(
        QStringLiteral("<log name=\"%1\"[^>]*>.*?<sl>([^<]*)</sl>").arg(QRegularExpression::escape(log)),
        QRegularExpression::DotMatchesEverythingOption);
    return sl.match(QString::fromUtf8(text)).captured(1);
}

// The log at a 1-based position of a data set, across the three collections.
inline clsLog &logAt(clsInsData &dataSet, int position)
{
    for (LogCollection *c : {&dataSet.Locations, &dataSet.Octaves, &dataSet.ThirdOctaves}) {
        if (position <= c->count())
            return *c->item(position);
        position -= c->count();
    }
    throw AppError(ErrSubscript);
}

} // namespace acqtest
