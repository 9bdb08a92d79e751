// Old project files: data-set blocks in the old tag format, read (never written).

#include "AcquisitionTesting.h"

#include <QStringList>

#include <functional>
#include <span>

using namespace acqtest;

namespace {

QByteArray log(const char *name, int mode = 0, const char *extra = "")
{
    return QByteArray("<LOG><NAME>") + name + "</><MODE>" + QByteArray::number(mode) + "</>" + extra + "</LOG>";
}

QByteArray dataSet(const char *name, const QByteArray &logs, const char *type = "3")
{
    return QByteArray("<INSDATA><NAME>") + name + "</><INSNAME> TK 123 </><INSSERIAL>S9</><INSTYPE>" + type
        + "</>" + logs + "</INSDATA>";
}

class ProjectFileTest : public AcquisitionTest {
protected:
    void SetUp() override
    {
        AcquisitionTest::SetUp();
        Options().RecalcOnOpen = false;
    }

    // Names of the data sets read, "name:log,log" each.
    QStringList read(const QByteArray &bytes, bool *ok = nullptr)
    {
        const QString p = writeFile(QStringLiteral("p%1.hwp").arg(++mCount), bytes);
        bool opened = false;
        auto f = open(p, &opened);
        if (ok)
            *ok = opened;
        QStringList out;
        for (const auto &entry : f->InstrumentDatas) {
            QStringList logs;
            entry.item->forEachLog([&logs](const clsLog &l) { logs << l.Name; });
            out << entry.item->NameX + QLatin1Char(':') + logs.join(QLatin1Char(','));
        }
        mLast = f;
        return out;
    }

    std::shared_ptr<clsFile> mLast;

    // A file cut somewhere, and the reason its refusal gives.
    struct CutCase {
        const char *what;
        QByteArray bytes;
        const char *refusal;
    };

    // The whole file opens with its data sets; each cut of it opens nothing
    // and is refused once, for the reason given.
    void expectCutShort(const QByteArray &whole, qsizetype dataSets, std::span<const CutCase> cases)
    {
        bool ok = false;
        ASSERT_EQ(read(whole, &ok).size(), dataSets);
        ASSERT_TRUE(ok);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            shell.messages.clear();
            EXPECT_TRUE(read(c.bytes, &ok).isEmpty());
            EXPECT_FALSE(ok);
            ASSERT_EQ(shell.messages.size(), 1);
            EXPECT_EQ(openFailureReason(shell.messages.at(0).prompt), QString::fromLatin1(c.refusal));
        }
    }

private:
    int mCount = 0;
};

TEST_F(ProjectFileTest, DataSetsAndTheirIdentity)
{
    bool ok = false;
    const QStringList sets =
        read("header text\r\n" + dataSet("Site A", log("a1") + log("a2", 1) + log("a3", 2)) + "\r\n"
                 + dataSet("Site B", log("b1"), "2.0") + "\r\ntrailing text\r\n",
             &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(sets, (QStringList{QStringLiteral("Site A:a1,a2,a3"), QStringLiteral("Site B:b1")}));
    clsInsData &a = *mLast->InstrumentDatas.item(1);
    EXPECT_EQ(a.InsName(), QStringLiteral("TK 123"));
    EXPECT_EQ(a.InsSerial, QStringLiteral("S9"));
    EXPECT_EQ(a.InsType, 3);
    EXPECT_EQ(a.FirmwareVersion, 0.0f);
    EXPECT_EQ(a.Locations.count(), 1);
    EXPECT_EQ(a.Octaves.count(), 1);
    EXPECT_EQ(a.ThirdOctaves.count(), 1);
    EXPECT_EQ(a.Octaves.item(1)->InsName, QStringLiteral("TK 123"));
    EXPECT_EQ(mLast->InstrumentDatas.item(2)->InsType, 2) << "a whole number written with a point";
    EXPECT_FALSE(mLast->IsOldStyle());
    EXPECT_FALSE(mLast->IsChanged());
}

struct BlockCase {
    const char *what;
    QByteArray bytes;
    bool opens;
    QStringList expected;
};

TEST_F(ProjectFileTest, WhichBlocksAreRead)
{
    const BlockCase cases[] = {
        // Text of another kind under this extension is no project file: opened
        // empty, a save would have replaced it.
        {"text without an INSDATA block is refused", "just some text\r\n", false, {}},
        {"a file of blanks alone opens empty", "\r\n \t\r\n", true, {}},
        {"the file's last byte is the end tag's '>'", dataSet("A", log("a1")) + dataSet("B", log("b1")), true,
         {QStringLiteral("A:a1"), QStringLiteral("B:b1")}},
        {"an end-of-file character is dropped", dataSet("A", log("a1")) + "\x1a", true, {QStringLiteral("A:a1")}},
        // An empty block stopped the reading: the data sets after it were lost.
        {"an empty block holds nothing, the blocks after it are read",
         dataSet("A", log("a1")) + "<INSDATA></INSDATA>" + dataSet("B", log("b1")), true,
         {QStringLiteral("A:a1"), QStringLiteral("B:b1")}},
        {"an empty log holds nothing, the logs after it are read",
         dataSet("A", log("a1") + "<LOG></LOG>" + log("a2")), true, {QStringLiteral("A:a1,a2")}},
        // A block begun and not ended is a file cut short (see below).
        {"a block without its end tag is refused", dataSet("A", log("a1")) + "<INSDATA><NAME>B</>" + log("b1"),
         false, {}},
        {"a block without logs is dropped", dataSet("A", "") + dataSet("B", log("b1")), true,
         {QStringLiteral("B:b1")}},
        {"a log without its end tag is refused", dataSet("A", log("a1") + "<LOG><NAME>a2</><MODE>0</>"), false, {}},
        {"a short end tag does not end a block", "<INSDATA><NAME>A</>" + log("a1") + "</>" + log("a2") + "</INSDATA>",
         true, {QStringLiteral("A:a1,a2")}},
    };
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        bool ok = false;
        EXPECT_EQ(read(c.bytes, &ok), c.expected);
        EXPECT_EQ(ok, c.opens);
        EXPECT_EQ(shell.messages.size(), c.opens ? 0 : 1);
    }
}

// A file cut inside its last data set opened without that data set, and said
// nothing ("1 of 2 data sets"). A data set begun and not ended is where a file
// cut short ends: it is refused, naming the data set when its name came whole,
// and the line the file ends on, as the other readers refuse a cut file.
TEST_F(ProjectFileTest, AFileCutInsideItsLastDataSetIsRefused)
{
    const QByteArray whole = dataSet("Site A", log("a1")) + "\r\n"
        + dataSet("Site B", log("b1", 0, "<LOGSAMPLE><SAMPLEDATE>01/03/2024</><LEQA>85.5</></LOGSAMPLE>")) + "\r\n";
    const auto cutBefore = [&whole](const QByteArray &text, qsizetype more = 0) {
        return whole.left(whole.lastIndexOf(text) + more);
    };
    // The first data set's log on a line of its own.
    const auto spread = [](QByteArray bytes) {
        bytes.insert(bytes.indexOf("<LOG>"), "\r\n");
        return bytes.insert(bytes.indexOf("</INSDATA>"), "\r\n");
    };
    const CutCase cases[] = {
        {"cut in the data set's name", cutBefore("Site B", 3), "62: Input past end of file (line 2)"},
        {"cut in an interval's level", cutBefore("85.5", 3),
         "62: Input past end of file (data set \"Site B\", field \"line 2\")"},
        {"cut before its closing tag", cutBefore("</INSDATA>") + "\r\n",
         "62: Input past end of file (data set \"Site B\", field \"line 2\")"},
        // Cut inside the start tag of its last data set, the file opened with
        // the first alone, without a word.
        {"cut inside its start tag", cutBefore("<INSDATA><NAME>Site B", 6), "62: Input past end of file (line 2)"},
        {"cut after the start tag's first character", cutBefore("<INSDATA><NAME>Site B", 1) + "\r\n",
         "62: Input past end of file (line 2)"},
        // Line ends inside the data sets read whole count too.
        {"cut in an interval's level after a data set of three lines", spread(cutBefore("85.5", 3)),
         "62: Input past end of file (data set \"Site B\", field \"line 4\")"},
        {"cut inside its start tag after a data set of three lines", spread(cutBefore("<INSDATA><NAME>Site B", 6)),
         "62: Input past end of file (line 4)"},
    };
    expectCutShort(whole, 2, cases);
}

// A file of one data set cut inside it was refused as of no format this
// program reads ("File not compatible"), where the same cut in a second data
// set says the file is cut short. Either says so.
TEST_F(ProjectFileTest, AFileCutInsideItsOnlyDataSetIsCutShort)
{
    const QByteArray whole =
        dataSet("Site B", log("b1", 0, "<LOGSAMPLE><SAMPLEDATE>01/03/2024</><LEQA>85.5</></LOGSAMPLE>")) + "\r\n";
    const auto cutBefore = [&whole](const QByteArray &text, qsizetype more = 0) {
        return whole.left(whole.lastIndexOf(text) + more);
    };
    const CutCase cases[] = {
        {"cut in the data set's name", cutBefore("Site B", 3), "62: Input past end of file (line 1)"},
        {"cut in an interval's level", cutBefore("85.5", 3),
         "62: Input past end of file (data set \"Site B\", field \"line 1\")"},
        {"cut before its closing tag", cutBefore("</INSDATA>") + "\r\n",
         "62: Input past end of file (data set \"Site B\", field \"line 1\")"},
        {"cut inside its closing tag", cutBefore("</INSDATA>", 5),
         "62: Input past end of file (data set \"Site B\", field \"line 1\")"},
        {"cut right after its start tag", cutBefore("<NAME>Site B"), "62: Input past end of file (line 1)"},
        {"cut inside its start tag", cutBefore("<INSDATA><NAME>Site B", 6), "62: Input past end of file (line 1)"},
        {"cut after the start tag's first character", cutBefore("<INSDATA><NAME>Site B", 1) + "\r\n",
         "62: Input past end of file (line 1)"},
        {"cut inside its start tag after text and blank lines", "header text\r\n\r\n" + cutBefore("<INSDATA><NAME>Site B", 6),
         "62: Input past end of file (line 3)"},
        {"cut inside its start tag after a byte order mark", "\xEF\xBB\xBF" + cutBefore("<INSDATA><NAME>Site B", 4),
         "62: Input past end of file (line 1)"},
        {"cut after LF lines", QByteArray(cutBefore("85.5", 3)).replace("<LOG>", "\n<LOG>\n"),
         "62: Input past end of file (data set \"Site B\", field \"line 3\")"},
    };
    expectCutShort(whole, 1, cases);
}

// Cut at any byte, a file of one or two data sets opens only where a data set
// has ended; anywhere else it is cut short.
TEST_F(ProjectFileTest, AFileCutAtAnyByteIsCutShortOrEndsAfterADataSet)
{
    const QByteArray one = dataSet("Site A", log("a1", 0, "<LOGSAMPLE><SAMPLEDATE>01/03/2024</><LEQA>85.5</></LOGSAMPLE>"));
    for (const QByteArray &whole : {one + "\r\n", one + "\r\n" + dataSet("Site B", log("b1")) + "\n"}) {
        for (qsizetype length = 1; length < whole.size(); ++length) {
            const QByteArray cut = whole.left(length);
            SCOPED_TRACE(testing::Message() << "cut after " << cut.right(24).constData());
            shell.messages.clear();
            bool ok = false;
            read(cut, &ok);
            if (cut.trimmed().endsWith("</INSDATA>")) {
                EXPECT_TRUE(ok);
            } else {
                EXPECT_FALSE(ok);
                ASSERT_EQ(shell.messages.size(), 1);
                EXPECT_TRUE(openFailureReason(shell.messages.at(0).prompt).startsWith(QStringLiteral("62: Input past end of file")))
                    << shell.messages.at(0).prompt.toStdString();
            }
        }
    }
}

// A date of zeros, which a meter never calibrated keeps, or one no calendar has
// (31/02/2024) refused the whole file. Every date key of a log, of its
// calculator rows and of its intervals is read as a date given to the program
// is read: three numbers that form no date are no date (0/0/0, shown as none);
// a text that is not three numbers leaves the date as a new log has it; a
// number no date part can hold is still refused.
TEST_F(ProjectFileTest, ADateOfZerosOrOfNoCalendarIsNoDate)
{
    const struct {
        const char *value;
        const char *read;   // D/M/Y, or the refusal's start
        const char *asDateValue = nullptr;   // an interval's, where its date value tells the date otherwise
    } values[] = {
        {"00/00/0000", "0/0/0"},   {"31/02/2024", "0/0/0"},     {"29/02/2023", "0/0/0"},
        {"x", "1/1/1900"},         {"2024-01-01", "1/1/1900"},  {"", "1/1/1900"},
        {"\xa0" "01/03/2024\t", "1/3/2024"}, {"\r\n1/3/24\r\n", "1/3/24", "1/3/2024"}, {"29/02/2024", "29/2/2024"},
        {"01/03/99999", "6: Number too large"},
    };
    const auto dmy = [](const clsDate &d) { return QStringLiteral("%1/%2/%3").arg(d.Day).arg(d.Month).arg(d.Year); };
    const struct {
        const char *key;
        std::function<QString(clsLog &)> date;
    } keys[] = {
        {"FACTORYDATE", [&dmy](clsLog &l) { return dmy(l.FactoryCalibDate); }},
        {"CALIBDATE", [&dmy](clsLog &l) { return dmy(l.CalibDate); }},
        {"STARTDATE", [&dmy](clsLog &l) { return dmy(l.StartDate); }},
        {"ENDDATE", [&dmy](clsLog &l) { return dmy(l.EndDate); }},
        {"LMINCUMDATEA", [&dmy](clsLog &l) { return dmy(l.LminCumDateA); }},
        {"LMAXCUMDATEA", [&dmy](clsLog &l) { return dmy(l.LmaxCumDateA); }},
        {"PEAKCUMDATEA", [&dmy](clsLog &l) { return dmy(l.PeakCumDateA); }},
        {"DOSESAMPLEDATE", [&dmy](clsLog &l) { return dmy(l.DoseLogIntervals.item(1)->SampleDate); }},
        {"SAMPLEDATE", [&dmy](clsLog &l) {
             const double value = l.LogIntervals.Record(1).SampleDate;
             return value == 0 ? QStringLiteral("0/0/0") : dmy(clsDate::FromDateValue(value));
         }},
    };
    for (const auto &k : keys) {
        for (const auto &v : values) {
            SCOPED_TRACE(testing::Message() << k.key << " = \"" << v.value << "\"");
            shell.messages.clear();
            const QByteArray element = QByteArray("<") + k.key + ">" + v.value + "</>";
            const QByteArray row = "<DOSELOGSAMPLE><DOSELEQ>85</>" + (QByteArray(k.key) == "DOSESAMPLEDATE" ? element : "")
                + "</DOSELOGSAMPLE>";
            const QByteArray interval = "<LOGSAMPLE>" + (QByteArray(k.key) == "SAMPLEDATE" ? element : "")
                + "<SAMPLETIME>08:00:00</><LEQA>85</></LOGSAMPLE>";
            const bool ofTheLog = !QByteArray(k.key).contains("SAMPLEDATE");
            bool ok = false;
            read(dataSet("A", log("l", 0, "<INTERVAL>60</>" + (ofTheLog ? element : QByteArray()) + row + interval)) + "\r\n",
                 &ok);
            const bool ofAnInterval = QByteArray(k.key) == "SAMPLEDATE";
            const QString expected = QString::fromLatin1(ofAnInterval && v.asDateValue ? v.asDateValue : v.read);
            if (!ok) {
                // A calculator row's value is named by its block.
                const QLatin1String field(QByteArray(k.key) == "DOSESAMPLEDATE" ? "DOSELOGSAMPLE" : k.key);
                ASSERT_EQ(shell.messages.size(), 1);
                EXPECT_EQ(openFailureReason(shell.messages.at(0).prompt),
                          expected + QStringLiteral(" (log \"l\", field \"%1\")").arg(field));
                continue;
            }
            clsLog &l = *mLast->InstrumentDatas.item(1)->Locations.item(1);
            QStringList told;
            if (ofAnInterval) {
                InstallIntervalWorker();
                QSignalSpy loaded(&l, &clsLog::LogValuesChanged);
                l.CreateLoadThreads([&told](const AppError &e) { told.append(e.text()); });
                ASSERT_TRUE(loaded.wait(kWaitMs));
            }
            if (!told.isEmpty()) {
                EXPECT_TRUE(told.first().startsWith(expected + QStringLiteral(" (log \"l\", interval 1, field \"SAMPLEDATE\")")))
                    << told.first().toStdString();
                continue;
            }
            EXPECT_EQ(k.date(l), expected);
        }
    }
}

TEST_F(ProjectFileTest, DataSetWithoutNameDoesNotTakeItsFirstLogsName)
{
    bool ok = false;
    const QStringList sets = read("<INSDATA><INSNAME>TK 123</>" + log("first log") + log("second log")
                                      + "</INSDATA>\r\n",
                                  &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(sets, QStringList{QStringLiteral(":first log,second log")});
}

// A number field is its whole element text, read once for its check and its
// value, as an earlier writer may have put it: on a line of its own, with blanks
// around it, a sign or an exponent, and a decimal comma written by a Windows
// program in a comma locale, which is the decimal it is. A number with more after
// its digits was read as its first digits without a word ("6O.0" as 6 dB, "7,5"
// as 7 hours, "1.#INF" as 1), and a line break before the number refused the
// file whole: a number is read, or the file is refused naming the field. The
// project file's numbers against the damages: a letter after the digits,
// "1.#INF", a fraction in a whole number, a no-break space or a blank more
// around the value (a cut file: above).
TEST_F(ProjectFileTest, ANumberFieldIsItsWholeText)
{
    const struct {
        const char *what;
        const char *field;   // the log's LEQCUMA, SHIFTLENGTH or CRITERION, or the data set's INSTYPE
        const char *text;
        double read;         // the value the field holds once read
        const char *refusal; // nullptr: the file opens
    } cases[] = {
        {"CR LF around the number", "LEQCUMA", "\r\n85.3\r\n", 85.3, nullptr},
        {"LF around the number", "LEQCUMA", "\n85.3\n", 85.3, nullptr},
        {"a line end before the number only", "CRITERION", "\r\n87", 87, nullptr},
        {"blanks and tabs around the number", "LEQCUMA", " \t85.3 ", 85.3, nullptr},
        {"a sign and an exponent", "LEQCUMA", "+8.53E+01", 85.3, nullptr},
        {"a no-break space after the number", "LEQCUMA", "85.3\xA0", 85.3, nullptr},
        {"a field left blank on a line of its own", "SHIFTLENGTH", "\r\n", 0, nullptr},
        {"a decimal comma", "SHIFTLENGTH", "7,5", 7.5, nullptr},
        {"a decimal comma on a line of its own", "SHIFTLENGTH", "\r\n7,5\r\n", 7.5, nullptr},
        {"the instrument type on a line of its own", "INSTYPE", "\r\n2\r\n", 2, nullptr},
        // A type that begins with no number is the type of no known instrument.
        {"an instrument type that begins with no number", "INSTYPE", "TK", 0, nullptr},
        {"an instrument type of a sign alone", "INSTYPE", "-", 0, nullptr},
        {"a letter O for a nought", "LEQCUMA", "6O.0", 0, "13: Type mismatch (log \"l\", field \"LEQCUMA\")"},
        {"a unit after the number", "SHIFTLENGTH", "7.5 h", 0,
         "13: Type mismatch (log \"l\", field \"SHIFTLENGTH\")"},
        {"a group separator and a point", "SHIFTLENGTH", "1,234.5", 0,
         "13: Type mismatch (log \"l\", field \"SHIFTLENGTH\")"},
        {"two signs", "LEQCUMA", "+-85.3", 0, "13: Type mismatch (log \"l\", field \"LEQCUMA\")"},
        {"two numbers on two lines", "CRITERION", "\r\n85\r\n90\r\n", 0,
         "13: Type mismatch (log \"l\", field \"CRITERION\")"},
        // The type is the number its text begins with, rounded halves to even.
        {"text after the instrument type's digits", "INSTYPE", "12abc", 12, nullptr},
        {"a half in the instrument type", "INSTYPE", "2.5", 2, nullptr},
        {"a decimal comma in the instrument type", "INSTYPE", "3,5", 3, nullptr},
        {"infinity as a Windows program wrote it", "SHIFTLENGTH", "1.#INF", 0,
         "6: Infinite number (log \"l\", field \"SHIFTLENGTH\")"},
        {"NaN as a Windows program wrote it", "LEQCUMA", "-1.#IND", 0,
         "6: Not a number (log \"l\", field \"LEQCUMA\")"},
        // A whole number is whole: one given a fraction was rounded, to another
        // kind of log or meter for a code ("1,5" read as mode 2).
        {"a whole number with a decimal comma and no fraction", "CRITERION", "85,0", 85, nullptr},
        {"a no-break space before the mode", "MODE", "\xA0" "1", 1, nullptr},
        {"a fraction in the mode", "MODE", "1,5", 0, "13: Type mismatch (log \"l\", field \"MODE\")"},
        {"a fraction in the criterion", "CRITERION", "84.5", 0, "13: Type mismatch (log \"l\", field \"CRITERION\")"},
        {"a letter after the mode's digits", "MODE", "1x", 0, "13: Type mismatch (log \"l\", field \"MODE\")"},
        {"infinity in the mode", "MODE", "1.#INF", 0, "6: Infinite number (log \"l\", field \"MODE\")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray field = c.field;
        const QByteArray element = "<" + field + ">" + c.text + "</>";
        const QByteArray bytes = field == "INSTYPE" ? dataSet("A", log("l", 0, "<CRITERION>85</>"), c.text)
            : field == "MODE" ? dataSet("A", "<LOG><NAME>l</>" + element + "<CRITERION>85</></LOG>")
                              : dataSet("A", log("l", 0, field == "CRITERION" ? element : "<CRITERION>85</>" + element));
        shell.messages.clear();
        bool ok = false;
        read(bytes + "\r\n", &ok);
        if (c.refusal) {
            EXPECT_FALSE(ok);
            ASSERT_EQ(shell.messages.size(), 1);
            EXPECT_EQ(openFailureReason(shell.messages.at(0).prompt), QString::fromUtf8(c.refusal));
            continue;
        }
        ASSERT_TRUE(ok) << (shell.messages.isEmpty() ? std::string() : shell.messages.back().prompt.toStdString());
        clsInsData &d = *mLast->InstrumentDatas.item(1);
        const clsLog &l = logAt(d, 1);
        const double read = field == "INSTYPE"       ? double(d.InsType)
                          : field == "MODE"          ? double(l.Mode())
                          : field == "CRITERION"     ? double(l.Criterion)
                          : field == "SHIFTLENGTH"   ? double(l.objLogOptions.ExposureTime)
                                                     : double(l.LeqCumA(0).Value());
        EXPECT_FLOAT_EQ(float(read), float(c.read));
    }
}

TEST_F(ProjectFileTest, ReadAsWindows1252)
{
    bool ok = false;
    const QStringList sets = read(dataSet("Caf\xe9 \x80", log("M\xfcller", 0, "<LOGNOTE>\x93q\x94</>")), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(sets, QStringList{QStringLiteral("Café €:Müller")});
    EXPECT_EQ(mLast->InstrumentDatas.item(1)->Locations.item(1)->Note, QStringLiteral("“q”"));
}

TEST_F(ProjectFileTest, ErrorInALaterBlockOpensNothing)
{
    const struct {
        const char *what;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"type out of range", dataSet("A", log("a1")) + dataSet("B", log("b1"), "40000"),
         "6: Number too large (data set \"B\", field \"INSTYPE\")"},
        {"log of mode 5", dataSet("A", log("a1")) + dataSet("B", log("b1", 5)),
         "File not compatible with CorvexPro"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        bool ok = true;
        EXPECT_TRUE(read(c.bytes + "\r\n", &ok).isEmpty());
        EXPECT_FALSE(ok);
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(openFailureReason(shell.messages.at(0).prompt), QString::fromUtf8(c.message));
        EXPECT_EQ(shell.messages.at(0).style, MsgCritical);
    }
}

// An exposure row of an older file may lack its included flag, or hold it empty:
// the row is not included, and the file opens and saves like any other. Other
// text in the flag is still refused, naming the log and the field.
TEST_F(ProjectFileTest, ExposureRowsWithoutTheirIncludedFlag)
{
    const char *rows = "<DOSELOGSAMPLE><DOSELEQ>85</><DOSEDURN>02:00:00</></DOSELOGSAMPLE>"
                       "<DOSELOGSAMPLE><DOSELEQ>88</><DOSEINC></></DOSELOGSAMPLE>"
                       "<DOSELOGSAMPLE><DOSELEQ>91</><DOSEINC>True</></DOSELOGSAMPLE>";
    bool ok = false;
    read(dataSet("A", log("rows", 0, rows)), &ok);
    ASSERT_TRUE(ok) << (shell.messages.isEmpty() ? std::string() : shell.messages.back().prompt.toStdString());
    clsLog &l = *mLast->InstrumentDatas.item(1)->Locations.item(1);
    ASSERT_EQ(l.DoseLogIntervals.count(), 3);
    EXPECT_FALSE(l.DoseLogIntervals.item(1)->IsIncluded);
    EXPECT_FALSE(l.DoseLogIntervals.item(2)->IsIncluded);
    EXPECT_TRUE(l.DoseLogIntervals.item(3)->IsIncluded);

    mLast->FileName = path(QStringLiteral("rows.xml"));
    mLast->FileSave();
    bool reopened = false;
    auto again = open(mLast->FileName, &reopened);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(withoutDisplayChoices(again->BuildXmlText(true)), withoutDisplayChoices(mLast->BuildXmlText(true)));

    shell.messages.clear();
    read(dataSet("A", log("bad row", 0, "<DOSELOGSAMPLE><DOSEINC>maybe</></DOSELOGSAMPLE>")), &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(openFailureReason(shell.messages.at(0).prompt),
              QStringLiteral("13: Type mismatch (log \"bad row\", field \"DOSELOGSAMPLE\")"));
}

// An old project file marks no calculator row as the log's own: the row with the
// log's criterion, exchange rate, level and exposure time is taken for it (and
// follows a new exposure time), as in an XML file written before the mark; a
// row of another duration is the user's, and so is a later row with the log's
// values (one inserted as a copy of the log's row, with a note typed): at most
// one row is the log's own.
TEST_F(ProjectFileTest, TheCalculatorRowAsTheLogMadeItIsTheLogsOwn)
{
    const char *fields = "<CRITERION>85</><EXCHANGE>3</><SHIFTLENGTH>8</><LEQCUMA>90.5</>"
                         "<DOSELOGSAMPLE><DOSECRITERION>85</><DOSEEXCHANGE>3</><DOSELEQ>90.5</>"
                         "<DOSEDURN>08:00:00</><DOSEINC>True</></DOSELOGSAMPLE>"
                         "<DOSELOGSAMPLE><DOSECRITERION>85</><DOSEEXCHANGE>3</><DOSELEQ>90.5</>"
                         "<DOSEDURN>02:00:00</><DOSEINC>True</></DOSELOGSAMPLE>"
                         "<DOSELOGSAMPLE><DOSECRITERION>85</><DOSEEXCHANGE>3</><DOSENOTE>lunch</><DOSELEQ>90.5</>"
                         "<DOSEDURN>08:00:00</><DOSEINC>True</></DOSELOGSAMPLE>";
    bool ok = false;
    read(dataSet("A", log("rows", 0, fields)), &ok);
    ASSERT_TRUE(ok) << (shell.messages.isEmpty() ? std::string() : shell.messages.back().prompt.toStdString());
    const clsLog &l = *mLast->InstrumentDatas.item(1)->Locations.item(1);
    ASSERT_EQ(l.DoseLogIntervals.count(), 3);
    EXPECT_TRUE(l.DoseLogIntervals.item(1)->OfLog);
    EXPECT_FALSE(l.DoseLogIntervals.item(2)->OfLog);
    EXPECT_FALSE(l.DoseLogIntervals.item(3)->OfLog) << "a second row with the log's values";
}

QByteArray sample(int minute, const char *leq, const char *time = nullptr)
{
    const QByteArray at = time ? QByteArray(time) : "08:" + QByteArray::number(minute).rightJustified(2, '0') + ":00";
    return "<LOGSAMPLE><SAMPLEDATE>01/03/2024</><SAMPLETIME>" + at + "</><LEQA>" + leq
        + "</><LMAXA>90</><PA2HA>0.1</></LOGSAMPLE>";
}

// The background worker reads an interval block's numbers with the same reader
// as the log's: a level on a line of its own, which left the log with none of
// its intervals and a file that could not be saved, and a decimal comma, are
// read; a number with more after its digits, or a clock's time of hour 24
// (which was kept as a duration), leaves its interval missing and is told,
// naming the log, the interval and the field (the intervals of an old log come
// as one block of text: they stay missing together).
TEST_F(ProjectFileTest, AnIntervalBlocksNumberIsReadAsTheLogsAre)
{
    const struct {
        const char *what;
        const char *leq;       // the second interval's LEQA
        double read;
        const char *told;      // nullptr: every interval loads
        const char *time = nullptr;   // the second interval's SAMPLETIME
    } cases[] = {
        {"CR LF around the level", "\r\n72.5\r\n", 72.5, nullptr},
        {"LF and blanks around the level", "\n 72.5\t\n", 72.5, nullptr},
        {"a decimal comma", "72,5", 72.5, nullptr},
        {"a letter l for a one", "7l.5", 0,
         "13: Type mismatch (log \"l1\", interval 2, field \"LEQA\")\r\n\r\nThese intervals of the log could not be "
         "loaded and show as missing: all of them. The file cannot be saved while they are missing."},
        {"a time of hour 24", "72.5", 0,
         "13: Type mismatch (log \"l1\", interval 2, field \"SAMPLETIME\")\r\n\r\nThese intervals of the log could "
         "not be loaded and show as missing: all of them. The file cannot be saved while they are missing.",
         "24:16:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        bool ok = false;
        read(dataSet("Old", log("l1", 0, "<INTERVAL>60</>" + sample(0, "71.5") + sample(1, c.leq, c.time) + sample(2, "73.5")))
                 + "\r\n",
             &ok);
        ASSERT_TRUE(ok);
        clsLog &l1 = *mLast->InstrumentDatas.item(1)->Locations.item(1);
        InstallIntervalWorker();
        QStringList told;
        QSignalSpy loaded(&l1, &clsLog::LogValuesChanged);
        l1.CreateLoadThreads([&told](const AppError &e) { told.append(e.text()); });
        ASSERT_TRUE(loaded.wait(kWaitMs));
        if (c.told) {
            // The intervals of an old log are one block of text: they stay missing.
            EXPECT_EQ(told, QStringList(QString::fromUtf8(c.told)));
            EXPECT_TRUE(l1.IntervalsIncomplete);
            EXPECT_FALSE(mLast->UnsavableText().isEmpty());
            continue;
        }
        EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(l1.IntervalsIncomplete);
        ASSERT_EQ(l1.LogIntervals.Count(), 3);
        EXPECT_EQ(l1.LogIntervals.Record(3).mObjLeqA[0], 73.5);
        EXPECT_DOUBLE_EQ(l1.LogIntervals.Record(2).mObjLeqA[0], c.read);
        EXPECT_TRUE(mLast->UnsavableText().isEmpty());
    }
}

// A name that holds the marks a message fills ("^", "*", "#") is told as it
// is, whatever the file names it in: a log's or a data set's field that cannot
// be read, an interval's, a data set cut short, in an older project file and in
// an XML data file. A name filled first had its own marks taken for the
// message's, the field or the interval put into the name.
TEST_F(ProjectFileTest, NamesHoldingAMessagesMarksAreToldAsTheyAre)
{
    const char *const name = "Pump ^1 *2 #3";
    const QByteArray xmlName = "Pump ^1 *2 #3";
    const QByteArray cut = dataSet("A", log("a1")) + "\r\n"
        + dataSet(name, log("b1", 0, "<LOGSAMPLE><SAMPLEDATE>01/03/2024</><LEQA>85.5</></LOGSAMPLE>")) + "\r\n";
    const struct {
        const char *what;
        const char *file;
        QByteArray bytes;
        const char *told;
        bool intervals = false;   // told as the log's intervals load
    } cases[] = {
        {"a log's field", "p.hwp", dataSet("A", log(name, 0, "<CRITERION>85</><LEQCUMA>6O.0</>")),
         "13: Type mismatch (log \"Pump ^1 *2 #3\", field \"LEQCUMA\")"},
        {"a data set's field", "p.hwp", dataSet(name, log("l"), "40000"),
         "6: Number too large (data set \"Pump ^1 *2 #3\", field \"INSTYPE\")"},
        {"a data set whose log has no end", "p.hwp", dataSet(name, log("a1") + "<LOG><NAME>a2</><MODE>0</>"),
         "62: Input past end of file (data set \"Pump ^1 *2 #3\", field \"LOG\")"},
        {"a data set cut short", "p.hwp", cut.left(cut.lastIndexOf("85.5") + 3),
         "62: Input past end of file (data set \"Pump ^1 *2 #3\", field \"line 2\")"},
        {"an interval's field", "p.hwp",
         dataSet("A", log(name, 0, "<INTERVAL>60</>" + sample(0, "71.5") + sample(1, "7l.5") + sample(2, "73.5"))),
         "13: Type mismatch (log \"Pump ^1 *2 #3\", interval 2, field \"LEQA\")\r\n\r\nThese intervals of the log "
         "could not be loaded and show as missing: all of them. The file cannot be saved while they are missing.",
         true},
        {"a data set's field in an XML file", "x.xml",
         "<?xml version=\"1.0\"?><instruments><instrument-data><instrument-detail name=\"" + xmlName
             + "\" instrument-type=\"40000\"/><logs><log name=\"l\"/></logs></instrument-data></instruments>",
         "6: Number too large (data set \"Pump ^1 *2 #3\", field \"instrument-type\")"},
        {"a log's field in an XML file", "x.xml",
         "<?xml version=\"1.0\"?><instruments><instrument-data><instrument-detail name=\"A\"/><logs><log name=\""
             + xmlName + "\"><cri>abc</cri></log></logs></instrument-data></instruments>",
         "13: Type mismatch (log \"Pump ^1 *2 #3\", field \"cri\")"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        bool ok = false;
        const auto file = open(writeFile(QString::number(++n) + QLatin1String(c.file), c.bytes + "\r\n"), &ok);
        if (!c.intervals) {
            EXPECT_FALSE(ok);
            ASSERT_EQ(shell.messages.size(), 1);
            EXPECT_EQ(openFailureReason(shell.messages.at(0).prompt).toStdString(), c.told);
            continue;
        }
        ASSERT_TRUE(ok);
        clsLog &log = *file->InstrumentDatas.item(1)->Locations.item(1);
        InstallIntervalWorker();
        QStringList told;
        QSignalSpy loaded(&log, &clsLog::LogValuesChanged);
        log.CreateLoadThreads([&told](const AppError &e) { told.append(e.text()); });
        ASSERT_TRUE(loaded.wait(kWaitMs));
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.front().toStdString(), c.told);
    }
}

TEST_F(ProjectFileTest, DamagedCopiesAreSurvived)
{
    const QByteArray logs =
        log("l1", 0, "<INTERVAL>60</><ISCHANNELBON>True</>" + sample(0, "71.5") + sample(1, "72.5")) + log("l2", 1);
    expectDamageSurvived(QStringLiteral("damaged.hwp"),
                         "header\r\n" + dataSet("Old", logs) + "\r\n" + dataSet("Other", log("o1", 2)) + "\r\n");
}

TEST_F(ProjectFileTest, SavedAsAnXmlDataFileWithItsIntervals)
{
    bool ok = false;
    const QByteArray logs =
        log("l1", 0, "<INTERVAL>60</>" + sample(0, "71.5") + sample(1, "72.5") + sample(2, "73.5")) + log("l2", 1);
    read(dataSet("Old", logs) + "\r\n", &ok);
    ASSERT_TRUE(ok);
    {
        clsLog &l1 = *mLast->InstrumentDatas.item(1)->Locations.item(1);
        loadIntervals(*mLast);
        ASSERT_EQ(l1.LogIntervals.Count(), 3);
        EXPECT_EQ(l1.LogIntervals.Record(2).mObjLeqA[0], 72.5);
        EXPECT_EQ(l1.LogIntervals.Record(3).SampleTime, 8 * 3600 + 120);
    }
    const QString original = mLast->FileName;
    const QByteArray before = readFile(original);
    mLast->FileName = path(QStringLiteral("converted.xml"));
    mLast->FileSave();
    EXPECT_EQ(readFile(original), before);
    bool reopened = false;
    auto f = open(mLast->FileName, &reopened);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    clsInsData &d = *f->InstrumentDatas.item(1);
    EXPECT_EQ(d.NameX, QStringLiteral("Old"));
    EXPECT_EQ(d.InsName(), QStringLiteral("TK 123"));
    ASSERT_EQ(d.LogCount(), 2);
    EXPECT_EQ(d.Octaves.item(1)->Name, QStringLiteral("l2"));
    loadIntervals(*f);
    const clsLog &l1 = *d.Locations.item(1);
    ASSERT_EQ(l1.LogIntervals.Count(), 3);
    EXPECT_EQ(l1.LogIntervals.Record(2).mObjLeqA[0], 72.5);
    EXPECT_EQ(l1.Interval, 60);
}

// A long log of an old project file is asked about before its recalculation on
// open, as a data file's is, its intervals counted while still to load; a short
// one is not. No leaves it as read.
TEST_F(ProjectFileTest, ALongLogIsAskedAboutBeforeItsRecalculationOnOpen)
{
    Options().RecalcOnOpen = true;
    const struct {
        int intervals;
        qint16 answer;
        bool asked, recalculated;
    } cases[] = {{1000, AnswerYes, false, true}, {1001, AnswerYes, true, true}, {1001, AnswerNo, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.intervals << " intervals");
        QByteArray samples;
        for (int n = 0; n < c.intervals; ++n)
            samples += sample(n % 60, "71.5");
        shell.messages.clear();
        shell.answers = {c.answer};
        bool ok = false;
        read(dataSet("Old", log("long", 0, "<INTERVAL>60</>" + samples)) + "\r\n", &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(shell.messages.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_TRUE(shell.messages[0].prompt.startsWith(QStringLiteral("Recalculating this log may take a few minutes.")));
        }
        const clsLog &l = *mLast->InstrumentDatas.item(1)->Locations.item(1);
        EXPECT_TRUE(l.IntervalsToCome());
        EXPECT_EQ(l.IsRecalculating(), c.recalculated) << "the recalculation on open waits for the intervals";
        mLast->CancelBackgroundWork();
    }
}

// Names and notes of an old project file may hold tabs and line breaks; saved as
// a data file and opened again, they are as they were read.
TEST_F(ProjectFileTest, NamesWithTabsAndLineBreaksAreSavedAsTheyWereRead)
{
    bool ok = false;
    read(dataSet("Old\tsite", log("a\tb", 0, "<LOGNOTE>one\rtwo\r\nthree\nfour\t</>") + log("\r\n", 1)) + "\r\n",
         &ok);
    ASSERT_TRUE(ok);
    const auto texts = [](clsFile &file) {
        clsInsData &d = *file.InstrumentDatas.item(1);
        return QStringList{d.NameX, d.Locations.item(1)->Name, d.Locations.item(1)->Note, d.Octaves.item(1)->Name};
    };
    const QStringList asRead{"Old\tsite", "a\tb", "one\rtwo\r\nthree\nfour\t", "\r\n"};
    ASSERT_EQ(texts(*mLast), asRead);

    mLast->FileName = path(QStringLiteral("converted.xml"));
    mLast->FileSave();
    bool reopened = false;
    auto f = open(mLast->FileName, &reopened);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(f->InstrumentDatas.count(), 1);
    EXPECT_EQ(texts(*f), asRead);
}

// An instrument name with control characters before a blank ("\x03\x03 TK 123 ")
// was held with them, written without them as " TK 123" and read back trimmed as
// "TK 123": a file saved again from the saved one differed. What is held is
// what a save writes, and a second save writes the same.
TEST_F(ProjectFileTest, AnInstrumentNameIsHeldAsASaveWritesIt)
{
    const struct {
        const char *insName;
        const char *held;
    } cases[] = {
        {"\x03\x03 TK 123 ", "TK 123"},
        {" TK\x01 123\x1f", "TK 123"},
        {"\x02 \x02", ""},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        bool ok = false;
        read(QByteArray("<INSDATA><NAME>Site</><INSNAME>") + c.insName + "</><INSSERIAL>S9</><INSTYPE>3</>" + log("l1")
                 + "</INSDATA>\r\n",
             &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(mLast->InstrumentDatas.item(1)->InsName(), QString::fromLatin1(c.held));
        mLast->FileName = path(QStringLiteral("name-%1.xml").arg(++n));
        mLast->FileSave();
        const QByteArray first = readFile(mLast->FileName);
        bool reopened = false;
        auto again = open(mLast->FileName, &reopened);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(again->InstrumentDatas.item(1)->InsName(), QString::fromLatin1(c.held));
        again->FileName = path(QStringLiteral("name-%1-again.xml").arg(n));
        again->FileSave();
        EXPECT_TRUE(sameBytes(readFile(again->FileName), first));
    }
}

} // namespace
