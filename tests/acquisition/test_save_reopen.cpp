// Every file the program opens, of every format it reads, shows the same figures
// once saved as a data file and opened again, whether its logs are recalculated
// when opened or not; saved again, the file is the first save byte for byte.
// The files are those the tests keep and those the fuzzers found.

#include "AcquisitionTesting.h"
#include "basXML.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

#include <vector>

using namespace acqtest;

namespace {

struct FileCase {
    QString path;
    QString name;   // the name it opens under: its extension picks the readers
};

std::ostream &operator<<(std::ostream &os, const FileCase &c)
{
    return os << c.path.toStdString();
}

// The kept data files, and the fuzz corpora of the file formats, each named
// with its format's extension.
std::vector<FileCase> filesToOpen()
{
    std::vector<FileCase> cases;
    QDirIterator data(QStringLiteral(TEST_DATA_DIR), QDir::Files, QDirIterator::Subdirectories);
    while (data.hasNext()) {
        const QString p = data.next();
        cases.push_back({p, QFileInfo(p).fileName()});
    }
    const std::pair<const char *, const char *> corpora[] = {
        {"xml_file", "xml"}, {"project_file", "hwp"}, {"comma_file", "csv"},
        {"sound_file", "hw2"}, {"machine_log", "log"}};
    for (const auto &[corpus, ext] : corpora) {
        QDirIterator files(QStringLiteral(TEST_DATA_DIR "/../../fuzz/corpus/") + QLatin1String(corpus), QDir::Files);
        while (files.hasNext()) {
            const QString p = files.next();
            cases.push_back({p, QFileInfo(p).fileName() + QLatin1Char('.') + QLatin1String(ext)});
        }
    }
    std::sort(cases.begin(), cases.end(), [](const FileCase &a, const FileCase &b) { return a.path < b.path; });
    return cases;
}

// Every value of every log: all a save writes of it, intervals included, and
// what it shows worked out from that and no file holds.
QString figures(clsFile &file)
{
    QString text = withoutDisplayChoices(file.BuildXmlText(true));
    int n = 0;
    for (const auto &entry : file.InstrumentDatas)
        entry.item->forEachLog([&text, &n](const clsLog &log) {
            // A length no number holds (a damaged file's dates) is none.
            const auto none = [](const auto &f) {
                try {
                    return QString::number(double(f()), 'g', 9);
                } catch (const AppError &) {
                    return QStringLiteral("none");
                }
            };
            // Numbered, not named: a name no XML can hold (control characters)
            // is written without them, and the figures are what is compared.
            text += QStringLiteral("\nlog %1: TWA %2, TWA8 %3, measured %4 s")
                        .arg(QString::number(++n), QString::number(double(log.TWACumA().CalcValue()), 'g', 9),
                             none([&log] { return log.TWA8CumA(); }),
                             none([&log] { return log.getTime(QStringLiteral("s"), false, true); }));
        });
    return text;
}

bool wholeAndSavable(clsFile &file)
{
    bool whole = true;
    for (const auto &entry : file.InstrumentDatas)
        entry.item->forEachLog([&whole](const clsLog &log) {
            whole = whole && !log.IntervalsIncomplete && !log.IntervalsToCome() && !log.IsRecalculating();
        });
    return whole && file.UnsavableText().isEmpty();
}

class SaveAndReopen : public AcquisitionTest, public ::testing::WithParamInterface<bool> {
protected:
    // Opens a file as the program does and lets its intervals and the
    // recalculations the open asked for come in.
    std::shared_ptr<clsFile> openSettled(const QString &p)
    {
        auto file = std::make_shared<clsFile>();
        file->FileName = p;
        if (!file->FileOpen())
            return nullptr;
        settle(*file);
        return file;
    }

    QByteArray saveAs(clsFile &file, const QString &name)
    {
        file.FileName = path(name);
        file.FileSave();
        return readFile(file.FileName);
    }
};

TEST_P(SaveAndReopen, ShowsTheSameFiguresAndSavesTheSameBytes)
{
    const bool recalculate = GetParam();
    Options().RecalcOnOpen = recalculate;
    InstallIntervalWorker();
    int opened = 0;
    for (const FileCase &c : filesToOpen()) {
        SCOPED_TRACE(::testing::Message() << c << (recalculate ? " (recalculated on open)" : ""));
        shell.messages.clear();
        const QString copy = path(c.name);
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(c.path, copy));
        std::shared_ptr<clsFile> first;
        try {
            first = openSettled(copy);
        } catch (const AppError &e) {
            ADD_FAILURE() << "an error escaped the open: " << e.text().toStdString();
            continue;
        }
        // A file refused, or one whose intervals cannot all be read (which it
        // says, and refuses to be saved): nothing to save.
        if (!first || !wholeAndSavable(*first))
            continue;
        ++opened;
        const QString shown = figures(*first);
        QByteArray saved;
        try {
            saved = saveAs(*first, QStringLiteral("first.xml"));
        } catch (const AppError &e) {
            ADD_FAILURE() << "a file that opened cannot be saved: " << e.text().toStdString();
            continue;
        }
        first.reset();
        const std::shared_ptr<clsFile> again = openSettled(path(QStringLiteral("first.xml")));
        ASSERT_TRUE(again) << "the saved file does not open";
        ASSERT_TRUE(wholeAndSavable(*again));
        EXPECT_TRUE(sameBytes(figures(*again).toUtf8(), shown.toUtf8())) << "other figures after a save and a reopen";
        EXPECT_FALSE(again->IsChanged()) << "a file opened and left as it was reads as changed";
        EXPECT_TRUE(sameBytes(saveAs(*again, QStringLiteral("again.xml")), saved)) << "saved again, other bytes";
    }
    EXPECT_GT(opened, 60);
}

INSTANTIATE_TEST_SUITE_P(RecalculatedOnOpenOrNot, SaveAndReopen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("Recalculated") : std::string("AsRead");
                         });

// The figures of a file with its texts' line ends counted alike: a note's CR LF
// written by one system is another's LF, and a file of other line ends reads
// its texts with those.
QString figuresWhateverTheLineEnds(clsFile &file)
{
    return figures(file).replace(QLatin1String("&#13;&#10;"), QLatin1String("&#10;")).replace(QLatin1String("&#13;"), QLatin1String("&#10;"));
}

// The bytes with every line end (CR LF, CR or LF) written as `eol`.
QByteArray withLineEnds(const QByteArray &bytes, const char *eol)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            out += eol;
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The bytes with each number an element holds alone given `before` and `after`
// it, text fields aside (a name or note of digits is text, blanks and all).
QByteArray aroundNumbers(const QByteArray &bytes, const QByteArray &before, const QByteArray &after)
{
    static const QRegularExpression number(QStringLiteral(
        "<([A-Za-z][A-Za-z0-9_-]*)>([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)(</\\1>|</>)"));
    static const QStringList texts = {
        // text fields of the old tag text
        "NAME", "INSNAME", "INSSERIAL", "LOGNOTE", "DOSENOTE", "LocationType", "TIMEWEIGHTA", "FREQWEIGHTA",
        "TIMEWEIGHTB", "FREQWEIGHTB",
        // and of a data file
        "note", "region", "rng", "th", "tw", "fw", "sfw", "lcn", "mti"};
    const QString text = QString::fromLatin1(bytes);
    // What a text field holds up to its end is its text, elements or not.
    std::vector<std::pair<qsizetype, qsizetype>> inTexts;
    for (const QString &name : texts) {
        const QString start = QLatin1Char('<') + name + QLatin1Char('>');
        for (qsizetype at = text.indexOf(start); at >= 0; at = text.indexOf(start, at + 1)) {
            const qsizetype end = text.indexOf(QLatin1String("</"), at + start.size());
            inTexts.emplace_back(at, end < 0 ? text.size() : end);
        }
    }
    const auto inText = [&inTexts](qsizetype at) {
        return std::any_of(inTexts.begin(), inTexts.end(), [at](const auto &t) { return at >= t.first && at < t.second; });
    };
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &m : number.globalMatch(text)) {
        if (texts.contains(m.captured(1)) || inText(m.capturedStart()))
            continue;
        out += QStringView(text).mid(from, m.capturedStart(2) - from);
        out += QString::fromLatin1(before) + m.captured(2) + QString::fromLatin1(after);
        from = m.capturedEnd(2);
    }
    out += QStringView(text).mid(from);
    return out.toLatin1();
}

// Every file of the kept data and the fuzz corpora that opens opens again with
// the same figures as another system or an earlier writer may have left it:
// with CR LF, LF or CR line ends, with the end-of-file byte older programs put
// last (a data file of it was refused whole), with blanks around the numbers of
// its elements, and, in the old tag text, with its numbers on lines of their own
// (refused, or its intervals left unloaded).
TEST_F(AcquisitionTest, AFileAsAnotherSystemOrAnEarlierWriterLeftItShowsTheSameFigures)
{
    Options().RecalcOnOpen = false;
    InstallIntervalWorker();
    // Opens a file under a name; its figures, or why it did not open.
    const auto opened = [this](const QString &name, const QByteArray &bytes) {
        QDir(dir.path()).mkpath(QStringLiteral("variant"));
        const QString p = dir.filePath(QStringLiteral("variant/") + name);
        QFile::remove(p);
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QStringLiteral("not written");
        f.close();
        shell.messages.clear();
        auto file = std::make_shared<clsFile>();
        file->FileName = p;
        if (!file->FileOpen())
            return QStringLiteral("refused: ") + (shell.messages.isEmpty() ? QString() : shell.messages.back().prompt);
        settle(*file);
        return wholeAndSavable(*file) ? figuresWhateverTheLineEnds(*file) : QStringLiteral("not whole");
    };
    int compared = 0;
    for (const FileCase &c : filesToOpen()) {
        SCOPED_TRACE(::testing::Message() << c);
        QFile source(c.path);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        const QString shown = opened(c.name, bytes);
        if (shown.startsWith(QLatin1String("refused: ")) || shown == QLatin1String("not whole"))
            continue;
        ++compared;
        const bool xml = c.name.endsWith(QLatin1String(".xml"));
        const bool tags = c.name.endsWith(QLatin1String(".hwp"));
        // A wide text's line ends and end-of-file character are two or four bytes.
        const bool wide = xml && WideXmlEncoding(bytes);
        std::vector<std::pair<const char *, QByteArray>> variants;
        if (!wide) {
            variants.emplace_back("CR LF line ends", withLineEnds(bytes, "\r\n"));
            variants.emplace_back("LF line ends", withLineEnds(bytes, "\n"));
            variants.emplace_back("CR line ends", withLineEnds(bytes, "\r"));
            if (!bytes.endsWith('\x1a'))
                variants.emplace_back("an end-of-file byte", bytes + '\x1a');
        }
        if ((xml && !wide) || tags)
            variants.emplace_back("blanks around numbers", aroundNumbers(bytes, " \t", " "));
        if (tags) {
            variants.emplace_back("numbers on lines of their own", aroundNumbers(bytes, "\r\n", "\r\n"));
            variants.emplace_back("numbers after an LF", aroundNumbers(bytes, "\n", ""));
        }
        for (const auto &[what, variant] : variants) {
            if (variant == bytes)
                continue;
            SCOPED_TRACE(what);
            EXPECT_TRUE(sameBytes(opened(c.name, variant).toUtf8(), shown.toUtf8()));
        }
    }
    EXPECT_GT(compared, 60);
}

} // namespace

namespace {

// A whole copy of a log (a paste, a drag) made while its intervals are still to
// come takes the recalculation its open asked for with them: once loaded, it
// shows what its source shows, not the values its file held without them.
TEST_F(AcquisitionTest, ACopyMadeBeforeTheIntervalsAreInIsRecalculatedWithThem)
{
    Options().RecalcOnOpen = true;
    InstallIntervalWorker();
    // The file's whole-log values are not those of its intervals (an earlier
    // version's file), so only a recalculation shows theirs.
    auto log = makeLog(1, QStringLiteral("Octave"), 30);
    const QString p = path(QStringLiteral("copied.xml"));
    {
        clsFile file;
        file.FileName = p;
        file.InstrumentDatas.add(makeDataSet(QStringLiteral("Site"), QStringLiteral("TK221"), {log}));
        file.FileSave();
    }
    auto opened = std::make_shared<clsFile>();
    opened->FileName = p;
    ASSERT_TRUE(opened->FileOpen());
    clsLog &source = *opened->InstrumentDatas.item(1)->Octaves.item(1);
    ASSERT_TRUE(source.IntervalsToCome());
    EXPECT_TRUE(source.IsRecalculating()) << "the recalculation on open waits for the intervals";
    clsLog copy;
    copy.Copy(source, 0, 0);
    for (clsLog *l : {&source, &copy}) {
        QSignalSpy changed(l, &clsLog::LogValuesChanged);
        l->CreateLoadThreads();
        ASSERT_TRUE(QTest::qWaitFor([l] { return !l->IsLoadingIntervals() && !l->IsRecalculating(); }, kWaitMs));
    }
    EXPECT_TRUE(source.FullyCalculated);
    EXPECT_TRUE(copy.FullyCalculated);
    EXPECT_NE(source.LeqCumA(0).CalcValue(), 70.0f) << "the source shows its intervals' values";
    for (int b = 0; b <= source.LastBand(); ++b)
        EXPECT_EQ(copy.LeqCumA(b).CalcValue(), source.LeqCumA(b).CalcValue()) << b;
    EXPECT_EQ(copy.DoseETCumA().CalcValue(), source.DoseETCumA().CalcValue());
    EXPECT_EQ(copy.LepdMTCumA().CalcValue(), source.LepdMTCumA().CalcValue());
}

// A change the user makes to a log (the command marks it edited) while its
// recalculation on open waits for the intervals is a change of the file once
// that recalculation has ended; the values the recalculation works out are
// none.
TEST_F(AcquisitionTest, AChangeMadeWhileTheRecalculationOnOpenWaitsStaysAChange)
{
    const struct {
        const char *what;
        std::function<void(clsLog &)> change;
        bool changed;
    } cases[] = {
        {"nothing", [](clsLog &) {}, false},
        {"a line chosen to be drawn",
         [](clsLog &log) {
             log.objLogOptions.setStoredPlotted(1, 1, 3, !log.objLogOptions.StoredPlotted(1, 1, 3));
             log.MarkEdited();
         },
         true},
        {"the criterion",
         [](clsLog &log) {
             log.Criterion = 80;
             log.MarkEdited();
         },
         true},
        {"the note",
         [](clsLog &log) {
             log.Note = QStringLiteral("after lunch");
             log.MarkEdited();
         },
         true},
    };
    Options().RecalcOnOpen = true;
    const QString p = path(QStringLiteral("waiting.xml"));
    {
        clsFile file;
        file.FileName = p;
        file.InstrumentDatas.add(makeDataSet(QStringLiteral("Site"), QString(), {makeLog(0, QStringLiteral("Log"), 20)}));
        file.FileSave();
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto opened = std::make_shared<clsFile>();
        opened->FileName = p;
        ASSERT_TRUE(opened->FileOpen());
        clsLog &log = *opened->InstrumentDatas.item(1)->Locations.item(1);
        ASSERT_TRUE(log.WaitsOnlyForTheOpensRecalculation());
        c.change(log);
        settle(*opened);
        EXPECT_EQ(opened->IsChanged(), c.changed);
    }
}

// A range left out (the command marks the log edited) is a change of the file
// even where it changes no value the log holds: a save writes it.
TEST_F(AcquisitionTest, ARangeLeftOutIsAChangeThoughNoValueChanges)
{
    Options().RecalcOnOpen = false;
    const QString p = path(QStringLiteral("ranges.xml"));
    {
        clsFile file;
        file.FileName = p;
        auto log = makeLog(0, QStringLiteral("Log"), 2);
        log->FullyCalculated = true;
        file.InstrumentDatas.add(makeDataSet(QStringLiteral("Site"), QString(), {log}));
        file.FileSave();
    }
    auto opened = std::make_shared<clsFile>();
    opened->FileName = p;
    ASSERT_TRUE(opened->FileOpen());
    loadIntervals(*opened);
    opened->FileSave();
    ASSERT_FALSE(opened->IsChanged());
    clsLog &log = *opened->InstrumentDatas.item(1)->Locations.item(1);
    log.LogIntervals.CutIntervals = QStringList{QStringLiteral("1~2")};
    log.MarkEdited();
    EXPECT_TRUE(opened->IsChanged());
    opened->FileSave();
    EXPECT_FALSE(opened->IsChanged());
    EXPECT_TRUE(QString::fromUtf8(readFile(p)).contains(QStringLiteral("<cutintvl>1~2</cutintvl>")));
}

} // namespace
