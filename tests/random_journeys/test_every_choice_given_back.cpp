// Every choice a user gives a log and gives back leaves the log as it was, for
// a log of every kind the program reads: a criterion, an exchange rate of 3, 4
// or 5 dB applied in the Cumulative (Data) tab, an exposure time from View >
// Change Exposure Time, the bands shown in A, C or Z, a range left out with
// the interval wizard and cleared. After each one given back, every value the
// Cumulative tab and the intervals table show, every figure of the log and
// every byte of a save are those of before. Each log is tried as measured in A
// and in C, opened with the recalculation on open and without it.

#include "JourneyFixtures.h"
#include "LogFigures.h"
#include "ShownValues.h"

#include "basTimeText.h"
#include "frmExpTime.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <map>

using namespace journey;

namespace {

struct Row {
    const char *file;
    const char *log;
    const char *measured;   // the weighting measured; "C": the file's A made C
    bool recalcOnOpen;
};

std::ostream &operator<<(std::ostream &os, const Row &row)
{
    return os << row.file << " / " << row.log << " in " << row.measured
              << (row.recalcOnOpen ? ", recalculated on open" : ", as read");
}

// The fixture files by name: the survey files of a hand-held octave meter
// (broadband, octave, third-octave, and a Tavera meter's log), those of a Brevan
// dose meter ("brevan " before their names), and the files of every other kind.
const std::map<QString, QByteArray> &fixtureFiles()
{
    static const std::map<QString, QByteArray> files = [] {
        std::map<QString, QByteArray> all;
        for (const FixtureFile &f : SurveyFixtures(QStringLiteral("TK221")))
            all[f.name] = f.bytes;
        for (const FixtureFile &f : SurveyFixtures(QStringLiteral("TK216L")))
            all[QStringLiteral("brevan ") + f.name] = f.bytes;
        for (const FixtureFile &f : EveryKindOfFixture())
            if (!all.count(f.name))
                all[f.name] = f.bytes;
        // An older project file that records neither a criterion nor an
        // exchange rate, channel B on without a level of its own.
        QByteArray project = "header\r\n<INSDATA><NAME>Old</><INSNAME> TK 123 </><INSSERIAL>S9</><INSTYPE>3</>"
                             "<LOG><NAME>Press shop</><MODE>0</><INTERVAL>60</><SHIFTLENGTH>8</><ISCHANNELBON>True</>";
        for (int i = 0; i < 4; ++i)
            project += QStringLiteral("<LOGSAMPLE><SAMPLEDATE>01/03/2024</><SAMPLETIME>08:0%1:00</><LEQA>%2</>"
                                      "<LMAXA>90</><PA2HA>0.1</></LOGSAMPLE>")
                           .arg(i)
                           .arg(71.5 + i)
                           .toLatin1();
        project += "</LOG></INSDATA>\r\n";
        all[QStringLiteral("old project.hwp")] = project;
        return all;
    }();
    return files;
}

// The first entries where two readings of the shown texts differ.
QString firstDifferences(const QStringList &was, const QStringList &now)
{
    if (was.size() != now.size())
        return QStringLiteral("%1 texts shown, were %2").arg(now.size()).arg(was.size());
    QStringList differences;
    for (qsizetype i = 0; i < was.size() && differences.size() < 3; ++i)
        if (was[i] != now[i])
            differences << QStringLiteral("\"%1\", was \"%2\"").arg(now[i], was[i]);
    return differences.join(QStringLiteral("; "));
}

// Where two saves first differ, with what each holds there. The charts' choices
// of what to show (<disp>) are left aside: a value the log has none of for a
// while (a whole log's Ln while a range is left out) is taken off them, and
// stays off until the user shows it again.
QString firstByteDifference(QByteArray was, QByteArray now)
{
    static const QRegularExpression shown(QStringLiteral("<disp>.*?</disp>"));
    was = QString::fromUtf8(was).remove(shown).toUtf8();
    now = QString::fromUtf8(now).remove(shown).toUtf8();
    qsizetype at = 0;
    while (at < was.size() && at < now.size() && was[at] == now[at])
        ++at;
    if (at == was.size() && at == now.size())
        return QString();
    const qsizetype from = std::max<qsizetype>(0, at - 80);
    return QStringLiteral("at byte %1: \"%2\", was \"%3\"")
        .arg(at)
        .arg(QString::fromUtf8(now.mid(from, 200)), QString::fromUtf8(was.mid(from, 200)));
}

class EveryChoiceGivenBack : public JourneyTest, public ::testing::WithParamInterface<Row> {
protected:
    // The node key of the log of this name in the first file open ("name#2":
    // the second of that name).
    static QString keyOfLog(const QString &nameAndCount)
    {
        const QString name = nameAndCount.section(QLatin1Char('#'), 0, 0);
        int skip = nameAndCount.contains(QLatin1Char('#')) ? nameAndCount.section(QLatin1Char('#'), 1).toInt() - 1 : 0;
        const std::shared_ptr<clsFile> file = gColFiles.item(1);
        for (const auto &entry : file->InstrumentDatas) {
            const auto &set = entry.item;
            for (const auto &[tag, logs] : {std::pair{NodeTag::Broadband, &set->Locations},
                                            std::pair{NodeTag::Octave, &set->Octaves},
                                            std::pair{NodeTag::ThirdOctave, &set->ThirdOctaves}})
                for (const auto &log : *logs)
                    if (log.item->Name == name && skip-- == 0)
                        return LogNodeKey(tag, log.item->LogId, set->InsDataId, file->FileId);
        }
        return QString();
    }

    static QStringList logNames()
    {
        QStringList names;
        for (const auto &entry : gColFiles.item(1)->InstrumentDatas)
            for (const LogCollection *logs : {&entry.item->Locations, &entry.item->Octaves, &entry.item->ThirdOctaves})
                for (const auto &log : *logs)
                    names << log.item->Name;
        return names;
    }

    // File > Open of a file, as the recalculation on open is set.
    void openFile(mdiMain &main, const QString &path)
    {
        script.fileNames = {path};
        main.mnuFile(1)->trigger();
        ASSERT_EQ(gColFiles.count(), 1);
        ASSERT_TRUE(waitLoaded(main));
    }

    // File > Save As of the window's file under this name; answers the bytes.
    QByteArray saveAs(mdiMain &main, frmExplorer &w, const QString &name)
    {
        const QString path = home.filePath(QStringLiteral("Documents/") + name);
        script.fileNames = {path};
        const QString logNode = OpenedLogKey(&w);
        clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
        main.mnuFile(7)->trigger();
        EXPECT_TRUE(waitLoaded(main));
        // The node keys of a file stay as they were.
        openLog(w, logNode);
        return readBytes(path);
    }

    void changeExposureTime(mdiMain &main, const QString &hours)
    {
        answerExposureTime(hours);
        main.mnuView(7)->trigger();
        ASSERT_TRUE(waitLoaded(main));
    }

    // Whether the summary offers a criterion and exchange rate to apply.
    static bool rulesOffered(frmExplorer &w)
    {
        clickTab(w, eTabCumulativeData);
        return w.cboCriterion->isVisible() && w.cboCriterion->isEnabled() && w.cboExchRate->isEnabled()
            && w.cmdApplyChanges->isVisible();
    }
};

TEST_P(EveryChoiceGivenBack, LeavesEveryValueAsItWas)
{
    const Row &row = GetParam();
    const QString name = QString::fromLatin1(row.file);
    const auto fixture = fixtureFiles().find(name);
    ASSERT_NE(fixture, fixtureFiles().end()) << row.file;
    const bool xml = name.endsWith(QLatin1String(".xml"));
    const bool inC = QLatin1String(row.measured) == QLatin1String("C");
    QString path = home.filePath(QStringLiteral("Documents/") + (xml ? QStringLiteral("log.xml") : name));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fixture->second);
    }
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    if (inC && !xml) {
        // A file of an older format holds no weighting: it is saved as a data
        // file first, as a user keeps it.
        openFile(main, path);
        const QString saved = home.filePath(QStringLiteral("Documents/log.xml"));
        script.fileNames = {saved};
        clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
        main.mnuFile(7)->trigger();
        ASSERT_TRUE(waitLoaded(main));
        main.mnuFile(3)->trigger();
        ASSERT_TRUE(gColFiles.isEmpty());
        path = saved;
    }
    if (inC) {
        // Channel A measured in C: named so, or named where no weighting was
        // (an old dose meter's file names none).
        QByteArray bytes = readBytes(path);
        bytes.replace("<fw>A</fw>", "<fw>C</fw>");
        if (!bytes.contains("<fw>"))
            bytes.replace("<ca>", "<ca><fw>C</fw>");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    if (!row.recalcOnOpen && path.endsWith(QLatin1String(".xml"))) {
        // Opened without a recalculation, a log reads as the file holds it only
        // when the file counts its values as worked out, as a save of the
        // program's own does; any other is worked out as it opens.
        QByteArray bytes = readBytes(path);
        bytes.replace(QByteArrayLiteral("<calc>-1</calc>"), QByteArray());
        QString text = QString::fromUtf8(bytes);
        text.replace(QRegularExpression(QStringLiteral("(<log name=\"[^\"]*\"[^>]*>)")), QStringLiteral("\\1<calc>-1</calc>"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    Options().RecalcOnOpen = row.recalcOnOpen;
    openFile(main, path);
    const QString key = keyOfLog(QString::fromLatin1(row.log));
    ASSERT_FALSE(key.isEmpty()) << row.log << " is not among " << logNames().join(QStringLiteral(", ")).toStdString();
    openLog(w, key);
    ASSERT_TRUE(waitLoaded(main));
    const std::shared_ptr<clsLog> log = w.mObjLog();
    ASSERT_NE(log, nullptr);
    // An old dose meter's file names no weighting: it measured in A.
    const QString measured = log->MeasuredFreqWeightA().isEmpty() ? QStringLiteral("A") : log->MeasuredFreqWeightA();
    ASSERT_EQ(measured, QLatin1String(row.measured));

    const QStringList shownBefore = everythingShown(w);
    const LogFigures figuresBefore = FiguresOf(*log);
    const QByteArray savedBefore = saveAs(main, w, QStringLiteral("before.xml"));
    ASSERT_FALSE(savedBefore.isEmpty());
    // (A first save of an older format's file says what an older program makes of it.)
    script.messages.clear();
    const QString criterion = QString::number(log->Criterion);
    const QString exchange = QString::number(log->Exchange);
    const QString exposure = FormatHHMMSS(log->objLogOptions.ExposureTime);
    const qint32 intervals = log->LogIntervals.Count();

    // Each choice: its name, how it is given and how it is given back; none
    // when the program does not offer it for this log.
    struct Choice {
        QString name;
        std::function<void()> give, giveBack;
    };
    std::vector<Choice> choices;
    if (rulesOffered(w)) {
        const QString other = criterion == QLatin1String("90") ? QStringLiteral("85") : QStringLiteral("90");
        choices.push_back({QStringLiteral("criterion ") + other,
                           [&, other] { applyRule(main, w, other, exchange); },
                           [&] { applyRule(main, w, criterion, exchange); }});
        for (const char *rate : {"3", "4", "5"})
            if (exchange != QLatin1String(rate))
                choices.push_back({QStringLiteral("exchange rate ") + QLatin1String(rate),
                                   [&, rate] { applyRule(main, w, criterion, QLatin1String(rate)); },
                                   [&] { applyRule(main, w, criterion, exchange); }});
    }
    choices.push_back({QStringLiteral("exposure time 10:30:00"), [&] { changeExposureTime(main, QStringLiteral("10:30:00")); },
                       [&] { changeExposureTime(main, exposure); }});
    if (w.tabLog->TabVisible(eTabNoiseRating))
        for (const char *weighting : {"A", "C", "Z"})
            if (measured != QLatin1String(weighting))
                choices.push_back({QStringLiteral("weighting shown ") + QLatin1String(weighting),
                                   [&, weighting] { convertWeighting(main, w, QLatin1String(weighting)); },
                                   [&] { convertWeighting(main, w, measured); }});
    // A rule given and given back while the bands are shown in Z: the Z view is
    // that of what was measured all along.
    if (w.tabLog->TabVisible(eTabNoiseRating) && measured != QLatin1String("Z") && rulesOffered(w)) {
        const QString other = criterion == QLatin1String("90") ? QStringLiteral("85") : QStringLiteral("90");
        choices.push_back({QStringLiteral("criterion ") + other + QStringLiteral(" while shown in Z"),
                           [&, other] {
                               convertWeighting(main, w, QStringLiteral("Z"));
                               const QStringList inZ = everythingShown(w);
                               applyRule(main, w, other, exchange);
                               applyRule(main, w, criterion, exchange);
                               EXPECT_EQ(firstDifferences(inZ, everythingShown(w)), QString()) << "shown in Z";
                           },
                           [&] { convertWeighting(main, w, measured); }});
    }
    if (intervals >= 2)
        choices.push_back({QStringLiteral("a range left out"),
                           [&] { leaveOutWithWizard(main, 2, std::min<qint32>(3, intervals)); },
                           [&] { clearRangesWithWizard(main); }});

    int n = 0;
    for (const Choice &choice : choices) {
        SCOPED_TRACE(choice.name.toStdString());
        choice.give();
        ASSERT_TRUE(waitLoaded(main));
        choice.giveBack();
        ASSERT_TRUE(waitLoaded(main));
        ASSERT_EQ(OpenedLogKey(&w), key);
        EXPECT_EQ(firstDifferences(shownBefore, everythingShown(w)), QString());
        EXPECT_EQ(FirstFigureDifference(*log, figuresBefore, FiguresOf(*log)), QString());
        const QByteArray saved = saveAs(main, w, QStringLiteral("after %1.xml").arg(++n));
        EXPECT_EQ(firstByteDifference(savedBefore, saved), QString());
        EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(QStringLiteral(" | ")).toStdString();
        script.messages.clear();
    }
}

// Each meter family's logs, measured in A and in C, opened with the
// recalculation on open and without it.
std::vector<Row> everyRow()
{
    struct Log {
        const char *file;
        const char *log;
        std::vector<const char *> measured = {"A", "C"};
    };
    const Log logs[] = {
        {"press shop.xml", "Press shop"},              // broadband
        {"press shop.xml", "Press octave"},            // octave
        {"workshop.xml", "Workshop third"},            // third-octave
        {"workshop.xml", "Canteen"},                   // a Tavera meter's
        {"downloads.xml", "13:00:00 04/03/2024"},      // a Tavera meter's download
        {"brevan press shop.xml", "Press shop"},       // a Brevan meter's
        {"brevan press shop.xml", "Press octave"},
        {"downloads.xml", "08:00:00 04/03/2024"},      // a Brevan run stopped within an interval
        {"downloads.xml", "10:00:00 04/03/2024", {"C"}},   // a Brevan run in C, the meter's own values
        {"downloads.xml", "RUN 1"},                    // a machine logger's run
        {"downloads.xml", "Broadband 1"},              // an old dose meter's download
        {"downloads.xml", "Broadband 1#2"},            // an old sound level meter's download
        {"dose meters.hw2", "Left ear"},               // an old dose meter's, exchange rate 3
        {"dose meters.hw2", "Dose log"},               // an old dose meter's without one
        {"old project.hwp", "Press shop", {"A"}},      // an older file of no criterion nor exchange rate
        {"plant room.xml", "Pumps octave Z", {"Z"}},   // an octave log measured in Z
    };
    std::vector<Row> rows;
    for (const Log &log : logs)
        for (const char *measured : log.measured)
            for (const bool recalc : {true, false})
                rows.push_back({log.file, log.log, measured, recalc});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfLog, EveryChoiceGivenBack, ::testing::ValuesIn(everyRow()),
                         [](const ::testing::TestParamInfo<Row> &info) {
                             std::string name = std::string(info.param.file) + "_" + info.param.log + "_"
                                 + info.param.measured + (info.param.recalcOnOpen ? "_recalc" : "_asRead");
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Every fixture file, opened with the recalculation on open and without it:
// every figure of every log is the same once the file is saved as a data file
// and opened again, and saved again the file is the same bytes. A download
// saved as it came (downloads.xml) and opened again with a recalculation is
// saved as the same bytes as well: the figures of a download are those it
// shows once saved and opened.
class SavedAndOpenedAgain : public EveryChoiceGivenBack {};

std::vector<Row> everyFile();

TEST_P(SavedAndOpenedAgain, ShowsEveryFigureAsItWas)
{
    const std::vector<Row> files = everyFile();
    for (const auto &[name, bytes] : fixtureFiles())
        EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                                [&name](const Row &r) { return name == QLatin1String(r.file); }))
            << name.toStdString() << " is not saved and opened again";
    const Row &row = GetParam();
    const QString name = QString::fromLatin1(row.file);
    const auto fixture = fixtureFiles().find(name);
    ASSERT_NE(fixture, fixtureFiles().end()) << row.file;
    const QString path = home.filePath(QStringLiteral("Documents/") + QString(name).replace(QLatin1Char(' '), QLatin1Char('-')));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fixture->second);
    }
    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    Options().RecalcOnOpen = row.recalcOnOpen;
    const auto figuresOfEveryLog = [] {
        std::vector<std::pair<std::shared_ptr<clsLog>, LogFigures>> all;
        for (const auto &entry : gColFiles.item(1)->InstrumentDatas)
            for (const LogCollection *logs : {&entry.item->Locations, &entry.item->Octaves, &entry.item->ThirdOctaves})
                for (const auto &log : *logs)
                    all.emplace_back(log.item, FiguresOf(*log.item));
        return all;
    };
    openFile(main, path);
    openLog(w, keyOfLog(logNames().value(0)));
    const auto before = figuresOfEveryLog();
    ASSERT_FALSE(before.empty());
    const QByteArray saved = saveAs(main, w, QStringLiteral("saved.xml"));
    ASSERT_FALSE(saved.isEmpty());
    if (name == QLatin1String("downloads.xml") && row.recalcOnOpen)
        EXPECT_EQ(firstByteDifference(fixture->second, saved), QString()) << "a download saved as it came, opened again";
    script.messages.clear();
    main.mnuFile(3)->trigger();
    ASSERT_TRUE(gColFiles.isEmpty()) << prompts().join(QStringLiteral(" | ")).toStdString();

    openFile(main, home.filePath(QStringLiteral("Documents/saved.xml")));
    openLog(w, keyOfLog(logNames().value(0)));
    const auto after = figuresOfEveryLog();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(FirstFigureDifference(*after[i].first, before[i].second, after[i].second), QString())
            << after[i].first->Name.toStdString();
    EXPECT_EQ(firstByteDifference(saved, saveAs(main, w, QStringLiteral("again.xml"))), QString()) << "saved again";
    // Nothing went wrong on the way (a log without intervals says, as it is
    // opened, that it has none to draw).
    QStringList said = prompts();
    said.removeAll(QStringLiteral("Sorry, there is no available data to display."));
    EXPECT_TRUE(said.isEmpty()) << said.join(QStringLiteral(" | ")).toStdString();
}

std::vector<Row> everyFile()
{
    // Named here: the files are made only once the program runs (the downloads
    // need its event loop), and the test finds each by its name.
    const char *const files[] = {"press shop.xml", "workshop.xml", "brevan press shop.xml", "brevan workshop.xml",
                                 "plant room.xml", "downloads.xml", "dose meters.hw2", "dose meter.csv",
                                 "machine run.log", "old project.hwp"};
    std::vector<Row> rows;
    for (const char *file : files)
        for (const bool recalc : {true, false})
            rows.push_back({file, "", "A", recalc});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryFixture, SavedAndOpenedAgain, ::testing::ValuesIn(everyFile()),
                         [](const ::testing::TestParamInfo<Row> &info) {
                             std::string name = std::string(info.param.file) + (info.param.recalcOnOpen ? "_recalc" : "_asRead");
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
