// Hostile data files: what is not a regular file is never opened, a file that no
// format can begin as is refused without being read whole, and a number no field
// can hold is refused by every reader, naming its log and field.

#include "AcquisitionTesting.h"
#include "FifoWatchdog.h"
#include "ProcessMemory.h"
#include "basHPD.h"
#include "basOldFormats.h"
#include "basXML.h"
#include "FileHead.h"

#include <QStringEncoder>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace acqtest;
using namespace processmemory;

namespace {

class HostileFileTest : public AcquisitionTest {
protected:
    void SetUp() override
    {
        AcquisitionTest::SetUp();
        Options().RecalcOnOpen = false;
        // The machine-log reader waits for its log's recalculation.
        InstallIntervalWorker();
    }

    // A data file as the program saves it: one data set with a log of `intervals`
    // intervals, on one line.
    QByteArray savedDataFile(int intervals)
    {
        clsFile f;
        f.FileName = path(QStringLiteral("saved-%1.xml").arg(intervals));
        auto dataSet = std::make_shared<clsInsData>();
        dataSet->NameX = QStringLiteral("Site");
        dataSet->setInsName(QStringLiteral("TK123"));
        dataSet->AddLog(makeLog(0, QStringLiteral("Long"), intervals));
        f.InstrumentDatas.add(dataSet);
        f.FileSave();
        const QByteArray bytes = readFile(f.FileName);
        QFile::remove(f.FileName);
        return bytes;
    }

    // The one reason shown for a file that did not open.
    QString refusal(const std::shared_ptr<clsFile> &file, bool ok)
    {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(file->InstrumentDatas.isEmpty());
        EXPECT_EQ(shell.messages.size(), 1);
        return shell.messages.isEmpty() ? QString() : openFailureReason(shell.messages.at(0).prompt);
    }
};

const QString kNotRegular =
    QStringLiteral("CorvexPro opens only regular files: this is a folder, a device, a pipe or a socket.");

// A FIFO blocks whoever opens it until something writes to it, and a device such
// as /dev/zero never ends: neither is opened, and the message names the path.
TEST_F(HostileFileTest, WhatIsNotARegularFileIsNeverOpened)
{
    const QString fifo = path(QStringLiteral("fifo.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = path(QStringLiteral("folder.xml"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifoHwp = path(QStringLiteral("fifo.hwp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoHwp).constData(), 0600), 0);
    const QString linkToFifo = path(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));

    const struct {
        const char *what;
        QString path;
    } cases[] = {
        {"a FIFO, the XML reader first", fifo},
        {"a FIFO, the project reader first", fifoHwp},
        {"a link to a FIFO", linkToFifo},
        {"a folder", folder},
        {"a device without end", QStringLiteral("/dev/zero")},
        {"a device of random bytes", QStringLiteral("/dev/urandom")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        FifoWatchdog watchdog(fifo);
        FifoWatchdog watchdogHwp(fifoHwp);
        bool ok = true;
        auto file = open(c.path, &ok);
        EXPECT_EQ(refusal(file, ok), kNotRegular);
        EXPECT_EQ(watchdog.releases() + watchdogHwp.releases(), 0) << "the FIFO was opened";
    }
}

// Each reader refuses a pipe on its own, not only behind the open's check: the
// older formats' reader, the XML reader and the protector database, which is read
// without a file open.
TEST_F(HostileFileTest, EveryReaderRefusesAPipeItselfUnopened)
{
    const QString fifo = path(QStringLiteral("reader-fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char *reader;
        std::function<bool()> read;   // true when the reader took the path as a file
    } readers[] = {
        {"older formats", [&] { QByteArray bytes; qint64 nulAt = -1; return ReadWholeFile(fifo, bytes, &nulAt); }},
        {"XML", [&] { return LoadXmlDocument(fifo)->ok(); }},
        {"protector database", [&] { HPDCollection hpds; QString message; return ReadHPDDatabase(fifo, hpds, &message); }},
    };
    for (const auto &r : readers) {
        SCOPED_TRACE(r.reader);
        FifoWatchdog watchdog(fifo);
        EXPECT_FALSE(r.read());
        EXPECT_EQ(watchdog.releases(), 0) << "the pipe was opened";
    }
}

// Every format is text: a file whose first bytes hold NULs is none of them, and is
// refused from its first bytes, not read whole once per reader. A wide text (UTF-16
// with its byte order mark) is still read.
TEST_F(HostileFileTest, AFileNoFormatCanBeginAsIsNotReadWhole)
{
    const QString zeros = path(QStringLiteral("zeros.xml"));
    {
        QFile f(zeros);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(64) << 20));   // sparse: no room taken on the disk
    }
    const qint64 before = processmemory::ioBytes("rchar");
    ASSERT_GE(before, 0);
    bool ok = true;
    auto file = open(zeros, &ok);
    const qint64 read = processmemory::ioBytes("rchar") - before;
    EXPECT_EQ(refusal(file, ok), kNotCompatible);
    EXPECT_LT(read, qint64(1) << 20) << "bytes read to refuse a file of 64 MB of zeros";

    shell.messages.clear();
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\"?><instruments><instrument-data><instrument-detail name=\"Wide\" "
        "instrument-name=\"TK123\" instrument-serial=\"1\" instrument-type=\"0\"/><logs><log name=\"Press line\">"
        "<md>0</md></log></logs></instrument-data></instruments>");
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray utf16 = toUtf16.encode(xml);
    auto wide = open(writeFile(QStringLiteral("wide.xml"), utf16), &ok);
    ASSERT_TRUE(ok) << (shell.messages.isEmpty() ? std::string() : shell.messages.at(0).prompt.toStdString());
    ASSERT_EQ(wide->InstrumentDatas.count(), 1);
    EXPECT_EQ(wide->InstrumentDatas.item(1)->NameX, QStringLiteral("Wide"));
}

// ---------------------------------------------------------------------------
// Numbers no field can hold

// One log's file in each format, with "@" where a level goes.
struct ReaderFixture {
    const char *reader;
    const char *fileName;
    QByteArray text;
    QString log;     // the log's name; empty: the file's base name
    QString field;   // the field "@" stands in
    const char *good = "125.5";   // a number the field holds
};

QByteArray linesOf(const QStringList &lines, const char *eol = "\r\n")
{
    return (lines.join(QLatin1String(eol)) + QLatin1String(eol)).toLatin1();
}

// An old comma-separated noise-at-work file: header item n on line n.
QByteArray commaFile()
{
    QStringList items(51, QStringLiteral("-"));
    const std::pair<int, const char *> header[] = {
        {3, " TK123 B 98765 "}, {5, "Exch Rate: 3"},   {7, "Criterion:85"},       {9, "Mode:  IND"},
        {11, "Press shop"},     {17, "Start: 08:30    01/03/2024"}, {19, "End:   08:35    01/03/2024"},
        {23, "Frequency Weighting:A"}, {25, "Time Weighting:Fast"}, {29, "Leq=85.3"}, {31, "SEL=120.1"},
        {33, "Dose=45.5%"},     {37, "Lmax=101.2"},    {40, "Peak=@"},
    };
    for (const auto &[n, text] : header)
        items[n - 1] = QString::fromLatin1(text);
    items << QStringLiteral("08:30,80,1.5,95,77.7,128,66.6");
    return linesOf(items);
}

// A sound file of one Gradwell data set with one noise-at-work log.
QByteArray soundFile()
{
    return linesOf({QStringLiteral("1"), QStringLiteral("Site,TK123 B,12345,7,a,b,c,d,e,1"),
                    QStringLiteral("Work log"), QStringLiteral("4"),
                    QStringLiteral("01,03,2024,08,00,05,01,03,2024,08,02,00,80,3"), QStringLiteral("A"),
                    QStringLiteral("Fast"), QStringLiteral("IND"), QStringLiteral("85.5,99.5,42.5,@,x,y,112.3"),
                    QStringLiteral("02,03,2024,08,30,15,03,03,2024,09,45,16"), QStringLiteral("A note"),
                    QStringLiteral("0"), QStringLiteral("Y,N,Y,N,Y,N,Y,Y"), QStringLiteral("0")});
}

// Machine-log text: one value a line, each ended by a comma. `intervalPeak` and
// `stopPeak` stand in the interval block (line 22) and the stoplog block (line 37),
// `intervalUnits` in the logging interval's units (line 13).
QByteArray machineLog(const QString &intervalPeak, const QString &stopPeak, const QString &intervalUnits = "1")
{
    QStringList lines = {"MARLET ML1", "SN12345", "01/01/2024", "15/02/2024", "09:30:00", "85", "3", "SLM",
                         "Fast", "A", "OFF", "0", intervalUnits, "1", "OFF", "01/03/2024", "08:00:00",
                         "08:00:00", "70.0", "50.0", "90.0", intervalPeak, "1.5", "unused", "80.5", "unused",
                         "100.5", "88.1", "89.2",
                         "stoplog", "1", "01/03/2024", "09:00:00", "99.0", "44.0", "111.0", stopPeak, "12.5",
                         "25.0", "84.1", "86.2", "115.3", "95.1", "96.2"};
    for (QString &line : lines)
        line += QLatin1Char(',');
    return linesOf(lines);
}

std::vector<ReaderFixture> readerFixtures()
{
    return {
        {"XML data file", "hostile.xml",
         "<?xml version=\"1.0\"?><instruments><instrument-data><instrument-detail name=\"Site\" "
         "instrument-name=\"TK123\" instrument-serial=\"1\" instrument-type=\"0\"/><logs>"
         "<log name=\"Press line\"><md>0</md><ca><leq><f>85</f></leq><peak>@</peak></ca></log>"
         "</logs></instrument-data></instruments>",
         "Press line", "ca/peak"},
        {"XML data file, a band", "band.xml",
         "<?xml version=\"1.0\"?><instruments><instrument-data><instrument-detail name=\"Site\" "
         "instrument-name=\"TK123\" instrument-serial=\"1\" instrument-type=\"0\"/><logs>"
         "<log name=\"Press line\"><md>0</md><ca><leq><f>@</f></leq></ca></log>"
         "</logs></instrument-data></instruments>",
         "Press line", "ca/leq/f"},
        {"old project file", "hostile.hwp",
         "<INSDATA><NAME>Site</><INSNAME>TK 123</><INSSERIAL>S9</><INSTYPE>3</>"
         "<LOG><NAME>Press line</><MODE>0</><PEAKCUMA>@</></LOG></INSDATA>",
         "Press line", "PEAKCUMA"},
        {"old comma-separated file", "hostile.csv", commaFile(), "Press shop", "line 40"},
        {"sound file", "hostile.hw2", soundFile(), "Work log", "line 9"},
        {"machine-log text, an interval", "hostile.log", machineLog("@", "140.0"), QString(), "line 22"},
        {"machine-log text, the stoplog", "stop.log", machineLog("120.0", "@"), QString(), "line 37"},
        {"machine-log text, the logging interval", "interval.log", machineLog("120.0", "140.0", "@"), QString(),
         "line 13", "1"},
    };
}

// "1e400", "nan", "inf" and "-inf" were read as 0 without a word; 4e38 was refused
// by some readers only, and by the older formats without naming log or field.
// Every reader refuses them as error 6, saying what the number is (a NaN was
// called an overflow).
TEST_F(HostileFileTest, ANumberNoFieldCanHoldIsRefusedByEveryReader)
{
    const struct {
        const char *value;
        const char *what;
    } values[] = {{"1e400", "Number too large"},  {"nan", "Not a number"},         {"inf", "Infinite number"},
                  {"-inf", "Infinite number"},    {"NaN", "Not a number"},         {"-Infinity", "Infinite number"},
                  {"4e38", "Number too large"},   {"-1E+39", "Number too large"}};
    int n = 0;
    for (const ReaderFixture &r : readerFixtures()) {
        SCOPED_TRACE(r.reader);
        for (const auto &[value, what] : values) {
            SCOPED_TRACE(value);
            shell.messages.clear();
            QByteArray bytes = r.text;
            bytes.replace('@', value);
            const QString p = writeFile(QStringLiteral("%1-").arg(++n) + QLatin1String(r.fileName), bytes);
            // The machine-log reader names its log after the file.
            const QString log = r.log.isEmpty() ? QFileInfo(p).completeBaseName() : r.log;
            bool ok = true;
            auto file = open(p, &ok);
            EXPECT_EQ(refusal(file, ok),
                      QStringLiteral("6: %1 (log \"%2\", field \"%3\")").arg(QLatin1String(what), log, r.field));
        }
        // The same file with a number it can hold opens, with the number.
        shell.messages.clear();
        QByteArray bytes = r.text;
        bytes.replace('@', r.good);
        bool ok = false;
        auto file = open(writeFile(QStringLiteral("good-%1-").arg(++n) + QLatin1String(r.fileName), bytes), &ok);
        ASSERT_TRUE(ok) << (shell.messages.isEmpty() ? std::string() : shell.messages.at(0).prompt.toStdString());
    }
}

// A byte order mark an editor put in front of a file named the logger's data set
// "\u00ef\u00bb\u00bfMARLET ML1" (and a save wrote it so), and made a sound file
// "not compatible". Every reader takes it off: the file reads as the same file
// without it, and a text it marks as UTF-8 is read as such.
TEST_F(HostileFileTest, AByteOrderMarkInFrontIsTakenOffByEveryReader)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("plain")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("marked")));
    const auto opened = [this](const QString &name, const QByteArray &bytes) {
        shell.messages.clear();
        bool ok = false;
        auto file = open(writeFile(name, bytes), &ok);
        EXPECT_TRUE(ok) << name.toStdString() << ": "
                        << (shell.messages.isEmpty() ? std::string() : shell.messages.at(0).prompt.toStdString());
        return ok ? file->BuildXmlText(true) : QString();
    };
    for (const ReaderFixture &r : readerFixtures()) {
        SCOPED_TRACE(r.reader);
        QByteArray bytes = r.text;
        bytes.replace('@', r.good);
        const QString name = QLatin1String(r.fileName);
        const QString plain = opened(QStringLiteral("plain/") + name, bytes);
        const QString marked = opened(QStringLiteral("marked/") + name, "\xEF\xBB\xBF" + bytes);
        ASSERT_FALSE(plain.isEmpty());
        EXPECT_TRUE(sameBytes(marked.toUtf8(), plain.toUtf8()));
    }

    // The mark declares UTF-8: the text after it is read so.
    QByteArray utf8 = commaFile().replace("Press shop", "Caf\xC3\xA9 \xE2\x82\xAC").replace('@', "125.5");
    bool ok = false;
    auto file = open(writeFile(QStringLiteral("utf8.csv"), "\xEF\xBB\xBF" + utf8), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(file->InstrumentDatas.item(1)->Locations.item(1)->Name, QStringLiteral("Caf\u00e9 \u20ac"));
}

// The message of a refused value names its log in a bounded length, however long
// the name the file gives it.
TEST_F(HostileFileTest, TheMessageNamesALongLogInABoundedLength)
{
    QByteArray name(1000000, 'n');
    name.replace(0, 10, "Press line");
    const QByteArray bytes =
        "<?xml version=\"1.0\"?><instruments><instrument-data><instrument-detail name=\"Site\" "
        "instrument-name=\"TK123\" instrument-serial=\"1\" instrument-type=\"0\"/><logs><log name=\""
        + name + "\"><md>0</md><ca><peak>nan</peak></ca></log></logs></instrument-data></instruments>";
    bool ok = true;
    auto file = open(writeFile(QStringLiteral("long.xml"), bytes), &ok);
    const QString reason = refusal(file, ok);
    EXPECT_TRUE(reason.startsWith(QStringLiteral("6: Not a number (log \"Press line"))) << reason.left(80).toStdString();
    EXPECT_TRUE(reason.endsWith(QStringLiteral("\", field \"ca/peak\")"))) << reason.right(80).toStdString();
    EXPECT_LE(reason.size(), 300);
}

// ---------------------------------------------------------------------------
// What each format begins with

// A NUL put before a data file made it read as UTF-16 (a NUL and a "<" lead a
// text of that encoding) and refused with "Error parsing start element tag at
// line 1, column 14". Such a file is no text of any format: it is refused as not
// compatible, naming the file, whichever reader comes first. Wide texts, marked
// by their byte order mark or seen from their markup, still open.
TEST_F(HostileFileTest, ANulBeforeADataFileIsNoWideTextWhileWideTextsOpen)
{
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\"?><instruments><instrument-data><instrument-detail name=\"Wide\" "
        "instrument-name=\"TK123\" instrument-serial=\"1\" instrument-type=\"0\"/><logs><log name=\"Press line\">"
        "<md>0</md></log></logs></instrument-data></instruments>");
    const QByteArray utf8 = xml.toUtf8();
    const auto encoded = [&xml](QStringConverter::Encoding encoding, bool mark) {
        QStringEncoder encoder(encoding, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        return QByteArray(encoder.encode(xml));
    };
    const struct {
        const char *name;
        QByteArray bytes;
        bool opens;
    } cases[] = {
        {"nul-first.xml", '\0' + utf8, false},
        {"nul-first.hwp", '\0' + utf8, false},
        {"nul-first.log", '\0' + utf8, false},
        {"three-nuls-first.xml", QByteArray(3, '\0') + utf8, false},
        {"nul-after-the-first-character.xml", utf8.left(1) + '\0' + utf8.mid(1), false},
        {"utf16-big-endian.xml", encoded(QStringConverter::Utf16BE, false), true},
        {"utf16-little-endian.xml", encoded(QStringConverter::Utf16LE, false), true},
        {"utf16-big-endian-marked.xml", encoded(QStringConverter::Utf16BE, true), true},
        {"utf32-little-endian.xml", encoded(QStringConverter::Utf32LE, false), true},
        {"utf32-big-endian-marked.xml", encoded(QStringConverter::Utf32BE, true), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        shell.messages.clear();
        bool ok = false;
        auto file = open(writeFile(QLatin1String(c.name), c.bytes), &ok);
        if (!c.opens) {
            EXPECT_EQ(refusal(file, ok), kNotCompatible);
            continue;
        }
        ASSERT_TRUE(ok) << (shell.messages.isEmpty() ? std::string() : shell.messages.at(0).prompt.toStdString());
        ASSERT_EQ(file->InstrumentDatas.count(), 1);
        EXPECT_EQ(file->InstrumentDatas.item(1)->NameX, QStringLiteral("Wide"));
    }
}

namespace {

// "hh:mm" of minute n of a day, and "hh:mm:ss".
QString clockOf(int minute)
{
    return QStringLiteral("%1:%2").arg(minute / 60 % 24, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// Each format's file made longer than the head a reader decides from.
QByteArray longMachineLog()
{
    QStringList lines = {"MARLET ML1", "SN12345", "01/01/2024", "15/02/2024", "09:30:00", "85", "3", "SLM",
                         "Fast", "A", "OFF", "0", "1", "1", "OFF", "01/03/2024", "08:00:00"};
    for (int i = 0; i < 5000; ++i)
        lines << clockOf(480 + i) + QStringLiteral(":00") << "70.0" << "50.0" << "90.0" << "120.0" << "1.5"
              << "unused" << "80.5" << "unused" << "100.5" << "88.1" << "89.2";
    for (QString &line : lines)
        line += QLatin1Char(',');
    return linesOf(lines);
}

QByteArray longCommaFile()
{
    QByteArray bytes = commaFile();
    bytes.replace("Peak=@", "Peak=130.4");
    for (int i = 1; i < 10000; ++i)
        bytes += (clockOf(510 + i) + QStringLiteral(",80,1.5,95,77.7,128,66.6\r\n")).toLatin1();
    return bytes;
}

QByteArray longSoundFile()
{
    QByteArray bytes = soundFile();
    bytes.replace("@", "130.4");
    QByteArray intervals;
    const int count = 6000;
    for (int i = 0; i < count; ++i) {
        const QString clock = clockOf(480 + i).replace(QLatin1Char(':'), QLatin1Char(','));
        intervals += (clock + QLatin1Char(',') + clock + QStringLiteral(",05,") + clock
                      + QStringLiteral(",06,0,1.5,85.5,99.5,120.5,0,0\r\n"))
                         .toLatin1();
    }
    // The interval count stands after the note, the intervals after the plot flags.
    const QByteArray flags = "Y,N,Y,N,Y,N,Y,Y\r\n";
    bytes.replace("A note\r\n0\r\n", "A note\r\n" + QByteArray::number(count) + "\r\n");
    bytes.replace(flags, flags + intervals);
    return bytes;
}

QByteArray longProjectFile()
{
    QByteArray bytes = "Project exported 01/03/2024\r\n";
    const QByteArray note(2000, 'n');
    for (int i = 1; i <= 150; ++i)
        bytes += "<INSDATA><NAME>Site " + QByteArray::number(i) + "</><INSNAME>TK 123</><INSSERIAL>S9</><INSTYPE>3</>"
            "<LOG><NAME>Log</><MODE>0</><LOGNOTE>" + note + "</></LOG></INSDATA>\r\n";
    return bytes;
}

} // namespace

// The readers decide from a file's first bytes; no real file of any format may be
// refused for how it begins (a byte order mark, blank lines, a comment or a
// document type before the root, a header before the first data set) nor for
// being longer than what they look at. Each opens under its own extension and
// under one that puts the XML reader first.
TEST_F(HostileFileTest, RealFilesOpenWhateverTheyBeginWithAndHoweverLong)
{
    const QByteArray body =
        "<instruments><instrument-data><instrument-detail name=\"Site\" instrument-name=\"TK123\" "
        "instrument-serial=\"1\" instrument-type=\"0\"/><logs><log name=\"Press line\"><md>0</md></log></logs>"
        "</instrument-data></instruments>";
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const auto utf16 = [](const QByteArray &latin1) {
        QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(QString::fromLatin1(latin1)));
    };
    const QByteArray longXml = savedDataFile(3000);
    const struct {
        const char *what;
        const char *extension;
        QByteArray bytes;
        int dataSets;
    } cases[] = {
        {"a byte order mark and blank lines before the declaration", ".xml",
         "\xEF\xBB\xBF\r\n\r\n\t " + declaration + "\r\n" + body, 1},
        {"a comment and a document type before the root", ".xml",
         declaration + "\r\n<!-- exported > by hand -->\r\n<!DOCTYPE instruments [<!ELEMENT a (#PCDATA)>]>\r\n" + body, 1},
        {"a data set standing alone", ".xml", body.mid(13, body.size() - 13 - 14), 1},
        // The root past the first bytes: they end inside the comment.
        {"a comment longer than the first bytes before the root", ".xml",
         declaration + "\r\n<!--" + QByteArray(300 << 10, 'c') + "-->\r\n" + body, 1},
        {"the same in UTF-16", ".xml", utf16(declaration + "<!--" + QByteArray(300 << 10, 'c') + "-->" + body), 1},
        {"a document type longer than the first bytes", ".xml",
         declaration + "<!DOCTYPE instruments [<!--" + QByteArray(300 << 10, 'c') + "-->]>" + body, 1},
        // What the internal subset of a document type holds ends it only outside
        // literals, comments and processing instructions.
        {"a \"]\" in a literal of the document type", ".xml",
         declaration + "<!DOCTYPE instruments [<!ENTITY note \"a]b\">]>" + body, 1},
        {"a \"]\" in a comment of the document type", ".xml",
         declaration + "<!DOCTYPE instruments [<!-- x] -->]>" + body, 1},
        {"\"]>\" in literals, a processing instruction and an ignored section of the document type", ".xml",
         declaration + "<!DOCTYPE instruments SYSTEM \"a]>b\" [<!ENTITY a 'c]>d'><?pi e]>f?>"
                       "<![IGNORE[<![IGNORE[ ]> ]]> ]>]]>]>" + body, 1},
        {"a long data file", ".xml", longXml, 1},
        {"a header line before the first data set", ".hwp",
         "header text\r\n<INSDATA><NAME>Old</><INSNAME>TK 123</><LOG><NAME>a</><MODE>0</></LOG></INSDATA>\r\n", 1},
        {"a long project file", ".hwp", longProjectFile(), 150},
        {"a long machine log", ".log", longMachineLog(), 1},
        {"a long comma-separated file", ".csv", longCommaFile(), 1},
        {"a long sound file", ".hw2", longSoundFile(), 1},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (QByteArray(c.what).startsWith("a long")) {
            EXPECT_GT(c.bytes.size(), kFileHeadBytes) << "the file is no longer than the head";
        }
        for (const char *extension : {c.extension, ".txt"}) {
            SCOPED_TRACE(extension);
            shell.messages.clear();
            bool ok = false;
            auto file = open(writeFile(QStringLiteral("real%1").arg(++n) + QLatin1String(extension), c.bytes), &ok);
            EXPECT_TRUE(ok) << (shell.messages.isEmpty() ? std::string() : shell.messages.at(0).prompt.toStdString());
            EXPECT_EQ(file->InstrumentDatas.count(), ok ? c.dataSets : 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Files of another kind, and files that turn to zeros

namespace {

QByteArray repeated(const QByteArray &text, int times)
{
    QByteArray bytes;
    bytes.reserve(text.size() * times);
    for (int i = 0; i < times; ++i)
        bytes += text;
    return bytes;
}

// The first page of a PDF file (its objects, no content).
const QByteArray kPdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                        "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n";

} // namespace

// Another program's file under the project file's extension opened, without a
// word, as a data file without data sets (saving it would replace it), where
// under any other extension it was refused; so did a sound file's whose first
// item was a negative number, and an XML document whose root held no data sets
// (10,000 roots nested). Each is refused as not compatible, naming the file (a
// project file whose data set begun is not ended, as cut short); a data file
// that holds no data set and nothing else still opens empty.
TEST_F(HostileFileTest, AFileWithoutDataSetsOpensEmptyOnlyWhenItHoldsNothingElse)
{
    const struct {
        const char *what;
        const char *name;
        QByteArray bytes;
        bool opens;
        const char *refusal = nullptr;   // nullptr: not compatible
    } cases[] = {
        {"lines of text", "hello.hwp", repeated("hello world\r\n", 100), false},
        {"a PDF", "report.hwp", kPdf, false},
        {"a comma-separated table", "table.hwp", "time,level\r\n08:00:00,85.1\r\n08:01:00,86.3\r\n", false},
        {"tag text without a data set", "tags.hwp", "<NOTE>measured on site</NOTE>\r\n", false},
        {"a data set begun and never ended", "begun.hwp", "<INSDATA><NAME>Site</><INSNAME>TK 123</>\r\n", false,
         "62: Input past end of file (data set \"Site\", field \"line 1\")"},
        {"a blank project file", "blank.hwp", "\r\n \t\r\n\x1a", true},
        {"a negative count before a table", "numbers.hw2", "-1,2,3\r\n4,5,6\r\n", false},
        {"a negative count alone", "none.hw2", "-1\r\n", true},
        {"a negative count and the end-of-file character", "end.hw2", "-1\r\n\x1a", true},
        {"10,000 roots nested", "nested.xml",
         "<?xml version=\"1.0\"?>" + repeated("<instruments>", 10000) + repeated("</instruments>", 10000), false},
        {"a root holding another element", "settings.xml",
         "<?xml version=\"1.0\"?><instruments><settings><a>1</a></settings></instruments>", false},
        {"a root holding text", "text.xml", "<instruments>Readings of the north yard</instruments>", false},
        {"a root without data sets", "empty.xml", "<?xml version=\"1.0\"?><instruments></instruments>\r\n", true},
        {"a root of blanks and a comment", "comment.xml", "<instruments>\r\n  <!-- none yet -->\r\n</instruments>",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        bool ok = !c.opens;
        auto file = open(writeFile(QLatin1String(c.name), c.bytes), &ok);
        if (!c.opens) {
            EXPECT_EQ(refusal(file, ok), c.refusal ? QString::fromLatin1(c.refusal) : kNotCompatible);
            continue;
        }
        EXPECT_TRUE(ok) << (shell.messages.isEmpty() ? std::string() : shell.messages.at(0).prompt.toStdString());
        EXPECT_TRUE(file->InstrumentDatas.isEmpty());
        EXPECT_TRUE(shell.messages.isEmpty());
    }
}

namespace {

// The first bytes of a text: its first `lines` lines (CR LF each) and `characters`
// more.
QByteArray linesAndMore(const QByteArray &text, int lines, int characters)
{
    qsizetype at = 0;
    for (int i = 0; i < lines; ++i)
        at = text.indexOf("\r\n", at) + 2;
    return text.left(at + characters);
}

} // namespace

// A data file cut short by a crash and padded with zeros by the file system: 2 GB
// of which only the first bytes are data. Reading the XML data file took a minute
// and 4.2 GB of memory before "Start-end tags mismatch at line 1, column ..."; the
// older formats' readers read the zeros whole too. Each reader now stops where
// the zeros begin: the file is refused within seconds, naming it and the place,
// without the rest being read or held. A wide text's NUL is a character of two or
// four zero bytes. (Zeros within the first 4 KB are refused from the first bytes
// as no format's, see above.)
TEST_F(HostileFileTest, AFileThatTurnsToZerosIsRefusedWhereTheyBegin)
{
    constexpr qint64 kPadded = qint64(2) << 30;
    const QByteArray xml = savedDataFile(3000);
    QStringEncoder toUtf16(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    const QByteArray xml16 = toUtf16.encode(QString::fromLatin1(xml));
    QStringEncoder toUtf32(QStringEncoder::Utf32LE);   // no byte order mark: told from its markup
    const QByteArray xml32 = toUtf32.encode(QString::fromLatin1(xml));
    const struct {
        const char *what;
        const char *name;
        QByteArray start;   // the bytes before the zeros
        qint64 line;
        qint64 column;
    } cases[] = {
        {"an XML data file", "padded.xml", xml.left(100000), 1, 100001},
        {"an XML data file in lines", "lines.xml",
         "<?xml version=\"1.0\"?>\r\n<instruments>\r\n" + repeated("  <!-- a line -->\r\n", 400) + "  <instr", 403, 9},
        // Read as Windows-1252, where a byte past 127 is a character of its own.
        {"an XML data file in Windows-1252", "cp1252.xml",
         "<?xml version=\"1.0\"?>\r\n<instruments>\r\n" + repeated("  <!-- 85\xb0\xb2 -->\r\n", 400) + "  <!-- \xb0\xb2", 403,
         10},
        {"an XML data file in UTF-16", "wide.xml", xml16.left(2 + 2 * 50000), 1, 50001},
        {"an XML data file in UTF-32", "wider.xml", xml32.left(4 * 30000), 1, 30001},
        {"an old project file", "padded.hwp", linesAndMore(longProjectFile(), 10, 20), 11, 21},
        {"an old comma-separated file", "padded.csv", linesAndMore(longCommaFile(), 300, 3), 301, 4},
        {"a sound file", "padded.hw2", linesAndMore(longSoundFile(), 200, 2), 201, 3},
        {"machine-log text", "padded.log", linesAndMore(longMachineLog(), 1000, 1), 1001, 2},
    };
    const bool measurePeak = resetPeakResident();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.start.size(), 4096) << "the zeros begin within the first bytes";
        shell.messages.clear();
        const QString p = path(QLatin1String(c.name));
        {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.start), c.start.size());
            ASSERT_TRUE(f.flush());
            ASSERT_EQ(::ftruncate(f.handle(), kPadded), 0);   // sparse: the zeros take no room on the disk
        }
        const qint64 before = processmemory::ioBytes("rchar");
        if (measurePeak)
            resetPeakResident();
        const qint64 residentBefore = peakResidentBytes();
        const auto started = std::chrono::steady_clock::now();
        bool ok = true;
        auto file = open(p, &ok);
        const auto took = std::chrono::steady_clock::now() - started;
        const qint64 read = processmemory::ioBytes("rchar") - before;
        const qint64 peak = peakResidentBytes() - residentBefore;
        QFile::remove(p);

        EXPECT_EQ(refusal(file, ok),
                  QStringLiteral("The file is damaged at line %1, column %2: it holds a NUL character (zero bytes) "
                                 "there, which no data file holds.")
                      .arg(c.line)
                      .arg(c.column));
        EXPECT_LT(took, std::chrono::seconds(3));
        EXPECT_LT(read, qint64(32) << 20) << "bytes read to refuse the file";
        if (measurePeak) {
            EXPECT_LT(peak, qint64(64) << 20) << "bytes held at the peak of the refusal";
        }
    }
}

// A NUL is refused wherever it stands, not only before zeros to the end: one among
// a data file's text (a byte the disk lost) refuses the file in every format, and a
// wide text whose characters hold zero bytes but no NUL character still opens.
TEST_F(HostileFileTest, ANulAnywhereInTheTextIsRefusedAndWideTextsStillOpen)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"nul.xml", savedDataFile(3000)}, {"nul.hwp", longProjectFile()}, {"nul.csv", longCommaFile()},
        {"nul.hw2", longSoundFile()},     {"nul.log", longMachineLog()},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        shell.messages.clear();
        QByteArray bytes = f.bytes;
        bytes[bytes.size() * 2 / 3] = '\0';
        bool ok = true;
        auto file = open(writeFile(QLatin1String(f.name), bytes), &ok);
        const QString reason = refusal(file, ok);
        EXPECT_TRUE(reason.startsWith(QStringLiteral("The file is damaged at line "))) << reason.toStdString();
    }
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE, QStringConverter::Utf32LE,
                                QStringConverter::Utf32BE}) {
        shell.messages.clear();
        // U+0100 and U+00FF put zero bytes on either side of a unit.
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(QStringLiteral(
            "<?xml version=\"1.0\"?><instruments><instrument-data><instrument-detail name=\"\u0100\u00ff\" "
            "instrument-name=\"TK123\" instrument-serial=\"1\" instrument-type=\"0\"/><logs><log name=\"Press line\">"
            "<md>0</md></log></logs></instrument-data></instruments>"));
        bool ok = false;
        auto file = open(writeFile(QStringLiteral("wide-%1.xml").arg(int(encoding)), bytes), &ok);
        ASSERT_TRUE(ok) << (shell.messages.isEmpty() ? std::string() : shell.messages.at(0).prompt.toStdString());
        EXPECT_EQ(file->InstrumentDatas.item(1)->NameX, QStringLiteral("\u0100\u00ff"));
    }
}

} // namespace
