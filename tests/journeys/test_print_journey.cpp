// Printing as a user does it: a log with a range left out, its default report
// and the view on screen sent to PDF files through the File > Print commands,
// and the files read back.

#include "JourneyTesting.h"

#include "PdfText.h"
#include "ScriptedPrinterChooser.h"

using namespace journey;

namespace {

constexpr int kIntervals = 60;

class PrintJourney : public JourneyTest {
protected:
    void SetUp() override
    {
        if (!PdfToolsAvailable())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        JourneyTest::SetUp();
    }

    // Prints with a command of the File > Print menu, the dialog answered with a
    // PDF file of this name in the test's home; the file read back.
    PdfText print(mdiMain &main, int item, const QString &name)
    {
        const QString path = home.filePath(name);
        chooser.answers.append({path, 1});
        main.mnuPrint(item)->trigger();
        EXPECT_TRUE(chooser.answers.isEmpty()) << "the print dialog was not shown";
        EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
        return ReadPdfText(path);
    }

    // Every line of every page, as a reader sees them.
    static QStringList allLines(const PdfText &pdf)
    {
        QStringList lines;
        for (int p = 1; p <= pdf.pages; ++p)
            lines.append(pdf.lineTexts(p));
        return lines;
    }

    // The first line that starts with the text, or "".
    static QString lineStarting(const QStringList &lines, const QString &start)
    {
        for (const QString &line : lines)
            if (line.startsWith(start))
                return line;
        return QString();
    }

    ScriptedPrinterChooser chooser;
};

} // namespace

TEST_F(PrintJourney, TheDefaultReportAndTheCurrentViewOfALogWithARangeLeftOut)
{
    const QString path = writeDataFile(
        home.filePath(QStringLiteral("Documents/press shop.xml")),
        {surveyDataSet(QStringLiteral("Day shift"), QStringLiteral("TK216L"),
                       {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), kIntervals, 86)})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    const std::shared_ptr<clsLog> log = w.mObjLog();
    ASSERT_NE(log, nullptr);

    // 08:10 to 08:19 left out: the report is a modified one.
    leaveOutWithWizard(main, 11, 20);
    ASSERT_EQ(log->LogIntervals.CutIntervals, QStringList{QStringLiteral("11~20")});
    const QString leq = leqWithout(*log, 11, 20);
    const auto intervalLeq = [&log](int i) { return QString::number(log->LogIntervals.Record(i).mObjLeqA[0], 'f', 1); };

    // The Print menu as it opens: every command of a log with intervals.
    QMenu *printMenu = main.mnuFile(9)->menu();
    ASSERT_NE(printMenu, nullptr);
    emit printMenu->aboutToShow();
    for (int item : {0, 2, 3, 5})
        EXPECT_TRUE(main.mnuPrint(item)->isEnabled()) << item;

    // File > Print > Default Report: the cumulative report, then the intervals
    // (the default option), the left-out ones starred and explained.
    const PdfText report = print(main, 0, QStringLiteral("report.pdf"));
    ASSERT_TRUE(report.ok);
    ASSERT_GE(report.pages, 3);
    for (int p = 1; p <= report.pages; ++p) {
        SCOPED_TRACE(p);
        const QString page = report.lineTexts(p).join(QLatin1Char('\n'));
        EXPECT_TRUE(page.contains(QStringLiteral("Press shop - Broadband Report"))) << page.toStdString();
        EXPECT_TRUE(report.lineTexts(p).contains(QStringLiteral("Modified Report"))) << page.toStdString();
    }
    const QStringList lines = allLines(report);
    const auto dump = [&lines] { return lines.join(QLatin1Char('\n')).toStdString(); };
    for (const QString &line : {QStringLiteral("Log Name Press shop"), QStringLiteral("Instrument TK216L"),
                                QStringLiteral("Serial Number 20417"), QStringLiteral("Log Start Time 08:00:00"),
                                QStringLiteral("Log End Time 09:00:00"), QStringLiteral("Criterion Level 85"),
                                QStringLiteral("Exchange Rate 3"), QStringLiteral("LAeq/ ") + leq + QStringLiteral(" dB"),
                                QStringLiteral("* indicates this interval has been removed from calculations")})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << dump();
    // The interval rows: time, LAeq first; the left-out ones starred.
    for (int i : {1, 10, 11, 20, 21, kIntervals}) {
        SCOPED_TRACE(i);
        const QString time = QStringLiteral("08:%1:00").arg(i - 1, 2, 10, QLatin1Char('0'));
        const QString mark = i >= 11 && i <= 20 ? QStringLiteral("*") : QString();
        EXPECT_TRUE(lineStarting(lines, time + mark + QLatin1Char(' ') + intervalLeq(i) + QStringLiteral(" dB ")).size())
            << dump();
        EXPECT_TRUE(lineStarting(lines, time + (mark.isEmpty() ? QStringLiteral("*") : QString()) + QLatin1Char(' ')).isEmpty());
    }

    // File > Print > Current View on the cumulative data: the summary as shown.
    clickTab(w, eTabCumulativeData);
    ASSERT_TRUE(w.lblLeq(0)->text().contains(leq));
    const PdfText view = print(main, 5, QStringLiteral("cumulative data.pdf"));
    ASSERT_TRUE(view.ok);
    EXPECT_EQ(view.pages, 1);
    const QStringList summary = view.lineTexts(1);
    for (const QString &start : {QStringLiteral("LAeq: ") + leq + QLatin1Char(' '), QStringLiteral("Criterion: 85 ")})
        EXPECT_FALSE(lineStarting(summary, start).isEmpty()) << start.toStdString() << "\n"
                                                             << summary.join(QLatin1Char('\n')).toStdString();

    // And on the intervals table: the table as it shows, its heading and its
    // first rows.
    clickTab(w, eTabIntervalsTable);
    const PdfText table = print(main, 5, QStringLiteral("intervals.pdf"));
    ASSERT_TRUE(table.ok);
    const QStringList rows = table.lineTexts(1);
    for (const QString &start : {QStringLiteral("Time LAeq "), QStringLiteral("04/03/24 08:00:00 ") + intervalLeq(1),
                                 QStringLiteral("04/03/24 08:10:00 ") + intervalLeq(11)})
        EXPECT_FALSE(lineStarting(rows, start).isEmpty()) << start.toStdString() << "\n"
                                                          << rows.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(chooser.presets.size(), 3);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// A log pasted into a data set of its serial but of another model keeps its
// model: the Cumulative (Data) tab lays it out and captions it as that model's
// (a TK216L shows no TWA, a Tavera meter does), and its printed report names
// that model, whichever way it is pasted.
TEST_F(PrintJourney, ALogPastedIntoADataSetOfAnotherModelKeepsItsOwn)
{
    // The Tavera meter's dose, from which its TWA is worked out.
    auto canteen = surveyLog(clsLog::modeBroadband(), QStringLiteral("Canteen"), 40, 72);
    canteen->DoseMTCumA().setValue(2.5f);
    canteen->DoseETCumA().setValue(30.0f);
    const QString hand = writeDataFile(home.filePath(QStringLiteral("Documents/hand-held.xml")),
                                       {surveyDataSet(QStringLiteral("Hand-held"), QStringLiteral("Tavera SE"), {canteen})});
    const QString logger = writeDataFile(home.filePath(QStringLiteral("Documents/logger.xml")),
                                         {surveyDataSet(QStringLiteral("Logger"), QStringLiteral("TK216L"),
                                                        {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 40, 86)})});
    mdiMain &main = start({hand, logger});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    ASSERT_EQ(gColFiles.count(), 2);
    ASSERT_EQ(gColFiles.item(1)->InstrumentDatas.item(1)->InsSerial, gColFiles.item(2)->InstrumentDatas.item(1)->InsSerial);

    struct Case {
        const char *what;
        int from, onto;        // files (from 1), each of one data set
        const char *log;
        const char *model;     // the pasted log's own
        bool twa;              // its model shows a TWA
    } cases[] = {
        {"a Tavera log into the TK216L data set", 1, 2, "Canteen", "Tavera SE", true},
        {"a TK216L log into the Tavera data set", 2, 1, "Press shop", "TK216L", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto source = gColFiles.item(c.from);
        const auto target = gColFiles.item(c.onto);
        const auto onto = target->InstrumentDatas.item(1);
        const auto from = source->InstrumentDatas.item(1);
        std::shared_ptr<clsLog> copied;
        for (const auto &entry : from->Locations)
            if (entry.item->Name == QLatin1String(c.log))
                copied = entry.item;
        ASSERT_NE(copied, nullptr);
        clickNode(w, LogNodeKey(NodeTag::Broadband, copied->LogId, from->InsDataId, source->FileId));
        // The log opened by the click takes the keyboard: back to the tree to copy it.
        w.tvwTreeView->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w.tvwTreeView);
        main.mnuEdit(1)->trigger();
        clickNode(w, DataSetNodeKey(onto->InsDataId, target->FileId));
        main.mnuEdit(3)->trigger();
        ASSERT_TRUE(waitLoaded(main));
        std::shared_ptr<clsLog> pasted;
        for (const auto &entry : onto->Locations)
            if (entry.item->Name == QLatin1String(c.log))
                pasted = entry.item;
        ASSERT_NE(pasted, nullptr) << "the log is pasted into the data set";
        openLog(w, LogNodeKey(NodeTag::Broadband, pasted->LogId, onto->InsDataId, target->FileId));
        ASSERT_EQ(w.mObjLog(), pasted);
        ASSERT_EQ(pasted->InsName, QLatin1String(c.model));

        clickTab(w, eTabCumulativeData);
        EXPECT_TRUE(w.lblInsName->text().contains(QStringLiteral("Model ") + QLatin1String(c.model)))
            << qPrintable(w.lblInsName->text());
        EXPECT_EQ(!w.lblTWA(0)->text().isEmpty(), c.twa) << qPrintable(w.lblTWA(0)->text());

        const PdfText report = print(main, 0, QStringLiteral("%1.pdf").arg(c.from));
        ASSERT_TRUE(report.ok);
        const QStringList lines = allLines(report);
        EXPECT_TRUE(lines.contains(QStringLiteral("Instrument ") + QLatin1String(c.model)))
            << lines.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}
