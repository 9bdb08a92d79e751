// The XML data file: the envelope and data-set elements as written, reading them
// back, damaged files, text encodings and whole files written, opened and saved
// again.

#include "AcquisitionTesting.h"

#include "basXML.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace acqtest;

namespace {

// Fixture for the XML data file tests, adding two helpers on top of AcquisitionTest: save writes
// data sets to a named file, and openOk opens a file and expects the open to succeed.
class XmlFileTest : public AcquisitionTest {
protected:
    // SetUp runs the base set-up before changing the option, so every test here starts with
    // RecalcOnOpen off; the recalculate-on-open tests turn it on themselves.
    void SetUp() override
    {
        AcquisitionTest::SetUp();
        // Files are opened as they are: no recalculation on open.
        Options().RecalcOnOpen = false;
    }

    // Builds a new clsFile and adds the data sets in the order given, which is the order they are
    // written. It then saves the file and returns the full path that path(name) gave.
    QString save(const QString &name, const std::vector<std::shared_ptr<clsInsData>> &dataSets)
    {
        clsFile f;
        f.FileName = path(name);
        for (const auto &d : dataSets)
            f.InstrumentDatas.add(d);
        // FileSave writes to FileName, so the name has to be set before this call.
        f.FileSave();
        return f.FileName;
    }

    // Opens through the fixture's open and expects it to succeed. The file is returned even when
    // the open fails, so the caller's ASSERTs on counts still stop the test.
    std::shared_ptr<clsFile> openOk(const QString &p)
    {
        bool ok = false;
        auto f = open(p, &ok);
        // On failure, the first shell message's prompt is streamed so the report shows why the
        // open failed; the ternary avoids calling at(0) on an empty list.
        EXPECT_TRUE(ok) << (shell.messages.isEmpty() ? std::string() : shell.messages.at(0).prompt.toStdString());
        return f;
    }
};

// ---------------------------------------------------------------------------
// Writing

TEST_F(XmlFileTest, EnvelopeAndDetailElementsAsWritten)
{
    clsFile f;
    // An empty file still gets the declaration and an explicit start and end root tag, not a
    // self-closing root.
    EXPECT_EQ(f.BuildXmlText(true), QStringLiteral("<?xml version=\"1.0\"?><instruments></instruments>"));

    // The ampersand and double quotes test attribute escaping: & becomes &amp; and " becomes
    // &quot; in the name attribute.
    auto first = makeDataSet(QStringLiteral("A & B \"1\""), QStringLiteral("TK 123"));
    first->InsSerial = QStringLiteral("S1");
    // Empty texts are still written as empty attributes, and the negative type -2 is written as it
    // is. Only this set, with firmware 1.2, gets an instrument-firmware attribute; the first set,
    // whose firmware was not set, gets none.
    auto second = makeDataSet(QString(), QString());
    second->InsSerial.clear();
    second->InsType = -2;
    second->FirmwareVersion = 1.2f;
    f.InstrumentDatas.add(first);
    f.InstrumentDatas.add(second);
    // The instrument-data elements follow one another with no whitespace. The first set's type 3
    // comes from makeDataSet, since the test never sets it.
    EXPECT_EQ(f.BuildXmlText(true),
              QStringLiteral("<?xml version=\"1.0\"?><instruments>"
                             "<instrument-data><instrument-detail name=\"A &amp; B &quot;1&quot;\" "
                             "instrument-name=\"TK 123\" instrument-serial=\"S1\" instrument-type=\"3\"/>"
                             "</instrument-data>"
                             "<instrument-data><instrument-detail name=\"\" instrument-name=\"\" "
                             "instrument-serial=\"\" instrument-type=\"-2\" instrument-firmware=\"1.2\"/>"
                             "</instrument-data></instruments>"));

    // Logs: broadband, then full octave, then third octave, inside one logs element.
    auto third = makeLog(2, QStringLiteral("t"));
    // makeLog's first argument is the mode: 0 broadband, 1 full octave, 2 third octave, the same
    // values the md element carries when read.
    auto bb = makeLog(0, QStringLiteral("b"));
    auto oct = makeLog(1, QStringLiteral("o"));
    // The logs are passed as third, broadband, octave, but the expected text has broadband,
    // octave, third: the writer groups logs by mode and ignores insertion order. The serial SN-1
    // is makeDataSet's default.
    auto withLogs = makeDataSet(QStringLiteral("L"), QString(), {third, bb, oct});
    // Each log's own SetTagData(false) text is placed unchanged inside the logs element, so only
    // the ordering and the wrapping are checked here, not the log contents.
    const QString text = withLogs->SetTagData(false);
    EXPECT_EQ(text,
              QStringLiteral("<instrument-data><instrument-detail name=\"L\" instrument-name=\"\" "
                             "instrument-serial=\"SN-1\" instrument-type=\"3\"/><logs>")
                  + bb->SetTagData(false) + oct->SetTagData(false) + third->SetTagData(false)
                  + QStringLiteral("</logs></instrument-data>"));
}

// ---------------------------------------------------------------------------
// Reading

QByteArray document(const QString &instrumentData)
{
    // Wraps an instrument-data fragment in the declaration and the instruments root and returns it
    // as UTF-8 bytes; an empty fragment gives an empty root.
    return (QStringLiteral("<?xml version=\"1.0\"?><instruments>") + instrumentData
            + QStringLiteral("</instruments>"))
        .toUtf8();
}

// One instrument-detail element and the values a data set read from it should hold.
struct DetailCase {
    const char *detail;   // the instrument-detail element, or nothing
    const char *name, *insName, *serial;
    // Expected InsType after reading.
    qint16 type;
    // Expected firmware, which is checked on the data set and on its single log.
    float firmware;
};

// Entities and the numeric reference &#47; are decoded, and the instrument name loses its
// surrounding blanks. Fractional types round half to even: 2.5 gives 2 and 3.5 gives 4. Missing
// attributes give empty texts and zeros. The empty detail string means the data set has no detail
// element at all.
const DetailCase kDetailCases[] = {
    {"<instrument-detail name=\"A &amp; B &lt;1&gt;\" instrument-name=\"  TK 123  \" instrument-serial=\"S&#47;9\" "
     "instrument-type=\"3\" instrument-firmware=\"1.05\"/>",
     "A & B <1>", "TK 123", "S/9", 3, 1.05f},
    {"<instrument-detail instrument-type=\"2.5\"/>", "", "", "", 2, 0},
    {"<instrument-detail instrument-type=\"3.5\"/>", "", "", "", 4, 0},
    {"<instrument-detail name=\"only\"/>", "only", "", "", 0, 0},
    // A type that is no number leaves the type a new data set has.
    {"<instrument-detail instrument-type=\"abc\"/>", "", "", "", 0, 0},
    {"<instrument-detail instrument-type=\"TK 123\" instrument-firmware=\"1.2\"/>", "", "", "", 0, 1.2f},
    {"", "", "", "", 0, 0},
};

TEST_F(XmlFileTest, DetailAttributesRead)
{
    int n = 0;
    for (const DetailCase &c : kDetailCases) {
        SCOPED_TRACE(c.detail);
        // Each case gets its own file (d1.xml, d2.xml, ...). Each data set is given one log
        // because a data set without logs is dropped on reading, as the next test shows.
        const QString p =
            writeFile(QStringLiteral("d%1.xml").arg(++n),
                      document(QStringLiteral("<instrument-data>") + QString::fromUtf8(c.detail)
                               + QStringLiteral("<logs><log name=\"l\"/></logs></instrument-data>")));
        auto f = openOk(p);
        // The collections are 1-based: item(1) is the first entry.
        ASSERT_EQ(f->InstrumentDatas.count(), 1);
        clsInsData &d = *f->InstrumentDatas.item(1);
        EXPECT_EQ(d.NameX, QString::fromUtf8(c.name));
        EXPECT_EQ(d.InsName(), QString::fromUtf8(c.insName));
        EXPECT_EQ(d.InsSerial, QString::fromUtf8(c.serial));
        EXPECT_EQ(d.InsType, c.type);
        EXPECT_FLOAT_EQ(d.FirmwareVersion, c.firmware);
        ASSERT_EQ(d.Locations.count(), 1);
        // A log takes the instrument name and firmware of the data set it is read into.
        EXPECT_EQ(d.Locations.item(1)->InsName, d.InsName()) << "a log takes its data set's instrument";
        EXPECT_FLOAT_EQ(d.Locations.item(1)->FirmwareVersion, c.firmware);
    }
}

// The file holds three data sets: one with no logs element, one with an empty logs element, and
// one with mixed logs. Only the third survives.
TEST_F(XmlFileTest, LogsGoToTheCollectionOfTheirModeAndEmptyDataSetsAreDropped)
{
    const QString p = writeFile(
        QStringLiteral("modes.xml"),
        document(QStringLiteral(
            "<instrument-data><instrument-detail name=\"none\"/></instrument-data>"
            "<instrument-data><instrument-detail name=\"empty logs\"/><logs></logs></instrument-data>"
            "<instrument-data><instrument-detail name=\"mixed\"/><logs>"
            "<log name=\"t\"><md>2</md></log><log name=\"b1\"/><log name=\"o\"><md>1</md></log><log name=\"b2\"/>"
            "</logs></instrument-data>")));
    // A log with no md element goes to Locations, md 1 goes to Octaves, and md 2 goes to
    // ThirdOctaves.
    auto f = openOk(p);
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    clsInsData &d = *f->InstrumentDatas.item(1);
    EXPECT_EQ(d.NameX, QStringLiteral("mixed"));
    // Within one collection the file order is kept: b1 comes before b2, even though octave and
    // third-octave logs lie between them in the file.
    ASSERT_EQ(d.Locations.count(), 2);
    EXPECT_EQ(d.Locations.item(1)->Name, QStringLiteral("b1"));
    EXPECT_EQ(d.Locations.item(2)->Name, QStringLiteral("b2"));
    ASSERT_EQ(d.Octaves.count(), 1);
    EXPECT_EQ(d.Octaves.item(1)->Name, QStringLiteral("o"));
    ASSERT_EQ(d.ThirdOctaves.count(), 1);
    EXPECT_EQ(d.ThirdOctaves.item(1)->Name, QStringLiteral("t"));
}

TEST_F(XmlFileTest, RootElementDecidesWhatIsADataFile)
{
    // This file has no declaration and no instruments root, yet it still opens as one data set.
    const QByteArray lone = "<instrument-data><instrument-detail name=\"lone\"/><logs><log name=\"l\"/></logs>"
                            "</instrument-data>";
    auto f = openOk(writeFile(QStringLiteral("lone.xml"), lone));
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    EXPECT_EQ(f->InstrumentDatas.item(1)->NameX, QStringLiteral("lone"));

    // An instruments root with nothing inside opens with no data sets and, unlike a damaged file,
    // shows no message.
    f = openOk(writeFile(QStringLiteral("none.xml"), "<instruments></instruments>"));
    EXPECT_TRUE(f->InstrumentDatas.isEmpty());
    EXPECT_TRUE(shell.messages.isEmpty());
}

// ---------------------------------------------------------------------------
// Damaged files open nothing

struct DamageCase {
    // Label used in SCOPED_TRACE.
    const char *what;
    // Builds the damaged bytes from the good file's bytes. The cases use captureless lambdas,
    // which convert to this function pointer type.
    QByteArray (*damage)(const QByteArray &good);
    bool parseError;          // the message is the parser's reason
    const char *message;      // otherwise this message
};

// Cutting the file at half its length, or just before the closing root tag, gives a parser error.
// Bytes that do not begin like a data file get the generic compatibility message and are never
// parsed. Other cases damage one value so the reader refuses it.
const DamageCase kDamageCases[] = {
    {"truncated", [](const QByteArray &g) { return g.left(g.size() / 2); }, true, nullptr},
    {"cut before the root end", [](const QByteArray &g) { return g.left(g.lastIndexOf("</instruments>")); }, true,
     nullptr},
    // Not begun as a data file is: none of it is parsed.
    {"not XML", [](const QByteArray &) { return QByteArray("Leq 85 dB, site A\r\n"); }, false,
     "File not compatible with CorvexPro"},
    {"empty", [](const QByteArray &) { return QByteArray(); }, false, "File not compatible with CorvexPro"},
    {"another root",
     [](const QByteArray &) {
         // This root has another name, even though it wraps a valid-looking instrument-data
         // element.
         return QByteArray("<?xml version=\"1.0\"?><settings><instrument-data><logs><log/></logs>"
                           "</instrument-data></settings>");
     },
     false, "File not compatible with CorvexPro"},
    {"second data set has a log of mode 3",
     [](const QByteArray &g) { return QByteArray(g).replace("<md>1</md>", "<md>3</md>"); }, false,
     "File not compatible with CorvexPro"},
    {"second data set's type out of range",
     [](const QByteArray &g) {
         QByteArray b = g;
         // Finds the second data set by searching again from one past the start of the first
         // instrument-data tag.
         const qsizetype second = b.indexOf("<instrument-data>", b.indexOf("<instrument-data>") + 1);
         // 19 is the length of the text instrument-type="3". The value 40000 is above qint16's
         // limit of 32767, so the message names the data set "second" and the field.
         return b.replace(b.indexOf("instrument-type=\"3\"", second), 19, "instrument-type=\"40000\"");
     },
     false, "6: Number too large (data set \"second\", field \"instrument-type\")"},
    {"a log's criterion that is no number",
     [](const QByteArray &g) {
         QByteArray b = g;
         // Adding 5 skips the length of <cri>. The text up to the first </cri> is replaced with
         // abc, which is no number.
         const qsizetype at = b.indexOf("<cri>") + 5;
         return b.replace(at, b.indexOf("</cri>") - at, "abc");
     },
     false,
     "13: Type mismatch (log \"a\", field \"cri\")"},
};

TEST_F(XmlFileTest, DamagedCopiesAreSurvived)
{
    // makeLog's third argument is the number of intervals: log b gets 4 intervals and has channel
    // B on.
    auto withB = makeLog(0, QStringLiteral("b"), 4);
    withB->IsChannelBOn = true;
    // The good file holds one data set with broadband logs a and b and an octave log o.
    const QString good = save(QStringLiteral("source.xml"),
                              {makeDataSet(QStringLiteral("first"), QStringLiteral("TK 123"),
                                           {makeLog(0, QStringLiteral("a"), 3), withB, makeLog(1, QStringLiteral("o"), 2)})});
    expectDamageSurvived(QStringLiteral("damaged.xml"), readFile(good));
}

TEST_F(XmlFileTest, DamagedFileShowsWhyAndOpensNothing)
{
    // The second data set has a broadband log and an octave log, so the file holds exactly one
    // <md>1</md>. The mode-3 case depends on that, and the next ASSERT checks it.
    auto good = save(QStringLiteral("good.xml"),
                     {makeDataSet(QStringLiteral("first"), QStringLiteral("TK 123"), {makeLog(0, QStringLiteral("a"), 3)}),
                      makeDataSet(QStringLiteral("second"), QStringLiteral("TK 123"),
                                  {makeLog(0, QStringLiteral("b"), 3), makeLog(1, QStringLiteral("c"), 3)})});
    const QByteArray goodBytes = readFile(good);
    ASSERT_EQ(goodBytes.count("<md>1</md>"), 1);
    int n = 0;
    for (const DamageCase &c : kDamageCases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = c.damage(goodBytes);
        // Each damage has to change the bytes; otherwise the case would only open the good file.
        ASSERT_NE(bytes, goodBytes);
        const QString p = writeFile(QStringLiteral("damaged%1.xml").arg(++n), bytes);
        // The messages are cleared so that the count of exactly one belongs to this open.
        shell.messages.clear();
        // ok starts true, so the later EXPECT_FALSE shows that open wrote false into it.
        bool ok = true;
        auto f = open(p, &ok);
        EXPECT_FALSE(ok);
        // A failed open still returns a file object, and it holds no data sets.
        EXPECT_TRUE(f->InstrumentDatas.isEmpty());
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages.at(0).style, MsgCritical);
        EXPECT_EQ(shell.messages.at(0).title, kTitle);
        if (c.parseError) {
            // For parser errors the expected reason comes from LoadXmlDocument's own outcome, so
            // the parser's wording is not written into the test.
            const QString reason = LoadXmlDocument(p)->outcome().description;
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_EQ(openFailureReason(shell.messages.at(0).prompt), reason);
        } else {
            EXPECT_EQ(openFailureReason(shell.messages.at(0).prompt), QString::fromUtf8(c.message));
        }
        // The failed open leaves the damaged file's bytes untouched.
        EXPECT_EQ(readFile(p), bytes) << "the file is left as it was";
    }
}

// ---------------------------------------------------------------------------
// Text encodings

TEST_F(XmlFileTest, NonAsciiTextsAreWrittenAsUtf8AndReadBack)
{
    // These texts hold characters outside Latin-1, and the note has a character outside the Basic
    // Multilingual Plane, which a QString stores as a surrogate pair.
    const QString name = QStringLiteral("Straße – Nord ✓ 東京");
    const QString serial = QStringLiteral("№ 5");
    const QString logName = QStringLiteral("Zürich Halle 3");
    const QString note = QStringLiteral("naïve “quotes” € 😀");
    auto log = makeLog(1, logName, 4);
    log->Note = note;
    log->FullyCalculated = true;
    auto d = makeDataSet(name, QStringLiteral("TK 123"), {log});
    d->InsSerial = serial;
    // The file name itself is not ASCII either.
    const QString p = save(QStringLiteral("ümlaut.xml"), {d});
    const QByteArray bytes = readFile(p);
    // The raw bytes must contain the texts' UTF-8 forms, not character references and not another
    // encoding.
    EXPECT_TRUE(bytes.contains(name.toUtf8()));
    EXPECT_TRUE(bytes.contains(note.toUtf8()));

    auto f = openOk(p);
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    clsInsData &r = *f->InstrumentDatas.item(1);
    EXPECT_EQ(r.NameX, name);
    EXPECT_EQ(r.InsSerial, serial);
    ASSERT_EQ(r.Octaves.count(), 1);
    EXPECT_EQ(r.Octaves.item(1)->Name, logName);
    EXPECT_EQ(r.Octaves.item(1)->Note, note);
}

// Every text of a data file (the data set's name and serial, the log's name,
// note, location, threshold, range and region, an exposure row's note) reads
// back as it was saved, tabs and line breaks included, and a file saved from
// the one opened is the same file.
TEST_F(XmlFileTest, TextsWithTabsAndLineBreaksReadBackAsTheyWere)
{
    // The texts cover tabs, CRLF, a lone LF, a lone CR, and blanks at either end. The
    // instrument-name attribute is trimmed on reading, as the detail cases show, but none of these
    // nine fields may be trimmed.
    const QString texts[] = {"col 1\tcol 2", "line 1\r\nline 2", "line 1\nline 2", "line 1\rline 2",
                             "\t", "\r\n", " ", "  two blanks at each end  ", "mixed\r\n\t1\n\r\r2\t"};
    // Collects the nine texts in a fixed order, matching the nine copies built in the expectation
    // below.
    const auto fields = [](clsFile &file) {
        clsInsData &d = *file.InstrumentDatas.item(1);
        clsLog &log = *d.Locations.item(1);
        return QStringList{d.NameX,      d.InsSerial, log.Name,   log.Note, log.LocationType(),
                           log.Threshold, log.Range,  log.Region, log.DoseLogIntervals.item(1)->Note};
    };
    int n = 0;
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        auto log = makeLog(0, text, 3);
        // A chained assignment puts the same text in four fields at once.
        log->Note = log->Threshold = log->Range = log->Region = text;
        log->setLocationType(text);
        log->FullyCalculated = true;
        // With the row added below, this gives the log an exposure row whose note is the ninth
        // field read back.
        log->SaveDoseCalc = true;
        auto row = std::make_shared<clsDoseLogSample>();
        row->Note = text;
        log->DoseLogIntervals.add(row);
        auto d = makeDataSet(text, QStringLiteral("TK 123"), {log});
        d->InsSerial = text;

        const QString p = save(QStringLiteral("texts%1.xml").arg(++n), {d});
        auto f = openOk(p);
        ASSERT_EQ(f->InstrumentDatas.count(), 1);
        // QStringList(9, text) is nine copies of the text, so every field has to match.
        EXPECT_EQ(fields(*f), QStringList(9, text));
        // Saved again (the display choices aside, which the reader works out
        // again from what the log holds), the same file.
        loadIntervals(*f);
        // Opening leaves the intervals to be loaded separately; they are loaded just above, before
        // the file is saved under a second name.
        f->FileName = path(QStringLiteral("texts%1 again.xml").arg(n));
        f->FileSave();
        EXPECT_TRUE(sameBytes(withoutDisplayChoices(QString::fromUtf8(readFile(p))).toUtf8(),
                              withoutDisplayChoices(QString::fromUtf8(readFile(f->FileName))).toUtf8()));
    }
}

TEST_F(XmlFileTest, FileThatIsNotUtf8IsReadAsWindows1252)
{
    // These bytes are not valid UTF-8. The expectations below hold their Windows-1252 reading,
    // curly quotes in the note included. The CRLF after the root tag is accepted.
    const QByteArray bytes = "<?xml version=\"1.0\"?><instruments><instrument-data>"
                             "<instrument-detail name=\"Caf\xe9 \x80 5\" instrument-name=\"TK 123\" "
                             "instrument-serial=\"\" instrument-type=\"0\"/>"
                             "<logs><log name=\"Mes\xe9\"><md>1</md><note>\x93quoted\x94</note></log></logs>"
                             "</instrument-data></instruments>\r\n";
    auto f = openOk(writeFile(QStringLiteral("old.xml"), bytes));
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    clsInsData &d = *f->InstrumentDatas.item(1);
    EXPECT_EQ(d.NameX, QStringLiteral("Café € 5"));
    ASSERT_EQ(d.Octaves.count(), 1);
    EXPECT_EQ(d.Octaves.item(1)->Name, QStringLiteral("Mesé"));
    EXPECT_EQ(d.Octaves.item(1)->Note, QStringLiteral("“quoted”"));

    // Saved again, it is UTF-8.
    f->FileName = path(QStringLiteral("new.xml"));
    // A file read as Windows-1252 is written back as UTF-8.
    f->FileSave();
    EXPECT_TRUE(readFile(f->FileName).contains(QStringLiteral("Café € 5").toUtf8()));
}

// ---------------------------------------------------------------------------
// Whole files

// A file with every kind of log content: broadband with channel B, cuts, peaks
// and dose rows; octave and third-octave logs; a hand-held meter's compact log.
// With fewIntervals, a tenth of the intervals or less.
std::vector<std::shared_ptr<clsInsData>> richDataSets(bool fewIntervals = false)
{
    // With fewIntervals the interval counts are 24, 3, 1 and 2 instead of 240, 30, 12 and 20.
    auto bb = makeLog(0, QStringLiteral("Broadband"), fewIntervals ? 24 : 240);
    bb->IsChannelBOn = true;
    bb->setFreqWeightB(QStringLiteral("C"));
    bb->setTimeWeightB(QStringLiteral("Slow"));
    bb->LeqCumB.setValue(75.5f);
    bb->PeakCumB.setValue(121.0f);
    // Item(i) returns a copy into item, so each change has to be written back at index i with
    // Commit. The indexes run from 1 to Count().
    for (qint32 i = 1; i <= bb->LogIntervals.Count(); ++i) {
        clsLogInterval item = bb->LogIntervals.Item(i);
        // Channel B's Leq cycles from 70 to 78 dB through i % 9.
        item.LeqB.setValue(70.0f + float(i % 9));
        item.PeakB.setValue(110.0f);
        bb->LogIntervals.Commit(item, i);
    }
    bb->Note = QStringLiteral("Line 1 & <2>");
    // Cut ranges are stored as "first~last" strings. With IntervalsToBeIncluded false, the listed
    // ranges are left out.
    bb->LogIntervals.CutIntervals = {QStringLiteral("10~20"), QStringLiteral("100~101")};
    bb->LogIntervals.IntervalsToBeIncluded = false;
    bb->setLocationType(QStringLiteral("Environment"));
    for (int i = 0; i < 2; ++i) {
        auto peak = std::make_shared<clsPeak>();
        // Two peaks, at 9:00:00 and 9:00:01 (9 * 3600 + i seconds), lasting 0.5 s and 1.5 s.
        peak->PeakTime.setTimeFromSeconds(9 * 3600 + i);
        peak->SampleDuration = 0.5f + float(i);
        bb->Peaks.add(peak);
    }
    bb->SaveDoseCalc = true;
    auto row = std::make_shared<clsDoseLogSample>();
    row->Criterion = 85;
    row->Exchange = 3;
    row->Leq.setValue(82.5f);
    // 2 * 3600 is two hours, in seconds.
    row->Duration.setTimeFromSeconds(2 * 3600);
    row->Note = QStringLiteral("grinding");
    bb->DoseLogIntervals.add(row);

    auto oct = makeLog(1, QStringLiteral("Octave"), fewIntervals ? 3 : 30);
    auto third = makeLog(2, QStringLiteral("Third"), fewIntervals ? 1 : 12);
    auto site = makeDataSet(QStringLiteral("Site A"), QStringLiteral("TK 216"), {bb, oct, third});
    site->FirmwareVersion = 2.5f;

    auto compact = makeLog(0, QStringLiteral("Handheld"), fewIntervals ? 2 : 20);
    auto handheld = makeDataSet(QStringLiteral("Handheld"), QStringLiteral("Tavera SE"), {compact});
    handheld->FirmwareVersion = 1.2f;
    compact->FirmwareVersion = 1.2f;
    // The hand-held model with firmware 1.2 has to use the compact layout; later expectations rely
    // on that.
    EXPECT_TRUE(compact->UsesCompactLayout());

    // The compact layout carries no cumulative peak.
    compact->PeakCumA().setValue(0);

    // Each log as the program leaves it: calculated, its display choices fitting
    // what it holds (no Ln shown without Ln numbers).
    std::vector<std::shared_ptr<clsInsData>> all{site, handheld};
    // Walks each data set's three log collections; each entry's item is the log itself.
    for (const auto &d : all) {
        for (const auto &log : {&d->Locations, &d->Octaves, &d->ThirdOctaves})
            for (const auto &entry : *log) {
                clsLog &l = *entry.item;
                l.FullyCalculated = true;
                l.FirmwareVersion = d->FirmwareVersion;
                // For every Ln index whose A-channel number is 0, that Ln is set not plotted on
                // both channels and both charts; eLn1 + n - 1 selects the nth Ln option.
                for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n)
                    if (l.LnNumberA(n) == 0)
                        for (qint16 chn = 1; chn <= 2; ++chn)
                            for (qint16 chart = 1; chart <= 2; ++chart)
                                l.objLogOptions.setStoredPlotted(chn, chart, qint16(clsLogOptions::eLn1 + n - 1), false);
                // The plottable values are worked out again after the display choices change.
                l.SetPlottableValues();
            }
    }
    return all;
}

TEST_F(XmlFileTest, SavedOpenedAndSavedAgainIsTheSameFile)
{
    const QString first = save(QStringLiteral("first.xml"), richDataSets());
    auto f = openOk(first);
    ASSERT_EQ(f->InstrumentDatas.count(), 2);
    // A freshly opened file is neither changed nor in the old style.
    EXPECT_FALSE(f->IsChanged());
    EXPECT_FALSE(f->IsOldStyle());
    loadIntervals(*f);
    // The first data set's broadband log is back to its 240 intervals.
    EXPECT_EQ(f->InstrumentDatas.item(1)->Locations.item(1)->LogIntervals.Count(), 240);
    EXPECT_FALSE(f->IsChanged()) << "loading the intervals changes nothing";

    f->FileName = path(QStringLiteral("second.xml"));
    f->FileSave();
    // The second save has to equal the first byte for byte.
    EXPECT_TRUE(sameBytes(readFile(first), readFile(f->FileName)));
}

// A log pasted into a data set of the same serial may be of another firmware or
// model than the data set, which the reader gives every log it reads: its
// element names its own, so it opens as the log it was (in the layout it was
// written in). The logs of the data set's own instrument are written as before.
TEST_F(XmlFileTest, ALogOfAnotherFirmwareOrModelThanItsDataSetKeepsItsOwn)
{
    // One round-trip case: the models and firmwares of the data set and of its log, and the start
    // of the log element expected in the file.
    struct Case {
        const char *what;
        const char *setModel;
        float setFirmware;
        const char *logModel;
        float logFirmware;
        const char *element;   // the start of the log's element
    };
    // A log element gets instrument-firmware only when the log's firmware differs from its data
    // set's, and instrument-name only when the model differs. A firmware of 0 is written as "0"
    // and an empty model as "". Since 1.0500001f differs from 1.05f, it is written with enough
    // digits to read back exactly; when both sides hold it, no attribute is written.
    const Case cases[] = {
        {"the data set's own", "Tavera SE", 1.2f, "Tavera SE", 1.2f, "<log name=\"l\">"},
        {"a newer firmware", "Tavera SE", 1.05f, "Tavera SE", 1.5f, "<log name=\"l\" instrument-firmware=\"1.5\">"},
        {"an older firmware", "Tavera SE", 1.5f, "Tavera SE", 1.05f,
         "<log name=\"l\" instrument-firmware=\"1.05\">"},
        {"a data set without a firmware", "Tavera SE", 0.0f, "Tavera SE", 1.2f,
         "<log name=\"l\" instrument-firmware=\"1.2\">"},
        {"a log without one", "Tavera SE", 1.2f, "Tavera SE", 0.0f, "<log name=\"l\" instrument-firmware=\"0\">"},
        // Just above the compact layout's limit: written with the digits it needs.
        {"a firmware seven digits cannot give back", "Tavera SE", 1.05f, "Tavera SE", 1.0500001f,
         "<log name=\"l\" instrument-firmware=\"1.0500001\">"},
        {"the data set's firmware seven digits cannot give back", "Tavera SE", 1.0500001f, "Tavera SE", 1.0500001f,
         "<log name=\"l\">"},
        {"another model", "TK 123", 1.2f, "Tavera SE", 1.2f, "<log name=\"l\" instrument-name=\"Tavera SE\">"},
        {"a log without a model", "Tavera SE", 1.2f, "", 1.2f, "<log name=\"l\" instrument-name=\"\">"},
        {"both", "TK 123", 0.0f, "Tavera SE", 1.5f,
         "<log name=\"l\" instrument-name=\"Tavera SE\" instrument-firmware=\"1.5\">"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // (Without intervals, whose elements hold times of their own.)
        auto log = makeLog(0, QStringLiteral("l"));
        log->FullyCalculated = true;
        auto set = makeDataSet(QStringLiteral("Site"), QLatin1String(c.setModel), {log});
        set->FirmwareVersion = c.setFirmware;
        log->InsName = QLatin1String(c.logModel);
        log->FirmwareVersion = c.logFirmware;
        // The layout is recorded before saving, so the file and the reopened log can both be
        // checked against it.
        const bool compact = log->UsesCompactLayout();

        const QString p = save(QStringLiteral("instrument%1.xml").arg(++n), {set});
        const QString text = QString::fromUtf8(readFile(p));
        EXPECT_TRUE(text.contains(QLatin1String(c.element))) << text.left(400).toStdString();
        // The presence of an <lmintm> element marks the non-compact layout.
        EXPECT_EQ(text.contains(QLatin1String("<lmintm>")), !compact) << "the layout of the log's firmware";

        auto f = openOk(p);
        ASSERT_EQ(f->InstrumentDatas.count(), 1);
        const clsInsData &readSet = *f->InstrumentDatas.item(1);
        EXPECT_EQ(readSet.InsName(), QLatin1String(c.setModel));
        // Exact float equality: a firmware has to read back bit for bit.
        EXPECT_EQ(readSet.FirmwareVersion, c.setFirmware);
        ASSERT_EQ(readSet.Locations.count(), 1);
        const clsLog &read = *readSet.Locations.item(1);
        EXPECT_EQ(read.InsName, QLatin1String(c.logModel));
        EXPECT_EQ(read.FirmwareVersion, c.logFirmware);
        EXPECT_EQ(read.UsesCompactLayout(), compact);

        f->FileName = path(QStringLiteral("instrument%1 again.xml").arg(n));
        f->FileSave();
        // Saved again, the file must match the first save apart from the display choices.
        EXPECT_TRUE(sameBytes(withoutDisplayChoices(QString::fromUtf8(readFile(p))).toUtf8(),
                              withoutDisplayChoices(QString::fromUtf8(readFile(f->FileName))).toUtf8()));
    }
}

// A file of every kind of log, whose texts hold no tabs or line breaks and whose
// logs are of their data set's instrument, is written byte for byte as the files
// users keep always were (tests/data/saved/every-kind-of-log.xml). When a change
// of the writer is meant to change it, the text written is left in the system's
// temporary folder to compare.
TEST_F(XmlFileTest, AFileOfEveryKindOfLogIsWrittenAsBefore)
{
    // fewIntervals keeps the reference file small.
    const QByteArray written = readFile(save(QStringLiteral("every kind.xml"), richDataSets(true)));
    // TEST_DATA_DIR is joined to the relative path by string-literal concatenation.
    const QByteArray before = readFile(QStringLiteral(TEST_DATA_DIR "/saved/every-kind-of-log.xml"));
    // On a mismatch the written bytes go to the temporary folder for comparison, and a failure
    // naming that path is added. The sameBytes check below fails as well.
    if (written != before) {
        QFile out(QDir::temp().filePath(QStringLiteral("every-kind-of-log.written.xml")));
        // If the temporary file cannot be opened, nothing is written, but the failure message
        // still gives its path.
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(written);
        ADD_FAILURE() << "the text written is in " << out.fileName().toStdString();
    }
    EXPECT_TRUE(sameBytes(written, before));
}

// A hand-held meter's compact log whose dose, dose per hour and Pa²h overflowed
// is saved without them, and the file opens again.
TEST_F(XmlFileTest, CompactLogWithValuesThatAreNoNumberSavesAndOpens)
{
    // Five intervals; the hand-held model with firmware 1.2 has to give the compact layout, which
    // the ASSERT below checks.
    auto log = makeLog(0, QStringLiteral("Overflowed"), 5);
    auto dataSet = makeDataSet(QStringLiteral("Handheld"), QStringLiteral("Tavera SE"), {log});
    dataSet->FirmwareVersion = 1.2f;
    log->FirmwareVersion = 1.2f;
    log->FullyCalculated = true;
    ASSERT_TRUE(log->UsesCompactLayout());
    // The dose is set to positive infinity, the dose per hour to NaN, and the Pa²h to negative
    // infinity.
    log->DoseMTCumA().setValue(std::numeric_limits<float>::infinity());
    log->DoseHourA().setValue(std::numeric_limits<float>::quiet_NaN());
    log->Pa2hCumA().setValue(-std::numeric_limits<float>::infinity());
    const QString p = save(QStringLiteral("overflowed.xml"), {dataSet});
    auto f = openOk(p);
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    clsLog &read = *f->InstrumentDatas.item(1)->Locations.item(1);
    // Each of the three reads back as 0, while the Leq, which was not touched, keeps its value.
    EXPECT_EQ(read.DoseMTCumA().Value(), 0.0f);
    EXPECT_EQ(read.DoseHourA().Value(), 0.0f);
    EXPECT_EQ(read.Pa2hCumA().Value(), 0.0f);
    EXPECT_EQ(read.LeqCumA(0).Value(), log->LeqCumA(0).Value());
}

// A cut range in a file that is not two whole numbers is passed over by the
// tables and by the recalculation alike: the log recalculates, leaving out the
// ranges that are ranges.
TEST_F(XmlFileTest, AMalformedCutRangeStillRecalculates)
{
    // 20 intervals, with the valid cuts 3~4 and 18~20 on either side of a placeholder.
    auto source = makeLog(0, QStringLiteral("Cuts"), 20);
    source->LogIntervals.CutIntervals = {QStringLiteral("3~4"), QStringLiteral("MALFORMED"), QStringLiteral("18~20")};
    const QString good = save(QStringLiteral("cuts.xml"),
                              {makeDataSet(QStringLiteral("Site"), QStringLiteral("TK 123"), {source})});
    QByteArray bytes = readFile(good);
    ASSERT_TRUE(bytes.contains("<cutintvl>MALFORMED</cutintvl>"));
    // The placeholder is swapped for two bad ranges: 7~x has no second number, and 8.5~9 is not
    // whole numbers.
    bytes.replace("<cutintvl>MALFORMED</cutintvl>", "<cutintvl>7~x</cutintvl><cutintvl>8.5~9</cutintvl>");
    auto f = openOk(writeFile(QStringLiteral("malformed-cut.xml"), bytes));
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    clsLog &log = *f->InstrumentDatas.item(1)->Locations.item(1);
    loadIntervals(*f);
    ASSERT_EQ(log.LogIntervals.Count(), 20);

    // The spy is made before RecalcValues so no LogValuesChanged emitted during the call is
    // missed. The wait only happens if the recalculation is still running after the call returns.
    QSignalSpy spy(&log, &clsLog::LogValuesChanged);
    // The panels are cleared so that an Error panel can only come from this recalculation.
    shell.panels.clear();
    log.RecalcValues(4);
    if (log.IsRecalculating()) {
        ASSERT_TRUE(spy.wait(kWaitMs));
    }
    EXPECT_FALSE(log.IsRecalculating());
    EXPECT_FALSE(shell.panels.contains(QStringLiteral("Error"))) << shell.panels.value(QStringLiteral("Error")).toStdString();
    EXPECT_TRUE(log.FullyCalculated);

    // The intervals the tables show as left out are those the values leave out.
    float lmax = 0;
    for (qint32 i = 1; i <= 20; ++i) {
        // Only intervals 3, 4 and 18 to 20 are excluded; 7, 8 and 9 stay in because their ranges
        // are ignored.
        EXPECT_EQ(log.LogIntervals.IsExcluded(i), (i >= 3 && i <= 4) || i >= 18) << i;
        if (!log.LogIntervals.IsExcluded(i))
            lmax = std::max(lmax, float(log.LogIntervals.Record(i).mObjLmaxA[0]));
    }
    // The overall Lmax has to equal the loudest band-0 Lmax among the intervals that are not
    // excluded.
    EXPECT_EQ(log.LmaxCumA(0).CalcValue(), lmax);
    EXPECT_EQ(lmax, float(log.LogIntervals.Record(17).mObjLmaxA[0])) << "the loudest intervals are cut";
    // 15 of the 20 intervals remain, and the measured time is 15 in minutes.
    EXPECT_NEAR(log.getTime(QStringLiteral("m"), false, true), 15.0f, 1e-4);
}

// Opening recalculates a log before its intervals are loaded: a range left out
// stays out of its measured time, so the values over that time read as saved.
TEST_F(XmlFileTest, ARangeLeftOutStaysOutOfTheMeasuredTimeWhenRecalculatedOnOpen)
{
    auto first = openOk(save(QStringLiteral("whole.xml"),
                             {makeDataSet(QStringLiteral("Site"), QStringLiteral("TK 123"), {makeLog(0, QStringLiteral("Cuts"), 20)})}));
    clsLog &source = *first->InstrumentDatas.item(1)->Locations.item(1);
    loadIntervals(*first);
    // Cutting 5~9 leaves out 5 of the 20 intervals.
    source.LogIntervals.CutIntervals = {QStringLiteral("5~9")};
    {
        QSignalSpy spy(&source, &clsLog::LogValuesChanged);
        source.RecalcValues(4);
        if (source.IsRecalculating()) {
            ASSERT_TRUE(spy.wait(kWaitMs));
        }
    }
    ASSERT_NEAR(source.getTime(QStringLiteral("m"), false, true), 15.0f, 1e-4);
    const float dose = source.DoseMTCumA().CalcValue();
    const float lepd = source.LepdMTCumA().CalcValue();
    const float sel = source.SELCumA().CalcValue();
    ASSERT_GT(dose, 0.0f);
    const QString saved = path(QStringLiteral("left-out.xml"));
    first->FileName = saved;
    first->FileSave();

    // From here on, opening recalculates each log.
    Options().RecalcOnOpen = true;
    auto f = openOk(saved);
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    clsLog &log = *f->InstrumentDatas.item(1)->Locations.item(1);
    // The intervals are not loaded yet, so the values below are recalculated without them.
    ASSERT_TRUE(log.IntervalsToCome());
    // Third argument true gives 15 (the cut left out), false gives 20; with the first argument
    // true the result is 20, the whole log.
    EXPECT_NEAR(log.getTime(QStringLiteral("m"), false, true), 15.0f, 1e-4);
    EXPECT_NEAR(log.getTime(QStringLiteral("m"), false, false), 20.0f, 1e-4);
    EXPECT_NEAR(log.getTime(QStringLiteral("m"), true, true), 20.0f, 1e-4) << "the log's length";
    // The tolerance for the dose is relative: 1e-4 of the saved dose.
    EXPECT_NEAR(log.DoseMTCumA().CalcValue(), dose, dose * 1e-4f);
    EXPECT_NEAR(log.LepdMTCumA().CalcValue(), lepd, 1e-3);
    EXPECT_NEAR(log.SELCumA().CalcValue(), sel, 1e-3);
    loadIntervals(*f);
    EXPECT_NEAR(log.getTime(QStringLiteral("m"), false, true), 15.0f, 1e-4);
}

// A band log recalculated on open before its intervals are in keeps the overall
// levels its intervals gave: the loudest (or quietest) interval of the whole is
// no energy sum of the bands' own maxima (or minima). The values are those of a
// full recalculation before saving and after loading again.
TEST_F(XmlFileTest, ABandLogRecalculatedOnOpenKeepsTheOverallLevelsItsIntervalsGave)
{
    // Runs the same checks for full-octave and third-octave logs.
    for (const qint16 mode : {clsLog::modeFullOctave(), clsLog::modeThirdOctave()}) {
        SCOPED_TRACE(mode);
        auto first = openOk(save(QStringLiteral("bands.xml"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("TK 123"),
                                                                         {makeLog(mode, QStringLiteral("Bands"), 20)})}));
        // Picks the single log from the collection that matches the mode.
        const auto bandLog = [mode](const clsFile &file) -> clsLog & {
            const auto &set = *file.InstrumentDatas.item(1);
            return *(mode == clsLog::modeFullOctave() ? set.Octaves : set.ThirdOctaves).item(1);
        };
        clsLog &source = bandLog(*first);
        loadIntervals(*first);
        source.LogIntervals.CutIntervals = {QStringLiteral("5~9")};
        // An ASSERT inside a lambda returning void only leaves the lambda, not the test; the
        // checks after it still run.
        const auto recalculate = [](clsLog &log) {
            QSignalSpy spy(&log, &clsLog::LogValuesChanged);
            log.RecalcValues(4);
            if (log.IsRecalculating()) {
                ASSERT_TRUE(spy.wait(kWaitMs));
            }
        };
        recalculate(source);
        const auto levels = [](const clsLog &log) {
            // The values compared are band-0 Leq, Lmax and Lmin, band-3 Lmax, SEL and dose.
            return std::vector<float>{log.LeqCumA(0).CalcValue(), log.LmaxCumA(0).CalcValue(),
                                      log.LminCumA(0).CalcValue(), log.LmaxCumA(3).CalcValue(),
                                      log.SELCumA().CalcValue(), log.DoseMTCumA().CalcValue()};
        };
        const std::vector<float> saved = levels(source);
        // Lmax has to be above Leq, otherwise overall levels could not be told apart from a band
        // energy sum.
        ASSERT_GT(saved[1], saved[0]);
        first->FileName = path(QStringLiteral("bands-left-out.xml"));
        first->FileSave();

        Options().RecalcOnOpen = true;
        auto f = openOk(first->FileName);
        clsLog &log = bandLog(*f);
        ASSERT_TRUE(log.IntervalsToCome());
        const auto expectSaved = [&saved](const std::vector<float> &now) {
            ASSERT_EQ(now.size(), saved.size());
            for (std::size_t k = 0; k < now.size(); ++k)
                EXPECT_NEAR(now[k], saved[k], std::fabs(saved[k]) * 1e-4f) << "value " << k;
        };
        // Checked first right after opening, before the intervals are in, and again after a full
        // recalculation with them.
        expectSaved(levels(log));
        loadIntervals(*f);
        recalculate(log);
        expectSaved(levels(log));
    }
}

// A log value that cannot be read refuses the file, naming the log and the field.
TEST_F(XmlFileTest, ARefusedValueNamesItsLogAndField)
{
    // The good file holds one broadband log named Morning with 2 intervals.
    const QString good = save(QStringLiteral("good.xml"), {makeDataSet(QStringLiteral("first"), QStringLiteral("TK 123"),
                                                                      {makeLog(0, QStringLiteral("Morning"), 2)})});
    // Each case has text that must appear in the saved file, its replacement, and the expected
    // reason.
    const struct {
        const char *what;
        QByteArray from, to;
        QString message;
    } cases[] = {
        {"a start date beyond 16 bits", "<sdt>01&#47;03&#47;2024</sdt>", "<sdt>01/03/99999</sdt>",
         QStringLiteral("6: Number too large (log \"Morning\", field \"sdt\")")},
        {"a band level beyond a float", "<leq><f>70</f></leq>", "<leq><f>1e39</f></leq>",
         QStringLiteral("6: Number too large (log \"Morning\", field \"ca/leq/f\")")},
        {"a criterion beyond 16 bits", "<cri>90</cri>", "<cri>99999</cri>",
         QStringLiteral("6: Number too large (log \"Morning\", field \"cri\")")},
        {"a log's own firmware beyond a float", "<log name=\"Morning\">",
         "<log name=\"Morning\" instrument-firmware=\"1e39\">",
         QStringLiteral("6: Number too large (log \"Morning\", field \"instrument-firmware\")")},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = readFile(good);
        ASSERT_TRUE(bytes.contains(c.from)) << bytes.toStdString();
        bytes.replace(c.from, c.to);
        shell.messages.clear();
        bool ok = true;
        auto f = open(writeFile(QStringLiteral("refused%1.xml").arg(++n), bytes), &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(f->InstrumentDatas.isEmpty());
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(openFailureReason(shell.messages.at(0).prompt), c.message);
    }
}

// Values of a log worth comparing after a save and an open.
std::vector<float> cumulativeValues(clsLog &log)
{
    // The nine values are Leq, Lmin, Lmax, peak, SEL, two Lepd values and two dose values; the
    // long-log test reads index 0 as Leq and 2 as Lmax.
    return {log.LeqCumA(0).CalcValue(), log.LminCumA(0).CalcValue(), log.LmaxCumA(0).CalcValue(),
            log.PeakCumA().CalcValue(), log.SELCumA().CalcValue(),    log.LepdETCumA().CalcValue(),
            log.LepdMTCumA().CalcValue(), log.DoseMTCumA().CalcValue(), log.DoseETCumA().CalcValue()};
}

TEST_F(XmlFileTest, LongLogOpensRecalculatesWithACutSavesAndReopens)
{
    constexpr int kIntervals = 40000;
    QString source;
    {
        // Full octave: a full recalculation keeps each interval's overall
        // values measured (60 to 70 dB, maxima 10 dB over).
        auto log = makeLog(1, QStringLiteral("Long"), kIntervals, 1);
        // A loud stretch that the cut will leave out.
        for (qint32 i = 35000; i <= 36000; ++i) {
            LogInterval &r = log->LogIntervals.Record(i);
            for (int b = 0; b <= log->LastBand(); ++b) {
                r.mObjLeqA.set(b, 100.0);
                r.mObjLeqAv.set(b, 100.0);
                r.mObjLmaxA.set(b, 110.0);
                r.mObjLmaxAv.set(b, 110.0);
            }
        }
        log->FullyCalculated = true;
        source = save(QStringLiteral("long.xml"), {makeDataSet(QStringLiteral("Long"), QStringLiteral("TK 123"), {log})});
    }

    auto f = openOk(source);
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    clsLog &log = *f->InstrumentDatas.item(1)->Octaves.item(1);
    loadIntervals(*f);
    ASSERT_EQ(log.LogIntervals.Count(), kIntervals);

    // Recalculated in full with the loud stretch cut out. Left in, it would give
    // an Leq near 84 dB and an Lmax of 110 dB.
    log.LogIntervals.CutIntervals = {QStringLiteral("35000~36000")};
    log.LogIntervals.IntervalsToBeIncluded = false;
    {
        QSignalSpy spy(&log, &clsLog::LogValuesChanged);
        log.RecalcValues(4);
        if (log.IsRecalculating()) {
            ASSERT_TRUE(spy.wait(kWaitMs));
        }
        ASSERT_FALSE(log.IsRecalculating());
    }
    const std::vector<float> values = cumulativeValues(log);
    // The Leq has to lie between 60 and 75 dB and the Lmax between 75 and 100 dB, both under the
    // loud stretch's levels.
    EXPECT_GT(values[0], 60.0f);
    EXPECT_LT(values[0], 75.0f) << "the cut stretch is left out of the Leq";
    EXPECT_GT(values[2], 75.0f);
    EXPECT_LT(values[2], 100.0f) << "and of the Lmax";
    EXPECT_TRUE(log.LogIntervals.IsExcluded(35500));
    EXPECT_FALSE(log.LogIntervals.IsExcluded(34999));
    // The recalculation with a cut marks the file changed, and saving clears that.
    EXPECT_TRUE(f->IsChanged());

    f->FileName = path(QStringLiteral("long-cut.xml"));
    f->FileSave();
    EXPECT_FALSE(f->IsChanged());

    auto again = openOk(f->FileName);
    ASSERT_EQ(again->InstrumentDatas.count(), 1);
    clsLog &reread = *again->InstrumentDatas.item(1)->Octaves.item(1);
    loadIntervals(*again);
    ASSERT_EQ(reread.LogIntervals.Count(), kIntervals);
    // The cut list and the include flag read back as they were set.
    EXPECT_EQ(reread.LogIntervals.CutIntervals, QStringList{QStringLiteral("35000~36000")});
    EXPECT_FALSE(reread.LogIntervals.IntervalsToBeIncluded);
    EXPECT_TRUE(reread.LogIntervals.IsExcluded(35500));
    const std::vector<float> rereadValues = cumulativeValues(reread);
    ASSERT_EQ(rereadValues.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(rereadValues[i], values[i], std::fabs(values[i]) * 1e-6f + 1e-6f) << "value " << i;
    // The sampled intervals are the first, one in the middle, one inside the cut, and the last.
    // The bands sampled are 0, 1 and 11.
    for (qint32 i : {1, 20000, 35500, kIntervals}) {
        const LogInterval &a = log.LogIntervals.Record(i);
        const LogInterval &b = reread.LogIntervals.Record(i);
        EXPECT_EQ(b.SampleTime, a.SampleTime) << "interval " << i;
        for (int band : {0, 1, 11}) {
            EXPECT_NEAR(b.mObjLeqA[band], a.mObjLeqA[band], 1e-4) << "interval " << i << " band " << band;
            EXPECT_NEAR(b.mObjLmaxA[band], a.mObjLmaxA[band], 1e-4) << "interval " << i << " band " << band;
        }
        EXPECT_NEAR(b.SELA, a.SELA, 1e-4) << "interval " << i;
    }
    // Everything but the intervals, as text.
    EXPECT_EQ(again->BuildXmlText(false), f->BuildXmlText(false));
    EXPECT_FALSE(again->IsChanged());
}

} // namespace
