// What a file holds that the program cannot keep as it is: a time or date that
// is none, a block given twice, an interval value no field can hold, a name of
// characters a data file cannot carry. Each is refused naming what and where,
// read whole, or kept as far as it can be; never dropped without a word.

#include "AcquisitionTesting.h"
#include "OldCommaFiles.h"
#include "basXML.h"
#include "clsDoseLogSample.h"
#include "clsPeak.h"

#include <QStringList>

#include <functional>

using namespace acqtest;

namespace {

class FileValuesTest : public AcquisitionTest {
protected:
    void SetUp() override
    {
        AcquisitionTest::SetUp();
        Options().RecalcOnOpen = false;
        // The machine-log reader waits for its log's recalculation.
        InstallIntervalWorker();
    }

    // The one reason shown for a file that did not open.
    QString refusal(const std::shared_ptr<clsFile> &file, bool ok)
    {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(file->InstrumentDatas.isEmpty());
        EXPECT_EQ(shell.messages.size(), 1);
        return shell.messages.isEmpty() ? QString() : openFailureReason(shell.messages.at(0).prompt);
    }

    std::shared_ptr<clsFile> openOk(const QString &p)
    {
        shell.messages.clear();
        bool ok = false;
        auto file = open(p, &ok);
        EXPECT_TRUE(ok) << (shell.messages.isEmpty() ? std::string() : shell.messages.at(0).prompt.toStdString());
        return file;
    }
};

QByteArray linesOf(const QStringList &lines, const char *eol = "\r\n")
{
    return (lines.join(QLatin1String(eol)) + QLatin1String(eol)).toLatin1();
}

// A data file of one data set whose log element holds `inside`.
QByteArray xmlFile(const QByteArray &inside, const QByteArray &name = "Pump room")
{
    return "<?xml version=\"1.0\"?><instruments><instrument-data><instrument-detail name=\"Plant room\" "
           "instrument-name=\"TK123\" instrument-serial=\"1\" instrument-type=\"0\"/><logs><log name=\""
        + name + "\"><md>0</md>" + inside + "</log></logs></instrument-data></instruments>";
}

// An old comma-separated noise-at-work file whose start item is `start`.
QByteArray commaFile(const QString &start, const QString &end = QStringLiteral("End:   08:35    01/03/2024"))
{
    QStringList items(51, QStringLiteral("-"));
    const std::pair<int, QString> header[] = {
        {3, QStringLiteral(" TK123 B 98765 ")}, {5, QStringLiteral("Exch Rate: 3")}, {7, QStringLiteral("Criterion:85")},
        {9, QStringLiteral("Mode:  IND")}, {11, QStringLiteral("Press shop")}, {17, start},
        {19, end}, {23, QStringLiteral("Frequency Weighting:A")},
        {25, QStringLiteral("Time Weighting:Fast")}, {29, QStringLiteral("Leq=85.3")}, {31, QStringLiteral("SEL=120.1")},
        {33, QStringLiteral("Dose=45.5%")}, {37, QStringLiteral("Lmax=101.2")}, {40, QStringLiteral("Peak=130.4")},
    };
    for (const auto &[n, text] : header)
        items[n - 1] = text;
    items << QStringLiteral("08:30,80,1.5,95,77.7,128,66.6");
    return linesOf(items);
}

// A sound file of one Gradwell data set with one log, noise at work or
// environmental: its start and end on line 5, the dates and times of its
// maximum and its peak (or minimum) on line 10; then one octave log, its start
// on line 16, when `octaveStart` is given.
QByteArray soundFile(const QString &times,
                     const QString &extremes = QStringLiteral("02,03,2024,08,30,15,03,03,2024,09,45,16"),
                     bool environment = false, const QString &octaveStart = QString())
{
    QStringList lines = {QStringLiteral("1"), QStringLiteral("Site,TK123 B,12345,7,a,b,c,d,e,1"),
                         QStringLiteral("Work log"), QStringLiteral("4"), times, QStringLiteral("A"),
                         QStringLiteral("Fast"), environment ? QStringLiteral("ENV") : QStringLiteral("IND"),
                         environment ? QStringLiteral("75.5,95.5,45.5,80.1,x,50.2,110.3")
                                     : QStringLiteral("85.5,99.5,42.5,121,x,y,112.3"),
                         extremes, QStringLiteral("A note"),
                         QStringLiteral("0"), QStringLiteral("Y,N,Y,N,Y,N,Y,Y")};
    if (octaveStart.isNull())
        return linesOf(lines << QStringLiteral("0"));
    return linesOf(lines << QStringLiteral("1") << QStringLiteral("Octave log") << octaveStart + QStringLiteral(",10,11,12")
                         << QStringLiteral("C") << QStringLiteral("Slow") << QStringLiteral("Auto")
                         << QStringLiteral("60,61,62,63,64,65,66,67,68,69") << QStringLiteral("Octave note"));
}

// Machine-log text, its calibration date on line 4, calibration time on line 5
// and the first interval's time on line 18.
QByteArray machineLog(const QString &calibDate, const QString &calibTime, const QString &intervalTime)
{
    QStringList lines = {"MARLET ML1", "SN12345", "01/01/2024", calibDate, calibTime, "85", "3", "SLM",
                         "Fast", "A", "OFF", "0", "1", "1", "OFF", "01/03/2024", "08:00:00",
                         intervalTime, "70.0", "50.0", "90.0", "120.0", "1.5", "unused", "80.5", "unused",
                         "100.5", "88.1", "89.2"};
    for (QString &line : lines)
        line += QLatin1Char(',');
    return linesOf(lines);
}

// One time or date field of one reader: the file with a value put in it, the
// values that are none, and one that is.
struct TimeField {
    const char *what;
    const char *fileName;
    std::function<QByteArray(const QString &)> file;
    QString log;     // the log's name; empty: the file's base name
    QString field;
    QStringList none;
    QString good;
    QString written;   // what a save writes of the good value
};

std::vector<TimeField> timeFields()
{
    const QStringList times = {QStringLiteral("99:99:99"), QStringLiteral("12:60:00"), QStringLiteral("08:30:60"),
                               QStringLiteral("-1:00:00"), QStringLiteral("noon")};
    // A clock's time: no hour of 24 or more either (a duration may have them).
    const QStringList clockTimes = times + QStringList{QStringLiteral("24:00:00"), QStringLiteral("66:31:00")};
    const auto xml = [](const char *before, const char *after) {
        return [before, after](const QString &v) { return xmlFile(before + v.toLatin1() + after); };
    };
    const auto hwp = [](const char *key) {
        return [key](const QString &v) {
            return "<INSDATA><NAME>Site</><INSNAME>TK 123</><INSSERIAL>S9</><INSTYPE>3</><LOG><NAME>Press line</>"
                   "<MODE>0</><"
                + QByteArray(key) + ">" + v.toLatin1() + "</></LOG></INSDATA>";
        };
    };
    return {
        {"XML, calibration time", "ctm.xml", xml("<ctm>", "</ctm>"), "Pump room", "ctm", clockTimes, "09:30:00", "<ctm>09:30:00</ctm>"},
        {"XML, start time", "stm.xml", xml("<stm>", "</stm>"), "Pump room", "stm", clockTimes, "08:00:05", "<stm>08:00:05</stm>"},
        // Dates that form none are no date (below).
        {"XML, start date", "sdt.xml", xml("<sdt>", "</sdt>"), "Pump room", "sdt", {}, "01/03/2024", "<sdt>01&#47;03&#47;2024</sdt>"},
        {"XML, the time of the peak", "peaktm.xml", xml("<ca><peaktm>", "</peaktm></ca>"), "Pump room", "ca/peaktm",
         clockTimes, "10:21:30", "<peaktm>10:21:30</peaktm>"},
        {"XML, the date of the maximum", "lmaxdt.xml", xml("<ca><lmaxdt>", "</lmaxdt></ca>"), "Pump room",
         "ca/lmaxdt", {}, "02/03/2024", "<lmaxdt>02&#47;03&#47;2024</lmaxdt>"},
        {"XML, a peak interval", "peak.xml",
         xml("<peak-intvls><peak-intvl><peaktm>", "</peaktm><duration>0.5</duration></peak-intvl></peak-intvls>"),
         "Pump room", "peak-intvls", clockTimes, "10:21:30", "<peaktm>10:21:30</peaktm>"},
        {"XML, an exposure row's time", "dltime.xml",
         xml("<dl-intvls><dl-intvl><time>", "</time><leq>85</leq><duration>02:00:00</duration></dl-intvl></dl-intvls>"),
         "Pump room", "dl-intvls", clockTimes, "10:21:30", "<time>10:21:30</time>"},
        {"XML, an exposure row's date", "dl.xml",
         xml("<dl-intvls><dl-intvl><date>", "</date><leq>85</leq><duration>02:00:00</duration></dl-intvl></dl-intvls>"),
         "Pump room", "dl-intvls", {}, "01/03/2024", "<date>01&#47;03&#47;2024</date>"},
        {"XML, an exposure row's duration", "duration.xml",
         xml("<dl-intvls><dl-intvl><leq>85</leq><duration>", "</duration></dl-intvl></dl-intvls>"), "Pump room",
         "dl-intvls", times, "02:00:00", "<duration>02:00:00</duration>"},
        {"old project file, calibration time", "ctm.hwp", hwp("CALIBTIME"), "Press line", "CALIBTIME", clockTimes,
         "09:30:00", "<ctm>09:30:00</ctm>"},
        {"old project file, the time of the maximum", "lmaxtm.hwp", hwp("LMAXCUMTIMEA"), "Press line", "LMAXCUMTIMEA",
         clockTimes, "10:21:30", "<lmaxtm>10:21:30</lmaxtm>"},
        {"old project file, end date", "edt.hwp", hwp("ENDDATE"), "Press line", "ENDDATE", {}, "01/03/2024", "<edt>01&#47;03&#47;2024</edt>"},
        {"old comma-separated file, start time", "start.csv",
         [](const QString &v) { return commaFile(QStringLiteral("Start: ") + v + QStringLiteral("    01/03/2024")); },
         "Press shop", "line 17",
         {QStringLiteral("08:75"), QStringLiteral("-1:30"), QStringLiteral("24:00"), QStringLiteral("66:31")},
         "08:30", "<stm>08:30:00</stm>"},
        {"old comma-separated file, start date", "date.csv",
         [](const QString &v) { return commaFile(QStringLiteral("Start: 08:30    ") + v); }, "Press shop", "line 17",
         {}, "01/03/2024", "<sdt>01&#47;03&#47;2024</sdt>"},
        {"sound file, start time", "start.hw2",
         [](const QString &v) { return soundFile(QStringLiteral("01,03,2024,") + v + QStringLiteral(",01,03,2024,08,02,00,80,3")); },
         "Work log", "line 5",
         {QStringLiteral("08,99,05"), QStringLiteral("08,00,60"), QStringLiteral("-1,00,00"), QStringLiteral("24,00,00"),
          QStringLiteral("66,31,00"), QStringLiteral("08,x,05")},
         "08,00,05", "<stm>08:00:05</stm>"},
        {"sound file, end date", "end.hw2",
         [](const QString &v) { return soundFile(QStringLiteral("01,03,2024,08,00,05,") + v + QStringLiteral(",08,02,00,80,3")); },
         "Work log", "line 5", {}, "01,03,2024", "<edt>01&#47;03&#47;2024</edt>"},
        {"machine-log text, calibration date", "cdt.log",
         [](const QString &v) { return machineLog(v, QStringLiteral("09:30:00"), QStringLiteral("08:00:00")); },
         QString(), "line 4", {}, "15/02/2024", "<cdt>15&#47;02&#47;2024</cdt>"},
        {"machine-log text, calibration time", "ctm.log",
         [](const QString &v) { return machineLog(QStringLiteral("15/02/2024"), v, QStringLiteral("08:00:00")); },
         QString(), "line 5", clockTimes, "09:30:00", "<ctm>09:30:00</ctm>"},
        {"machine-log text, an interval's time", "interval.log",
         [](const QString &v) { return machineLog(QStringLiteral("15/02/2024"), QStringLiteral("09:30:00"), v); },
         QString(), "line 18", clockTimes, "08:00:00", "<time>08:00:00</time>"},
    };
}

} // namespace

// A time that is none ("99:99:99") was read as nothing, left out of the save
// and came back as midnight. Every reader refuses it, naming the log and the
// field; a time or date it can hold opens, and a save writes it back. (A date
// that forms none is no date: see below.)
TEST_F(FileValuesTest, ATimeThatIsNoneIsRefusedByEveryReader)
{
    int n = 0;
    for (const TimeField &t : timeFields()) {
        SCOPED_TRACE(t.what);
        for (const QString &value : t.none) {
            SCOPED_TRACE(value.toStdString());
            shell.messages.clear();
            const QString p = writeFile(QStringLiteral("%1-").arg(++n) + QLatin1String(t.fileName), t.file(value));
            const QString log = t.log.isEmpty() ? QFileInfo(p).completeBaseName() : t.log;
            bool ok = true;
            auto file = open(p, &ok);
            EXPECT_EQ(refusal(file, ok), QStringLiteral("13: Type mismatch (log \"%1\", field \"%2\")").arg(log, t.field));
        }
        const QString p = writeFile(QStringLiteral("good-%1-").arg(++n) + QLatin1String(t.fileName), t.file(t.good));
        auto file = openOk(p);
        if (file->InstrumentDatas.isEmpty())
            continue;
        loadIntervals(*file);
        // What was read is what a save writes.
        EXPECT_TRUE(file->BuildXmlText(true).contains(t.written)) << t.written.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Dates that form none

namespace {

QString dmy(const clsDate &d)
{
    return QStringLiteral("%1/%2/%3").arg(d.Day).arg(d.Month).arg(d.Year);
}

// One date field of a reader: the file with a date put in it, the date read,
// and the element a save writes it in.
struct ReaderDate {
    const char *what;
    const char *fileName;
    std::function<QByteArray(const QString &)> file;
    QString log;       // the log's name
    QString field;     // as a refusal names it
    std::function<clsDate(clsFile &)> date;
    const char *element;
};

clsLog &firstLog(clsFile &file)
{
    return logAt(*file.InstrumentDatas.item(1), 1);
}

} // namespace

// A data file's date that forms none (31/02/2024, or the zeros of a meter never
// calibrated) refused the whole file ("13: Type mismatch"), though the data
// file's dates are read as a date given to the program is read. Every date of
// a log, of its exposure rows and of its intervals is read so: three numbers
// that form no date are no date (0/0/0, shown blank, and not written by a
// save); a text that is not three numbers leaves the date as a new log has it;
// a number no part of a date can hold is still refused.
TEST_F(FileValuesTest, ADateOfADataFileThatFormsNoneIsNoDate)
{
    const auto xml = [](const char *before, const char *after) {
        return [before, after](const QString &v) { return xmlFile(before + v.toUtf8() + after); };
    };
    const auto ofLog = [](clsDate clsLog::*date) { return [date](clsFile &f) { return firstLog(f).*date; }; };
    const ReaderDate fields[] = {
        {"factory calibration", "fdt.xml", xml("<fdt>", "</fdt>"), "Pump room", "fdt", ofLog(&clsLog::FactoryCalibDate), "fdt"},
        {"calibration", "cdt.xml", xml("<cdt>", "</cdt>"), "Pump room", "cdt", ofLog(&clsLog::CalibDate), "cdt"},
        {"start", "sdt.xml", xml("<sdt>", "</sdt>"), "Pump room", "sdt", ofLog(&clsLog::StartDate), "sdt"},
        {"end", "edt.xml", xml("<edt>", "</edt>"), "Pump room", "edt", ofLog(&clsLog::EndDate), "edt"},
        {"the minimum", "lmindt.xml", xml("<ca><lmindt>", "</lmindt></ca>"), "Pump room", "ca/lmindt",
         ofLog(&clsLog::LminCumDateA), "lmindt"},
        {"the maximum", "lmaxdt.xml", xml("<ca><lmaxdt>", "</lmaxdt></ca>"), "Pump room", "ca/lmaxdt",
         ofLog(&clsLog::LmaxCumDateA), "lmaxdt"},
        {"the peak", "peakdt.xml", xml("<ca><peakdt>", "</peakdt></ca>"), "Pump room", "ca/peakdt",
         ofLog(&clsLog::PeakCumDateA), "peakdt"},
        {"an exposure row", "dl.xml",
         xml("<dl-intvls><dl-intvl><date>", "</date><leq>85</leq><duration>02:00:00</duration></dl-intvl></dl-intvls>"),
         "Pump room", "dl-intvls", [](clsFile &f) { return firstLog(f).DoseLogIntervals.item(1)->SampleDate; }, "date"},
        {"an interval", "intvl.xml",
         xml("<interval>60</interval><intvls><intvl><date>",
             "</date><time>08:00:00</time><ca><leq><f>70</f></leq></ca></intvl></intvls>"),
         "Pump room", "date",
         [](clsFile &f) {
             // A date value: that of no date is 0.
             const double value = firstLog(f).LogIntervals.Record(1).SampleDate;
             clsDate none;
             none.Day = none.Month = none.Year = 0;
             return value == 0 ? none : clsDate::FromDateValue(value);
         },
         "date"},
    };
    const struct {
        const char *value;
        const char *read;   // D/M/Y, or the refusal's start
    } values[] = {
        {"31/02/2024", "0/0/0"},
        {"00/00/0000", "0/0/0"},
        {"29/02/2023", "0/0/0"},
        {"01/13/2024", "0/0/0"},
        {"99/99/9999", "0/0/0"},
        {"01/03/1850", "0/0/0"},
        {"x", "1/1/1900"},
        {"2024-01-01", "1/1/1900"},
        {"01//2024", "1/1/1900"},
        {"01/03/2024/5", "1/1/1900"},
        {"", "1/1/1900"},
        {" \t", "1/1/1900"},
        {"29/02/2024", "29/2/2024"},
        {" 01/03/2024\t", "1/3/2024"},
        {"\xc2\xa0" "01/03/2024" "\xc2\xa0", "1/3/2024"},
        {"1 / 3 / 2024", "1/3/2024"},
        {"01/03/99999", "6: Number too large"},
    };
    int n = 0;
    for (const ReaderDate &f : fields) {
        for (const auto &v : values) {
            SCOPED_TRACE(testing::Message() << f.what << ": \"" << v.value << "\"");
            shell.messages.clear();
            const bool ofAnInterval = QLatin1String(f.fileName) == QLatin1String("intvl.xml");
            // An interval's date left as a new record holds it (01/01/1900,
            // which a save leaves out) is none, as it reads once saved.
            const QString expected = ofAnInterval && QLatin1String(v.read) == QLatin1String("1/1/1900")
                ? QStringLiteral("0/0/0")
                : QString::fromUtf8(v.read);
            const QString p = writeFile(QStringLiteral("%1-").arg(++n) + QLatin1String(f.fileName),
                                        f.file(QString::fromUtf8(v.value)));
            bool ok = false;
            auto file = open(p, &ok);
            if (!ok) {
                EXPECT_EQ(refusal(file, ok), expected + QStringLiteral(" (log \"%1\", field \"%2\")").arg(f.log, f.field));
                continue;
            }
            QStringList told;
            if (ofAnInterval) {
                clsLog &log = firstLog(*file);
                QSignalSpy loaded(&log, &clsLog::LogValuesChanged);
                log.CreateLoadThreads([&told](const AppError &e) { told.append(e.text()); });
                ASSERT_TRUE(loaded.wait(kWaitMs));
            }
            if (!told.isEmpty()) {
                EXPECT_TRUE(told.first().startsWith(
                    expected + QStringLiteral(" (log \"%1\", interval 1, field \"%2\")").arg(f.log, f.field)))
                    << told.first().toStdString();
                continue;
            }
            EXPECT_EQ(dmy(f.date(*file)), expected);
            // A save writes the date that is one, and no other.
            const QString saved = file->BuildXmlText(true);
            const QString element = QStringLiteral("<%1>").arg(QLatin1String(f.element));
            if (expected == QLatin1String("1/3/2024"))
                EXPECT_TRUE(saved.contains(element + QStringLiteral("01&#47;03&#47;2024<"))) << saved.toStdString();
            else if (expected == QLatin1String("29/2/2024"))
                EXPECT_TRUE(saved.contains(element + QStringLiteral("29&#47;02&#47;2024<"))) << saved.toStdString();
            else
                EXPECT_FALSE(saved.contains(element)) << saved.toStdString();
        }
    }
}

// The old comma files and the sound files hold a date as three whole numbers.
// One that forms no date (31/02/2024, a month of 13) refused the whole file
// ("13: Type mismatch (log ..., field "line 5")"), though zeros, which these
// meters write for a date never set, read as no date. Any three numbers that
// form no date are no date (0/0/0, shown blank, not written by a save); a
// number no date part can hold, or a text that is no number, is still refused
// naming its line, and a date that is one reads as written.
TEST_F(FileValuesTest, ADateOfACommaOrSoundFileThatFormsNoneIsNoDate)
{
    // A date's three numbers as each field writes them.
    using Written = std::function<QString(const QString &, const QString &, const QString &)>;
    const Written slashes = [](const QString &d, const QString &m, const QString &y) { return d + '/' + m + '/' + y; };
    const Written twoDigitYear = [](const QString &d, const QString &m, const QString &y) {
        return d + '/' + m + '/' + y.right(2);
    };
    const Written commas = [](const QString &d, const QString &m, const QString &y) { return d + ',' + m + ',' + y; };
    const auto ofLog = [](clsDate clsLog::*date, int position = 1) {
        return [date, position](clsFile &f) { return logAt(*f.InstrumentDatas.item(1), position).*date; };
    };
    const struct {
        ReaderDate field;
        Written written;
    } fields[] = {
        {{"comma file, start", "start.csv",
          [](const QString &v) { return commaFile(QStringLiteral("Start: 08:30    ") + v); }, "Press shop", "line 17",
          ofLog(&clsLog::StartDate), "sdt"},
         slashes},
        {{"comma file, end", "end.csv",
          [](const QString &v) {
              return commaFile(QStringLiteral("Start: 08:30    01/03/2024"), QStringLiteral("End:   08:35    ") + v);
          },
          "Press shop", "line 19", ofLog(&clsLog::EndDate), "edt"},
         slashes},
        {{"octave comma file, date", "octave.csv",
          [](const QString &v) {
              QStringList lines = {QStringLiteral("Instrument: TK123 octave analyser"), QStringLiteral("-"),
                                   QStringLiteral("Boiler room"), QStringLiteral("Time: 10:20:30"),
                                   QStringLiteral("Date: ") + v, QStringLiteral("Frequency weighting: C"),
                                   QStringLiteral("Time weighting: Slow")};
              for (const char *band : {"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"})
                  lines << QStringLiteral("%1Hz: 60").arg(QLatin1String(band));
              return linesOf(lines);
          },
          "Boiler room", "line 5", ofLog(&clsLog::StartDate), "sdt"},
         twoDigitYear},
        {{"hand-held meter's comma file, start", "fitter.csv",
          [](const QString &v) {
              return linesOf(DoseMeterCommaLines({QStringLiteral("08:30,08:31,12.5,85.3,120")}, QStringLiteral("85"), v));
          },
          QString(), "line 16", ofLog(&clsLog::StartDate), "sdt"},
         slashes},
        {{"sound file, start", "start.hw2",
          [](const QString &v) { return soundFile(v + QStringLiteral(",08,00,05,01,03,2024,08,02,00,80,3")); },
          "Work log", "line 5", ofLog(&clsLog::StartDate), "sdt"},
         commas},
        {{"sound file, end", "end.hw2",
          [](const QString &v) { return soundFile(QStringLiteral("01,03,2024,08,00,05,") + v + QStringLiteral(",08,02,00,80,3")); },
          "Work log", "line 5", ofLog(&clsLog::EndDate), "edt"},
         commas},
        {{"sound file, the maximum", "lmax.hw2",
          [](const QString &v) {
              return soundFile(QStringLiteral("01,03,2024,08,00,05,01,03,2024,08,02,00,80,3"),
                               v + QStringLiteral(",08,30,15,03,03,2024,09,45,16"));
          },
          "Work log", "line 10", ofLog(&clsLog::LmaxCumDateA), "lmaxdt"},
         commas},
        {{"sound file, the peak", "peak.hw2",
          [](const QString &v) {
              return soundFile(QStringLiteral("01,03,2024,08,00,05,01,03,2024,08,02,00,80,3"),
                               QStringLiteral("02,03,2024,08,30,15,") + v + QStringLiteral(",09,45,16"));
          },
          "Work log", "line 10", ofLog(&clsLog::PeakCumDateA), "peakdt"},
         commas},
        {{"sound file, the minimum", "lmin.hw2",
          [](const QString &v) {
              return soundFile(QStringLiteral("01,03,2024,08,00,05,01,03,2024,08,02,00,80,3"),
                               QStringLiteral("02,03,2024,08,30,15,") + v + QStringLiteral(",09,45,16"), true);
          },
          "Work log", "line 10", ofLog(&clsLog::LminCumDateA), "lmindt"},
         commas},
        {{"sound file, an octave log's start", "octave.hw2",
          [](const QString &v) {
              return soundFile(QStringLiteral("01,03,2024,08,00,05,01,03,2024,08,02,00,80,3"),
                               QStringLiteral("02,03,2024,08,30,15,03,03,2024,09,45,16"), false, v);
          },
          "Octave log", "line 16", ofLog(&clsLog::StartDate, 2), "sdt"},
         commas},
        {{"hand-held meter's sound file, start", "left ear.hw2",
          [](const QString &v) {
              return linesOf({QStringLiteral("1"), QStringLiteral("Dosimeter,TK154,54321,4,a,b,c,d,e,1"),
                              QStringLiteral("Left ear"), QStringLiteral("1"),
                              QStringLiteral("x,08,00,00,") + v
                                  + QStringLiteral(",a,b,c,85,45.0,45.0,98.9,93.8,135.0,109.2,93.8,14.4,0,10"),
                              QStringLiteral("3,Left ear,1,0,Y,N"), QStringLiteral("20.0,94.8")});
          },
          "Left ear", "line 5", ofLog(&clsLog::StartDate), "sdt"},
         commas},
    };
    const struct {
        const char *day, *month, *year;
        const char *read;   // D/M/Y ("Y": the year as the field holds it), or the refusal
    } values[] = {
        {"31", "02", "2024", "0/0/0"},
        {"30", "02", "2024", "0/0/0"},
        {"29", "02", "2023", "0/0/0"},
        {"01", "13", "2024", "0/0/0"},
        {"00", "03", "2024", "0/0/0"},
        {"00", "00", "0000", "0/0/0"},
        {"99", "99", "9999", "0/0/0"},
        {"29", "02", "2024", "29/2/Y"},
        {"01", "03", "2024", "1/3/Y"},
        {"xx", "03", "2024", "13: Type mismatch"},
    };
    int n = 0;
    for (const auto &[f, written] : fields) {
        for (const auto &v : values) {
            const QString text = written(QLatin1String(v.day), QLatin1String(v.month), QLatin1String(v.year));
            SCOPED_TRACE(testing::Message() << f.what << ": \"" << text.toStdString() << "\"");
            shell.messages.clear();
            const QString p = writeFile(QStringLiteral("%1-").arg(++n) + QLatin1String(f.fileName), f.file(text));
            bool ok = false;
            auto file = open(p, &ok);
            const clsDate asWritten = [&text] {
                clsDate d;
                d.setDate(QString(text).replace(QLatin1Char(','), QLatin1Char('/')));
                return d;
            }();
            const QString expected = QString::fromUtf8(v.read).replace(QLatin1Char('Y'), QString::number(asWritten.Year));
            if (!ok) {
                // A comma file's header item before the log's name names its line alone.
                EXPECT_EQ(refusal(file, ok),
                          expected
                              + (f.log.isEmpty() ? QStringLiteral(" (%1)").arg(f.field)
                                                 : QStringLiteral(" (log \"%1\", field \"%2\")").arg(f.log, f.field)));
                continue;
            }
            EXPECT_EQ(dmy(f.date(*file)), expected);
            loadIntervals(*file);
            // The log's element as a save writes it.
            const QString all = file->BuildXmlText(true);
            const QString name = f.log.isEmpty() ? logAt(*file->InstrumentDatas.item(1), 1).Name : f.log;
            const qsizetype from = all.indexOf(QStringLiteral("<log name=\"%1\">").arg(name));
            ASSERT_GE(from, 0) << all.toStdString();
            const QString saved = all.mid(from, all.indexOf(QStringLiteral("</log>"), from) - from);
            const QString element = QStringLiteral("<%1>").arg(QLatin1String(f.element));
            if (asWritten.IsDate())
                EXPECT_TRUE(saved.contains(element + asWritten.FileText().replace(QLatin1Char('/'), QStringLiteral("&#47;"))))
                    << saved.toStdString();
            else
                EXPECT_FALSE(saved.contains(element)) << saved.toStdString();
        }
    }
}

// ---------------------------------------------------------------------------
// Blocks given twice

namespace {

// Intervals from `first` on, one a minute from 08:00 (`first` counting from 1).
QByteArray intervals(int first, int count, const QByteArray &at = QByteArray(), int atInterval = 0)
{
    QByteArray out = "<intvls>";
    for (int i = first; i < first + count; ++i) {
        const int minutes = 8 * 60 + i - 1;
        out += "<intvl><date>01&#47;03&#47;2024</date><time>" + QByteArray::number(minutes / 60).rightJustified(2, '0')
            + ":" + QByteArray::number(minutes % 60).rightJustified(2, '0') + ":00</time><ca>"
            + (i == atInterval ? at : "<leq><f>" + QByteArray::number(70 + i % 10) + "</f></leq>") + "</ca></intvl>";
    }
    return out + "</intvls>";
}

} // namespace

// A log with its intervals in two blocks opened with those of the first only, and
// a save dropped the second. Every block of a list is read, in order, and a save
// writes them as one; the same for peaks, exposure rows, ranges left out and the
// logs of a data set.
TEST_F(FileValuesTest, EveryBlockOfAListIsRead)
{
    const QByteArray peaks = "<peak-intvls><peak-intvl><peaktm>09:00:00</peaktm><duration>1</duration></peak-intvl>"
                             "</peak-intvls>";
    const QByteArray rows = "<dl-intvls><dl-intvl><leq>85</leq><duration>01:00:00</duration></dl-intvl></dl-intvls>";
    const QByteArray cuts = "<cutintvls incl=\"false\"><cutintvl>3~4</cutintvl></cutintvls>";
    const QByteArray moreCuts = "<cutintvls incl=\"false\"><cutintvl>70~80</cutintvl></cutintvls>";
    const QByteArray inside = "<interval>60</interval>" + intervals(1, 60) + intervals(61, 60) + peaks + peaks + rows
        + rows + cuts + moreCuts;
    QByteArray bytes = xmlFile(inside);
    // A second block of logs in the data set.
    bytes.replace("</logs></instrument-data>",
                  "</logs><logs><log name=\"Boiler room\"><md>0</md></log></logs></instrument-data>");
    auto file = openOk(writeFile(QStringLiteral("blocks.xml"), bytes));
    ASSERT_EQ(file->InstrumentDatas.count(), 1);
    loadIntervals(*file);
    clsInsData &set = *file->InstrumentDatas.item(1);
    ASSERT_EQ(set.LogCount(), 2);
    clsLog &log = logAt(set, 1);
    EXPECT_EQ(logAt(set, 2).Name, QStringLiteral("Boiler room"));
    ASSERT_EQ(log.LogIntervals.Count(), 120);
    EXPECT_FALSE(log.IntervalsIncomplete);
    EXPECT_EQ(log.LogIntervals.Record(61).SampleTime, 9 * 3600);
    EXPECT_EQ(log.Peaks.count(), 2);
    EXPECT_EQ(log.DoseLogIntervals.count(), 2);
    EXPECT_EQ(log.LogIntervals.CutIntervals, QStringList({QStringLiteral("3~4"), QStringLiteral("70~80")}));

    file->FileName = path(QStringLiteral("saved.xml"));
    file->FileSave();
    const QString saved = QString::fromUtf8(readFile(file->FileName));
    EXPECT_EQ(saved.count(QStringLiteral("<intvl>")), 120);
    EXPECT_EQ(saved.count(QStringLiteral("<intvls>")), 1);
    EXPECT_EQ(saved.count(QStringLiteral("<peak-intvl>")), 2);
    EXPECT_EQ(saved.count(QStringLiteral("<dl-intvl>")), 2);
    EXPECT_EQ(saved.count(QStringLiteral("<cutintvl>")), 2);
    EXPECT_TRUE(saved.contains(QStringLiteral("<log name=\"Boiler room\">")));
}

// What a log, a data set or a record holds once, given twice, cannot be read
// whole: the file is refused, naming the log (or data set) and the element.
TEST_F(FileValuesTest, WhatIsHeldOnceGivenTwiceIsRefused)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        QString where;
    };
    const QByteArray ca = "<ca><leq><f>85</f></leq></ca>";
    QByteArray twoDetails = xmlFile("");
    twoDetails.replace("<logs>", "<instrument-detail name=\"Other\"/><logs>");
    const Case cases[] = {
        {"channel A twice", xmlFile(ca + ca), "(log \"Pump room\", field \"ca\")"},
        {"channel B twice", xmlFile("<cb><leq>80</leq></cb><cb><leq>81</leq></cb>"), "(log \"Pump room\", field \"cb\")"},
        {"display choices twice", xmlFile("<disp/><disp/>"), "(log \"Pump room\", field \"disp\")"},
        {"a field twice", xmlFile("<cri>85</cri><cri>90</cri>"), "(log \"Pump room\", field \"cri\")"},
        {"a level twice", xmlFile("<ca><peak>120</peak><peak>121</peak></ca>"), "(log \"Pump room\", field \"ca/peak\")"},
        {"a band twice", xmlFile("<ca><leq><f>85</f><f>86</f></leq></ca>"), "(log \"Pump room\", field \"ca/leq/f\")"},
        {"a peak's time twice",
         xmlFile("<peak-intvls><peak-intvl><peaktm>09:00:00</peaktm><peaktm>09:01:00</peaktm></peak-intvl></peak-intvls>"),
         "(log \"Pump room\", field \"peak-intvls\")"},
        {"ranges kept and left out",
         xmlFile("<cutintvls incl=\"true\"><cutintvl>1~2</cutintvl></cutintvls>"
                 "<cutintvls incl=\"false\"><cutintvl>5~6</cutintvl></cutintvls>"),
         "(log \"Pump room\", field \"cutintvls\")"},
        {"the instrument twice", twoDetails, "(data set \"Plant room\", field \"instrument-detail\")"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        bool ok = true;
        auto file = open(writeFile(QStringLiteral("twice-%1.xml").arg(++n), c.bytes), &ok);
        EXPECT_EQ(refusal(file, ok), QStringLiteral("The element is given more than once ") + c.where);
    }
}

// ---------------------------------------------------------------------------
// Intervals that cannot be loaded

// An interval level of NaN, infinity or 1e400 was loaded as zeros without a word:
// the range it stood in read as intervals of 0 dB at 00:00:00. The interval is
// not loaded: it reads as not loaded (shown as missing), the other intervals of
// its range and the other ranges load, and the log's caller is told once,
// naming the log, the interval and the field, and which intervals show as
// missing; the file cannot be saved, and the log's values are not worked out
// again from what is missing.
TEST_F(FileValuesTest, AnIntervalThatCannotBeReadIsMissingAloneAndIsTold)
{
    struct Case {
        const char *what;
        QByteArray at;   // channel A of interval 150
        QString error;
        QByteArray time = "10:29:00";   // the time of interval 150
    };
    const Case cases[] = {
        {"a band level of NaN", "<leq><f>nan</f></leq>",
         "6: Not a number (log \"Pump room\", interval 150, field \"ca/leq/f\")"},
        {"a level of infinity", "<leq><f>70</f></leq><peak>inf</peak>",
         "6: Infinite number (log \"Pump room\", interval 150, field \"ca/peak\")"},
        {"a level beyond a double", "<leq><f>70</f></leq><dose>1e400</dose>",
         "6: Number too large (log \"Pump room\", interval 150, field \"ca/dose\")"},
        {"a level beyond a Single", "<leq><f>70</f></leq><lmax><f>4e38</f></lmax>",
         "6: Number too large (log \"Pump room\", interval 150, field \"ca/lmax/f\")"},
        {"a time that is none", "<leq><f>70</f></leq><lmaxtm>99:99:99</lmaxtm>",
         "13: Type mismatch (log \"Pump room\", interval 150, field \"ca/lmaxtm\")"},
        // A clock's time of hour 24 was kept as a duration.
        {"a time of the maximum at hour 24", "<leq><f>70</f></leq><lmaxtm>24:16:00</lmaxtm>",
         "13: Type mismatch (log \"Pump room\", interval 150, field \"ca/lmaxtm\")"},
        {"an interval's time at hour 24", "<leq><f>70</f></leq>",
         "13: Type mismatch (log \"Pump room\", interval 150, field \"time\")", "24:16:00"},
        {"a band given twice", "<leq><f>70</f><f>71</f></leq>",
         "The element is given more than once (log \"Pump room\", interval 150, field \"ca/leq/f\")"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // 250 intervals load as the ranges 1-100, 101-200 and 201-250.
        const QByteArray bytes = xmlFile("<interval>60</interval><ca><leq><f>85</f></leq></ca>" + intervals(1, 250, c.at, 150))
                                     .replace("<time>10:29:00</time>", "<time>" + c.time + "</time>");
        // Opened as the shell opens it, but kept out of the fixtures' round trip:
        // the file cannot be saved.
        auto file = std::make_shared<clsFile>();
        file->FileName = writeFile(QStringLiteral("interval-%1.xml").arg(++n), bytes);
        ASSERT_TRUE(file->FileOpen());
        ASSERT_EQ(file->InstrumentDatas.count(), 1);
        clsLog &log = logAt(*file->InstrumentDatas.item(1), 1);
        const float leq = log.LeqCumA(0).Value();
        QStringList told;
        QSignalSpy loaded(&log, &clsLog::LogValuesChanged);
        log.CreateLoadThreads([&told](const AppError &e) { told.append(e.text()); });
        ASSERT_TRUE(loaded.wait(kWaitMs));
        ASSERT_FALSE(log.IsLoadingIntervals());
        EXPECT_EQ(told, QStringList(c.error + QStringLiteral("\r\n\r\nThese intervals of the log could not be loaded and "
                                                             "show as missing: 150. The file cannot be saved "
                                                             "while they are missing.")));
        EXPECT_TRUE(log.IntervalsIncomplete);
        ASSERT_EQ(log.LogIntervals.Count(), 250);
        for (const qint32 i : {1, 100, 101, 149, 151, 200, 201, 250}) {
            EXPECT_FALSE(log.LogIntervals.Record(i).NotLoaded) << i;
            EXPECT_EQ(log.LogIntervals.Record(i).SampleTime, 8 * 3600 + (i - 1) * 60) << i;
        }
        EXPECT_TRUE(log.LogIntervals.Record(150).NotLoaded);

        // No save: it would write the missing intervals as zeros.
        file->FileName = path(QStringLiteral("interval-saved-%1.xml").arg(n));
        EXPECT_THROW(file->FileSave(), AppError);
        EXPECT_FALSE(QFileInfo::exists(file->FileName));
        // A recalculation would work the log's values out without the missing
        // intervals: it is not made, and the status bar says why.
        shell.panels.clear();
        log.RecalcValues(4);
        EXPECT_FALSE(log.IsRecalculating());
        EXPECT_TRUE(log.LogIntervals.Record(150).NotLoaded);
        EXPECT_EQ(log.LeqCumA(0).Value(), leq);
        EXPECT_EQ(shell.panels.value(QStringLiteral("Error")),
                  QStringLiteral("The values of the log \"Pump room\" are not recalculated: some of its intervals "
                                 "could not be loaded."));
        // A zoomed copy of intervals that did load is whole; one across the missing
        // ones is not, and keeps them missing.
        clsLog loadedPart;
        loadedPart.Copy(log, 1, 149);
        EXPECT_FALSE(loadedPart.IntervalsIncomplete);
        clsLog across;
        across.Copy(log, 140, 160);
        EXPECT_TRUE(across.IntervalsIncomplete);
        EXPECT_TRUE(across.LogIntervals.Record(11).NotLoaded);
        EXPECT_FALSE(across.LogIntervals.Record(10).NotLoaded);
        EXPECT_FALSE(across.LogIntervals.Record(12).NotLoaded);
    }
}

// ---------------------------------------------------------------------------
// Names of characters a data file cannot carry

// A log named by a million control characters was saved as name="", and the copy
// saved from that had no name at all. What a data file can carry of a name is
// kept; a file saved again from the one saved is the same.
TEST_F(FileValuesTest, ANameOfCharactersAFileCannotCarrySavesTheSameTwice)
{
    QByteArray controls;
    for (int i = 0; i < 1000000; ++i)
        controls += "&#x1;";
    struct Case {
        const char *what;
        QByteArray name;
        QString saved;   // the attribute the save writes, or empty for none
    };
    const Case cases[] = {
        {"control characters only", controls, QString()},
        {"control characters in a name", "Pump&#x1;&#x2; room", QStringLiteral(" name=\"Pump room\"")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto file = openOk(writeFile(QStringLiteral("names-%1.xml").arg(++n), xmlFile("<note>&#x1;</note>", c.name)));
        ASSERT_EQ(file->InstrumentDatas.count(), 1);
        file->FileName = path(QStringLiteral("names-%1-saved.xml").arg(n));
        file->FileSave();
        const QByteArray first = readFile(file->FileName);
        EXPECT_TRUE(first.contains("<log" + c.saved.toUtf8() + ">")) << first.left(300).toStdString();
        EXPECT_FALSE(first.contains("<note>"));
        auto again = openOk(file->FileName);
        again->FileName = path(QStringLiteral("names-%1-again.xml").arg(n));
        again->FileSave();
        EXPECT_TRUE(sameBytes(readFile(again->FileName), first));
    }
}
