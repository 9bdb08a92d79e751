// File > Print > Current View on a real Explorer window, printed to PDF through a
// chooser that answers the print dialog, and read back as words with their places
// (pdftotext) and fonts (pdffonts).

#include "CopyPrintTesting.h"

#include "PrintSurface.h"
#include "ViewPrint.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace copyprinttest;

namespace {

// A4 less the chooser's margins.
constexpr double kPortraitWidthCm = 19.0;
constexpr double kPortraitHeightCm = 27.7;
// Landscape turns the page, so its width is the portrait height: 29.7 − 2 × 1 cm = 27.7.
constexpr double kLandscapeWidthCm = 27.7;

// The fonts a page of a PDF uses.
QStringList PdfFonts(const QString &path, int page)
{
    QProcess tool;
    // -f and -l are the first and last page pdffonts reports, so only the one page is listed.
    tool.start(QStringLiteral("pdffonts"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path});
    // A timeout (30 s) or a non-zero exit gives one marker entry with no "Bold" in it. AnyBold
    // then reads false, and a test that expects bold fails.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {QStringLiteral("(pdffonts failed)")};
    QStringList names;
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
    // After the two heading lines, each non-blank line's first space-separated field is taken as
    // the font's name.
    for (int i = 2; i < lines.size(); ++i)   // two heading lines
        if (!lines[i].trimmed().isEmpty())
            names << lines[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    return names;
}

// Case-sensitive match on the name; an empty list gives false.
bool AnyBold(const QStringList &fonts)
{
    return std::any_of(fonts.begin(), fonts.end(), [](const QString &f) { return f.contains(QLatin1String("Bold")); });
}

class PrintTest : public CopyPrintTest {
protected:
    void SetUp() override
    {
        CopyPrintTest::SetUp();
        // Skips the test body when the PDF tools are missing. The base class's SetUp has already
        // run by then.
        if (!PdfToolsAvailable())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }

    // Whether a word stands with its top left corner at (x, y) of the printable
    // area, on the page.
    static bool WordAt(const PdfText &pdf, const QString &text, double x, double y, int page = 1)
    {
        return std::any_of(pdf.words.begin(), pdf.words.end(), [&](const PdfWord &w) {
            // The test gives positions on the printable area, but the PDF reports them on the
            // paper, so the margin is added first. For example, "LAeq:" at x 1.5 is looked for at
            // 2.5 ± 0.1 cm from the paper's left edge.
            return w.page == page && w.text == text && std::abs(w.box.left() - (kMarginCm + x)) < kToleranceCm
                && std::abs(w.box.top() - (kMarginCm + y)) < kToleranceCm;
        });
    }
    // Checks every word on one row at height y and reports each missing word separately, with its
    // expected place.
    static void ExpectWordsAt(const PdfText &pdf, double y, const QList<QPair<QString, double>> &words, int page = 1)
    {
        for (const auto &[text, x] : words)
            EXPECT_TRUE(WordAt(pdf, text, x, y, page)) << qPrintable(text) << " at " << x << ", " << y;
    }
    // Every word of the page inside the box (cm of the printable area).
    static void ExpectAllWordsInside(const PdfText &pdf, const QRectF &box, int page = 1)
    {
        // Moves the box onto the paper and widens it by the tolerance on all four sides. For
        // example, the portrait chart box (1.5, 5.0) becomes left 2.4 cm, top 5.9 cm on the paper.
        const QRectF paper = box.translated(kMarginCm, kMarginCm).adjusted(-kToleranceCm, -kToleranceCm, kToleranceCm,
                                                                           kToleranceCm);
        int count = 0;
        for (const PdfWord &w : pdf.words) {
            if (w.page != page)
                continue;
            ++count;
            // The whole word box must lie inside, not just its corner.
            EXPECT_TRUE(paper.contains(w.box)) << qPrintable(w.text) << " at " << w.box.left() << ", " << w.box.top();
        }
        // Without this check, a page that printed nothing would pass the loop above.
        EXPECT_GT(count, 0) << "nothing printed";
    }

    // An octave log of one-minute intervals: every chart tab has something to draw.
    std::shared_ptr<clsLog> octaveLog()
    {
        auto l = log(clsLog::modeFullOctave(), QStringLiteral("Plant room"));
        l->setOctaveType(QStringLiteral("Leq"));
        l->StartDate.setDate(QStringLiteral("05/03/2024"));
        l->StartTime.setTime(QStringLiteral("09:00:00"));
        plotOnInterval(*l, 1, {P::eLeq});
        // Plotting LAeq on interval 1 alone does not mark it plotted, so the flag is set here too.
        l->objLogOptions.setIsPlotted(1, 1, P::eLeq, true);
        for (int n = 0; n < 3; ++n)
            addInterval(*l, QStringLiteral("05/03/2024"), 9 * 3600 + 60 * n, [n](clsLogInterval &i) {
                // Each band's level is 70 + band + interval number. So interval 1, band 2 holds
                // 73, and no two intervals draw the same curve.
                for (int b = 0; b <= i.LastBand(); ++b)
                    i.LeqA(b).setValue(70.0f + float(b + n));
            });
        // The cumulative spectrum is 60 + band, 10 dB under the first interval's levels.
        for (int b = 0; b <= l->LastBand(); ++b)
            l->LeqCumA(b).setValue(60.0f + float(b));
        return l;
    }
};

TEST_F(PrintTest, SummaryCellsStandInFourColumnsHalfACentimetreApart)
{
    auto l = log(clsLog::modeBroadband(), QStringLiteral("Site A"));
    l->Criterion = 85;
    l->Exchange = 3;
    l->LeqCumA(0).setValue(85.3f);
    for (qint16 k = 1; k <= P::ParameterCount(); ++k)
        l->objLogOptions.setPlottable(1, 1, k, true);
    addInterval(*l, QStringLiteral("05/03/2024"), 9 * 3600, [](clsLogInterval &i) { i.LeqA(0).setValue(85.3f); });
    frmExplorer &w = open({dataSet(QStringLiteral("TK257"), {l})}, l);
    clickTab(w, eTabCumulativeData);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));

    const PdfText pdf = printToPdf(w);
    ASSERT_TRUE(pdf.ok);
    EXPECT_EQ(pdf.pages, 1);
    // presets records the orientation the dialog opened with, once per dialog. {1} means one
    // dialog, in portrait.
    EXPECT_EQ(chooser.presets, QList<int>({1})) << "the dialog opens in portrait";
    // Rows stand 0.5 cm apart from 1.5 cm down, and the four columns start 4.8 cm apart: 1.5, 6.3,
    // 11.1, 15.9.
    ExpectWordsAt(pdf, 1.5, {{"LAeq:", 1.5}, {"LEP,d(ET):", 6.3}, {"Dose", 11.1}, {"Exp", 15.9}});
    ExpectWordsAt(pdf, 2.0, {{"Amin:", 1.5}, {"LEP,d(MT):", 6.3}, {"Ltm", 11.1}, {"Pa2Hr:", 15.9}});
    // No Ln in use: one empty row after TWA (row 6), then the settings.
    ExpectWordsAt(pdf, 5.0, {{"Criterion:", 1.5}, {"Start", 6.3}, {"Overload?:", 11.1}, {"Threshold:", 15.9}});
    // The summary prints in a regular face only.
    EXPECT_FALSE(AnyBold(PdfFonts(pdfPath(), 1)));
    EXPECT_EQ(clipboardText(), QStringLiteral("kept"));
}

TEST_F(PrintTest, ExposureCalculatorCellsStandAtTheirColumnsUnderABoldHeading)
{
    auto l = log(clsLog::modeBroadband(), QStringLiteral("Site A"));
    giveDoseRows(*l, {{90, 5, "05/03/2024", "07:00:00", 95.0f, "06:00:00"},
                      {85, 3, "05/03/2024", "13:00:00", 88.0f, "01:30:00"},
                      {80, 4, "05/03/2024", "14:30:00", 70.0f, "00:30:00"}});
    frmExplorer &w = open({dataSet(QStringLiteral("TK257"), {l})}, l);
    clickTab(w, eTabExpCalc);

    const PdfText pdf = printToPdf(w);
    ASSERT_TRUE(pdf.ok);
    EXPECT_EQ(pdf.pages, 1);
    // The column starts differ: 0.9 cm for the three narrow columns, 2.0 cm for Date, 3.9 cm for
    // Note and 1.8 cm for the others.
    ExpectWordsAt(pdf, 1.5,
                  {{"No.", 0.75}, {"Crit", 1.65}, {"Exch", 2.55}, {"Date", 4.35}, {"Time", 6.35}, {"Note", 8.15},
                   {"Leq", 12.05}, {"Exp", 13.85}, {"LEP,d", 15.65}, {"Dose", 17.45}, {"Inc", 19.25}});
    ExpectWordsAt(pdf, 2.0,
                  {{"1", 0.75}, {"90", 1.65}, {"5", 2.55}, {"05/03/2024", 4.35}, {"07:00:00", 6.35}, {"95.0", 12.05},
                   {"06:00:00", 13.85}, {"93.8", 15.65}, {"150.0", 17.45}, {"Y", 19.25}});
    // The heading is at 1.5 and the three samples at 2.0, 2.5 and 3.0, so the totals row lands at
    // 3.5.
    ExpectWordsAt(pdf, 3.5, {{"TOTALS:", 8.15}, {"08:00:00", 13.85}, {"94.0", 15.65}, {"188.6", 17.45}});
    // pdf.find gives nullptr when no word matches. "Criterion" prints as "Crit", as "Exch Rate"
    // prints as "Exch".
    EXPECT_EQ(pdf.find(QStringLiteral("Criterion")), nullptr) << "the heading's second cell is cut to four characters";
    EXPECT_TRUE(AnyBold(PdfFonts(pdfPath(), 1))) << "the heading is bold";
}

TEST_F(PrintTest, ExposureCalculatorStartsANewPageOnlyAfterAFullOne)
{
    // The rows a page holds, as the printer measures them.
    int perPage = 0;
    {
        // Sets up the printer as the chooser's answer does: A4 with 10 mm margins, so
        // DoseGridLinesPerPage measures the same page the print will use.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("measure.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        // As a print does: a blank line starts the page, then the text's font.
        PrintSurface surface(&printer);
        surface.Print(QStringLiteral(" "));
        surface.SetFontName(QStringLiteral("Arial"));
        surface.SetFontSize(10);
        perPage = DoseGridLinesPerPage(surface);
    }
    // A sanity floor on the measured row count before any log is built.
    ASSERT_GT(perPage, 40);

    // The heading, the sample rows and the totals: exactly a page, then one more line.
    for (const int lines : {perPage, perPage + 1}) {
        SCOPED_TRACE(lines);
        auto l = log(clsLog::modeBroadband(), QStringLiteral("Long day"));
        l->DoseLogIntervals.clear();
        // The heading and totals rows take two of the lines, so lines − 2 samples are made.
        for (int n = 1; n <= lines - 2; ++n) {
            auto s = std::make_shared<clsDoseLogSample>();
            s->Criterion = 85;
            s->Exchange = 3;
            s->SampleDate.setDate(QStringLiteral("05/03/2024"));
            // Samples a minute apart from 06:01, so each row's time is distinct.
            s->SampleTime.setTimeFromSeconds(6 * 3600 + 60 * n);
            s->Leq.setValue(80.0f);
            s->Duration.setTime(QStringLiteral("00:01:00"));
            s->IsIncluded = true;
            l->DoseLogIntervals.add(s);
        }
        l->CopyDoseLogSamples(false);
        frmExplorer &w = open({dataSet(QStringLiteral("TK257"), {l})}, l);
        clickTab(w, eTabExpCalc);
        // The grid must hold exactly the planned lines, or the page count below would test
        // something else.
        ASSERT_EQ(w.grdDose->Rows(), lines);

        const QString name = QStringLiteral("calc%1.pdf").arg(lines);
        const PdfText pdf = printToPdf(w, 1, name);
        ASSERT_TRUE(pdf.ok);
        const int pages = lines == perPage ? 1 : 2;
        EXPECT_EQ(pdf.pages, pages);
        // Every line of a full page is on the paper's printable area.
        double lowest = 0;
        for (const PdfWord &word : pdf.words)
            if (word.page == 1)
                lowest = std::max(lowest, word.box.bottom());
        EXPECT_LE(lowest, kMarginCm + kPortraitHeightCm);
        EXPECT_TRUE(WordAt(pdf, QStringLiteral("No."), 0.75, 1.5));
        if (pages == 2) {
            // The totals start the second page at the top; no heading there.
            EXPECT_TRUE(WordAt(pdf, QStringLiteral("TOTALS:"), 8.15, 1.5, 2));
            EXPECT_EQ(pdf.pageText(2).count(QStringLiteral("No.")), 0);
            EXPECT_FALSE(AnyBold(PdfFonts(pdfPath(name), 2)));
        } else {
            // On a full single page the totals are the last line: 1.5 + 0.5 × (perPage − 1) cm
            // down.
            EXPECT_TRUE(WordAt(pdf, QStringLiteral("TOTALS:"), 8.15, 1.5 + 0.5 * (perPage - 1)));
        }
        // Empties both window lists, so the next case's open starts without this case's window.
        windows.clear();
        host.windows.clear();
    }
}

// Rows stand 0.5 cm apart whatever the font's line height: however tall the page,
// the last row a page takes is still on its printable area.
TEST_F(PrintTest, ExposureCalculatorRowsOfAPageStayOnItsPrintableArea)
{
    // The pages include A5 and a 2 m roll, so both limits on rows per page get exercised: the
    // fixed 0.5 cm pitch and the text height.
    const struct {
        const char *name;
        QPageSize size;
    } pages[] = {
        {"A4", QPageSize(QPageSize::A4)},
        {"A5", QPageSize(QPageSize::A5)},
        {"a roll two metres long", QPageSize(QSizeF(210, 2000), QPageSize::Millimeter)},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("rows.pdf")));
        printer.setPageSize(p.size);
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        PrintSurface surface(&printer);
        surface.Print(QStringLiteral(" "));
        surface.SetFontName(QStringLiteral("Arial"));
        surface.SetFontSize(10);
        const int perPage = DoseGridLinesPerPage(surface);
        const double line = surface.TextHeight(QStringLiteral("Xy"));
        // The top of the last row plus one line of text must fit within ScaleHeight, in the same
        // centimetres as the 1.5 cm start.
        EXPECT_LE(1.5 + 0.5 * (perPage - 1) + line, surface.ScaleHeight());
        // And no fewer than the text lines that fit above a 3.5 cm foot, where those are fewer.
        const int byText = int((surface.ScaleHeight() - surface.CurrentY() - 3.5) / line);
        // Either the count equals the text-line count, or one more row at 0.5 cm would run off the
        // page; in that case the row pitch is the tighter limit.
        EXPECT_TRUE(perPage == byText || 1.5 + 0.5 * perPage + line > surface.ScaleHeight()) << perPage;
    }
}

TEST_F(PrintTest, ChartsPrintIntoTheirBoxAndLeaveTheClipboardAlone)
{
    auto l = octaveLog();
    frmExplorer &w = open({dataSet(QStringLiteral("TK257"), {l})}, l);
    const QList<QUrl> files = {QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.xml"))),
                               QUrl::fromLocalFile(dir.filePath(QStringLiteral("b.xml")))};
    for (int t : {eTabFullLog, eTabIntervalsGraph, eTabCumulativeGraph, eTabNoiseRating}) {
        for (int orientation : {1, 2}) {
            SCOPED_TRACE(QStringLiteral("tab %1, orientation %2").arg(t).arg(orientation).toStdString());
            clickTab(w, t);
            putFileList(files);
            const QString name = QStringLiteral("chart%1-%2.pdf").arg(t).arg(orientation);
            const PdfText pdf = printToPdf(w, orientation, name);
            ASSERT_TRUE(pdf.ok);
            EXPECT_EQ(pdf.pages, 1);
            const double width = orientation == 2 ? kLandscapeWidthCm : kPortraitWidthCm;
            // The chart box depends on the orientation. In portrait, a width of 19 gives a box 17
            // cm wide and (19 − 4) / 1.5 = 10 cm tall from 5 cm down. In landscape, a width of
            // 27.7 gives a box 25.7 cm wide and 24.7 / 2.5 = 9.88 cm tall from 3 cm down.
            const QRectF box = orientation == 2 ? QRectF(1.5, 3.0, width - 2.0, (width - 3.0) / 2.5)
                                                : QRectF(1.5, 5.0, width - 2.0, (width - 4.0) / 1.5);
            ExpectAllWordsInside(pdf, box);
            if (t == eTabNoiseRating) {
                // The title at the top of the box, the axis title below the plot.
                const PdfWord *title = pdf.find(QStringLiteral("Plant"));
                ASSERT_NE(title, nullptr);
                // The title must stand within 1.5 cm of the box's top.
                EXPECT_LT(title->box.top(), kMarginCm + box.top() + 1.5);
                EXPECT_NE(pdf.find(QStringLiteral("Octave")), nullptr);
            }
            EXPECT_EQ(clipboard().urls(), files) << "the file list is still on the clipboard";
            EXPECT_FALSE(clipboard().hasImage());
        }
    }
    // Four tabs × two orientations gives eight dialogs. Each one opens preset to portrait, even
    // after a landscape answer.
    EXPECT_EQ(chooser.presets, QList<int>(8, 1));
    // No message box was raised during any of the prints.
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(PrintTest, IntervalsTablePrintsAsShownWithinThePage)
{
    auto l = log(clsLog::modeBroadband(), QStringLiteral("Site A"));
    plotOnInterval(*l, 1, {P::eLeq, P::eLmax});
    for (int n = 0; n < 3; ++n)
        addInterval(*l, QStringLiteral("05/03/2024"), 9 * 3600 + 60 * n, [](clsLogInterval &i) {
            i.LeqA(0).setValue(85.3f);
            i.LmaxA(0).setValue(97.5f);
        });
    frmExplorer &w = open({dataSet(QStringLiteral("TK257"), {l})}, l);
    clickTab(w, eTabIntervalsTable);
    for (int orientation : {1, 2}) {
        SCOPED_TRACE(orientation);
        const QString name = QStringLiteral("table%1.pdf").arg(orientation);
        const PdfText pdf = printToPdf(w, orientation, name);
        ASSERT_TRUE(pdf.ok);
        EXPECT_EQ(pdf.pages, 1);
        // The table starts 5 cm down in portrait and 3 cm down in landscape. Its box runs to the
        // printable area's right and bottom edges; the landscape height is the portrait width, 19
        // cm.
        const double top = orientation == 2 ? 3.0 : 5.0;
        const double width = orientation == 2 ? kLandscapeWidthCm : kPortraitWidthCm;
        const double height = orientation == 2 ? kPortraitWidthCm : kPortraitHeightCm;
        ExpectAllWordsInside(pdf, QRectF(1.5, top, width - 1.5, height - top));
        for (const char *word : {"Time", "LAeq", "Amax", "09:02:00", "97.5"})
            EXPECT_NE(pdf.find(QString::fromLatin1(word)), nullptr) << word;
        const PdfWord *heading = pdf.find(QStringLiteral("Time"));
        const PdfWord *first = pdf.find(QStringLiteral("09:00:00"));
        ASSERT_TRUE(heading && first);
        // The heading must print above the first interval row.
        EXPECT_LT(heading->box.top(), first->box.top());
    }
}

TEST_F(PrintTest, CancelPrintsNothingAndChangesNothing)
{
    auto l = octaveLog();
    frmExplorer &w = open({dataSet(QStringLiteral("TK257"), {l})}, l);
    for (int t : {eTabNoiseRating, eTabIntervalsTable, eTabCumulativeData, eTabExpCalc}) {
        SCOPED_TRACE(t);
        clickTab(w, t);
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        const int presets = chooser.presets.size();
        w.PrintGraph();   // no answer: Cancel
        EXPECT_EQ(chooser.presets.size(), presets + 1);
        EXPECT_EQ(clipboardText(), QStringLiteral("kept"));
    }
    // No PDF may be written by any of the cancelled prints.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(PrintTest, APrinterThatCannotStartIsReported)
{
    auto l = octaveLog();
    frmExplorer &w = open({dataSet(QStringLiteral("TK257"), {l})}, l);
    clickTab(w, eTabExpCalc);
    // The folder does not exist, so the PDF printer cannot start.
    const QString path = dir.filePath(QStringLiteral("no such folder/view.pdf"));
    chooser.answers.append({path, 1});
    w.PrintGraph();
    // One error message is expected, with this prompt, style 0 and title, and no file may be left
    // at the path.
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].prompt, QStringLiteral("482: Printer error"));
    EXPECT_EQ(shell.messages[0].style, 0);
    EXPECT_EQ(shell.messages[0].title, QStringLiteral("Error Connecting to Printer"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PrintTest, ComparisonPrintsOnlyOnceAProtectorIsChosen)
{
    // While it is in scope, the protector choice is cancelled, per its comment.
    explorertest::FakeProtectorDialog dialog;   // the user cancels the choice
    auto l = octaveLog();
    frmExplorer &w = open({dataSet(QStringLiteral("TK257"), {l})}, l);
    clickTab(w, eTabCompareHPD);
    ASSERT_EQ(w.mObjHP, nullptr);
    w.PrintGraph();
    EXPECT_TRUE(chooser.presets.isEmpty()) << "no print dialog without a protector";

    auto hp = std::make_shared<clsHP>();
    hp->Name = QStringLiteral("Earmuff");
    // Gives bands 1 to 8 the mean values 11 to 18.
    for (qint16 b = 1; b <= 8; ++b)
        hp->setMean(b, 10.0f + b);
    w.mObjHP = hp;
    // Draws the comparison with the protector before printing, so the chart box has content.
    w.ShowHPDComparison();
    const PdfText pdf = printToPdf(w);
    ASSERT_TRUE(pdf.ok);
    EXPECT_EQ(pdf.pages, 1);
    // Uses the same portrait chart box as the other charts: 17 cm wide and 10 cm tall from 5 cm
    // down.
    ExpectAllWordsInside(pdf, QRectF(1.5, 5.0, kPortraitWidthCm - 2.0, (kPortraitWidthCm - 4.0) / 1.5));
}

} // namespace
