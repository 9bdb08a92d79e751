// The printed report of a log: printed to a PDF through a chooser that answers at
// once, then read back as words with their positions (pdftotext) and, for the logo,
// as the list of pictures the file holds (pdfimages).

#include "FakeShell.h"
#include "PdfText.h"
#include "PrinterChooser.h"
#include "QtPrinters.h"
#include "ViewsTesting.h"
#include "basCaptions.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsLogInterval.h"
#include "clsOptions.h"
#include "frmPrint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QMimeData>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

using P = clsLogOptions;

// A4 with 1 cm margins: the printable area is 19 by 27.7 cm (portrait).
constexpr double kMarginCm = 1.0;
constexpr double kToleranceCm = 0.1;

// Answers the print dialog at once: a PDF file in the orientation chosen, or a cancel.
class PdfChooser : public PrinterChooser {
public:
    PdfChooser() { SetPrinterChooser(this); }
    ~PdfChooser() override { SetPrinterChooser(nullptr); }

    std::unique_ptr<QPrinter> ChoosePrinter(QWidget *, int preset) override
    {
        presets.append(preset);
        if (cancel)
            return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        return printer;
    }

    QString path;
    int orientation = 1;
    bool cancel = false;
    QList<int> presets;
};

using PrintedLine = PdfLine;

QList<PrintedLine> Lines(const PdfText &pdf, int page)
{
    return pdf.lines(page);
}

QStringList LineTexts(const PdfText &pdf, int page)
{
    return pdf.lineTexts(page);
}

// The pages whose lines include this one.
QList<int> PagesWithLine(const PdfText &pdf, const QString &text)
{
    QList<int> pages;
    for (int p = 1; p <= pdf.pages; ++p)
        if (LineTexts(pdf, p).contains(text))
            pages << p;
    return pages;
}

// The first line that starts or ends with the text (the logo may share a line).
const PrintedLine *FindLine(const QList<PrintedLine> &lines, const QString &start)
{
    for (const PrintedLine &l : lines)
        if (l.text().startsWith(start) || l.text().endsWith(start))
            return &l;
    return nullptr;
}
// The line found points into the list: a list that dies at the end of the call
// would leave it dangling.
const PrintedLine *FindLine(QList<PrintedLine> &&lines, const QString &start) = delete;

// The pixel sizes of the pictures a PDF holds, "width x height".
QStringList PdfImageSizes(const QString &path)
{
    QProcess tool;
    tool.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    if (!tool.waitForFinished(30000))
        return {};
    QStringList out;
    const QStringList rows = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (int i = 2; i < rows.size(); ++i) {
        const QStringList f = rows[i].simplified().split(QLatin1Char(' '));
        if (f.size() > 4)
            out << f[3] + QLatin1Char('x') + f[4];
    }
    return out;
}

class ReportPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PdfToolsAvailable())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        ASSERT_TRUE(dir.isValid());
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        chooser.path = dir.filePath(QStringLiteral("report.pdf"));
        mLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        mDateSep = gStrDateSep;
        gStrDateSep = QStringLiteral("/");
        mCompany = Options().CompanyName;
        mLogo = Options().CompanyLogoFile;
        Options().CompanyName = QStringLiteral("Test Company Ltd");
        Options().CompanyLogoFile.clear();
    }
    void TearDown() override
    {
        QLocale::setDefault(mLocale);
        gStrDateSep = mDateSep;
        Options().CompanyName = mCompany;
        Options().CompanyLogoFile = mLogo;
        ResetBranding();
    }

    // "Site A": 8 hours of broadband data from 05/03/2024 09:00, L10 88.2 dB,
    // `intervals` one-minute intervals of LAeq 85.3 dB each, instrument TK257
    // serial 12345, last user calibration 05/03/2024.
    static std::shared_ptr<clsLog> siteA(int intervals, qint16 mode = clsLog::modeBroadband())
    {
        auto log = std::make_shared<clsLog>();
        log->setMode(mode);
        log->setFreqWeightA(QStringLiteral("A"));
        log->setTimeWeightA(QStringLiteral("Fast"));
        log->Interval = 60;
        SetSiteAValues(*log);
        log->CalibDate.setDate(QStringLiteral("05/03/2024"));
        log->IsLnNumbersOn = true;
        log->setLnNumberA(1, 10);
        log->LnCumA(1, 0).setValue(88.2f);
        log->DoseHourA().setValue(13.4f);
        PlotOnly(log->objLogOptions, 1, 1, {P::eLeq});
        PlotOnly(log->objLogOptions, 2, 1, {});
        PlotOnly(log->objLogOptions, 1, 2, {P::eLeq, P::eLmax});
        PlotOnly(log->objLogOptions, 2, 2, {});
        for (int i = 0; i < intervals; ++i) {
            clsLogInterval item;
            item.Initialize(log->objLogShared);
            item.mLngInterval = log->Interval;
            item.SampleDate.setDate(QStringLiteral("05/03/2024"));
            item.SampleTime.setTimeFromSeconds(9 * 3600 + 60 * i);
            item.LeqA(0).setValue(85.3f);
            item.LmaxA(0).setValue(97.2f);
            item.LeqB.setValue(79.0f);
            log->LogIntervals.Add(item);
        }
        return log;
    }

    static std::shared_ptr<clsInsData> dataSet(const std::shared_ptr<clsLog> &log)
    {
        auto d = std::make_shared<clsInsData>();
        d->InsSerial = QStringLiteral("12345");
        d->setInsName(QStringLiteral("TK257"));
        log->InsName = d->InsName();
        d->AddLog(log);
        return d;
    }

    PdfText print(const std::shared_ptr<clsLog> &log, bool intervals, bool modified)
    {
        QFile::remove(chooser.path);
        report.Printout(log, dataSet(log), intervals, modified);
        return ReadPdfText(chooser.path);
    }

    QTemporaryDir dir;
    PdfChooser chooser;
    FakeShell shell;
    frmPrint report;

private:
    QLocale mLocale;
    QString mDateSep, mCompany, mLogo;
};

TEST_F(ReportPrintTest, HeaderAndDetailsOfTheFirstPage)
{
    auto log = siteA(480);
    // The time its LEP,d(ET) and Dose %(ET) are over, not the usual 8 hours.
    log->objLogOptions.ExposureTime = 10.5f;
    const PdfText pdf = print(log, false, false);
    ASSERT_TRUE(pdf.ok);
    EXPECT_TRUE(shell.messages.isEmpty());
    EXPECT_EQ(chooser.presets, QList<int>{1});
    const QList<PrintedLine> lines = Lines(pdf, 1);

    // The company above the title, both ending 2.5 cm before the printable area's
    // right edge; the title's foot on the foot of the logo's band (3.5 cm).
    const PrintedLine *company = FindLine(lines, QStringLiteral("Test Company Ltd"));
    const PrintedLine *title = FindLine(lines, QStringLiteral("Site A - Broadband Report"));
    ASSERT_TRUE(company && title);
    const double rightEdge = kMarginCm + 19.0 - 2.5;
    EXPECT_NEAR(company->words.last().box.right(), rightEdge, kToleranceCm);
    EXPECT_NEAR(title->words.last().box.right(), rightEdge, kToleranceCm);
    EXPECT_LT(company->top, title->top);
    EXPECT_NEAR(title->words.last().box.bottom(), kMarginCm + 3.5, 0.15);

    struct Detail {
        const char *caption;
        const char *value;   // "" for a line with nothing after its caption
    };
    const Detail details[] = {
        {"Log Name", "Site A"},
        {"Instrument", "TK257"},
        {"Serial Number", "12345"},
        {"Halwick Calibration Due", ""},   // an unset date prints empty
        {"Last User Calibration", "Tuesday, 5 March 2024"},
        {"Log Start Date", "Tuesday, 5 March 2024"},
        {"Log Start Time", "09:00:00"},
        {"Log End Time", "17:00:00"},
        {"Log Length", "8 hours"},
        {"Log Interval Length", "1 min"},
        {"Log Type", "Broadband"},
        {"Ln's Recorded", "Yes"},
        {"Criterion Level", "85"},
        {"Exchange Rate", "3"},
        {"Exposure Time", "10:30:00"},
        {"Log Location", "......................................................"},
        {"Recorded By", "......................................................"},
        {"Signature", "......................................................"},
    };
    double previousTop = 0;
    for (const Detail &d : details) {
        const QString caption = QString::fromUtf8(d.caption);
        const PrintedLine *line = FindLine(lines, caption);
        ASSERT_TRUE(line) << d.caption << "\n" << LineTexts(pdf, 1).join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(line->top, previousTop) << d.caption;
        previousTop = line->top;
        EXPECT_NEAR(line->words.first().box.left(), kMarginCm + 1.5, kToleranceCm) << d.caption;
        const QString value = line->text().mid(caption.size()).trimmed();
        EXPECT_EQ(value, QString::fromUtf8(d.value)) << d.caption;
        if (!value.isEmpty()) {
            const int first = int(caption.count(QLatin1Char(' '))) + 1;
            EXPECT_NEAR(line->words[first].box.left(), kMarginCm + 7.0, kToleranceCm) << d.caption;
        }
    }
}

TEST_F(ReportPrintTest, CumulativeDataTableOnItsOwnPageAfterTheChart)
{
    struct Case {
        int orientation;
        int intervals;
        int chartPage;   // 0: no chart
        int tablePage;
    };
    for (const Case c : {Case{1, 10, 1, 2}, Case{2, 10, 2, 3}, Case{1, 0, 0, 2}, Case{2, 0, 0, 2}}) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << ", " << c.intervals << " intervals");
        chooser.orientation = c.orientation;
        const PdfText pdf = print(siteA(c.intervals), false, false);
        ASSERT_TRUE(pdf.ok);
        EXPECT_EQ(pdf.pages, c.tablePage);
        // Every page starts with the header.
        for (int p = 1; p <= pdf.pages; ++p)
            EXPECT_TRUE(LineTexts(pdf, p).contains(QStringLiteral("Site A - Broadband Report"))) << p;
        // The chart's legend names the plotted series.
        for (int p = 1; p <= pdf.pages; ++p)
            EXPECT_EQ(pdf.pageText(p).contains(QStringLiteral("LAeq")) && p != c.tablePage, p == c.chartPage) << p;
        EXPECT_EQ(PagesWithLine(pdf, QStringLiteral("Cumulative Data: Tuesday, 5 March 2024,09:00")),
                  QList<int>{c.tablePage});
    }

    // The rows of the table, as the page shows them (portrait, with intervals).
    chooser.orientation = 1;
    const PdfText pdf = print(siteA(10), false, false);
    const QList<PrintedLine> lines = Lines(pdf, 2);
    const QStringList texts = LineTexts(pdf, 2);
    for (const char *row : {"Data", "Frequency Weighting A", "Time Weighting Fast", "Mode: Broadband", "LAeq/ 85.3 dB",
                            "Dose %(ET) 107.2 %", "Dose Per Hour % 13.4 %", "L10 88.2 dB"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(row))) << row << "\n" << texts.join(QLatin1Char('\n')).toStdString();
    // Only the Ln in use has a row: the table ends with L10.
    EXPECT_EQ(texts.last(), QStringLiteral("L10 88.2 dB"));
    // Values start in the second column, the width of "XXFrequency WeightingXX" times 1.3 to the right.
    const PrintedLine *leq = FindLine(lines, QStringLiteral("LAeq/"));
    const PrintedLine *dose = FindLine(lines, QStringLiteral("Dose %(ET)"));
    ASSERT_TRUE(leq && dose);
    EXPECT_NEAR(leq->words[1].box.left(), dose->words[2].box.left(), kToleranceCm);
    EXPECT_GT(leq->words[1].box.left(), kMarginCm + 1.5 + 5.0);
}

TEST_F(ReportPrintTest, ChannelBHasAColumnOfItsOwnAndAnIntervalTableOfItsOwn)
{
    // Three minutes: too short for a cumulative Ln of channel A.
    auto log = siteA(3);
    log->IsChannelBOn = true;
    log->setFreqWeightB(QStringLiteral("C"));
    log->LeqCumB.setValue(80.1f);
    PlotOnly(log->objLogOptions, 2, 1, {P::eLeq});
    PlotOnly(log->objLogOptions, 2, 2, {P::eLeq});
    const PdfText pdf = print(log, true, false);
    ASSERT_TRUE(pdf.ok);
    ASSERT_EQ(pdf.pages, 4);   // details and chart, table, channel A intervals, channel B intervals
    const QStringList table = LineTexts(pdf, 2);
    EXPECT_TRUE(table.contains(QStringLiteral("Channel A Channel B"))) << table.join(QLatin1Char('\n')).toStdString();
    const QList<PrintedLine> tableLines = Lines(pdf, 2);
    const PrintedLine *leq = FindLine(tableLines, QStringLiteral("LAeq/LCeq"));
    ASSERT_TRUE(leq) << table.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(leq->text(), QStringLiteral("LAeq/LCeq 85.3 dB 80.1 dB"));
    EXPECT_EQ(table.last(), QStringLiteral("L10"));
    EXPECT_TRUE(LineTexts(pdf, 3).contains(QStringLiteral("Channel A")));
    EXPECT_TRUE(LineTexts(pdf, 3).contains(QStringLiteral("09:00:00 85.3 dB 97.2 dB")));
    EXPECT_TRUE(LineTexts(pdf, 4).contains(QStringLiteral("Channel B")));
    EXPECT_TRUE(LineTexts(pdf, 4).contains(QStringLiteral("09:00:00 79.0 dB")));
}

TEST_F(ReportPrintTest, FrequencyDataFollowsTheTableInPortraitAndHasItsOwnPageInLandscape)
{
    struct Case {
        qint16 mode;
        int orientation;
        int blocks;
        int page;
    };
    for (const Case c : {Case{clsLog::modeFullOctave(), 1, 1, 2}, Case{clsLog::modeThirdOctave(), 1, 3, 2},
                         Case{clsLog::modeFullOctave(), 2, 1, 3}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", orientation " << c.orientation);
        chooser.orientation = c.orientation;
        auto log = siteA(0, c.mode);
        log->LeqCumA(1).setValue(60.0f);
        const PdfText pdf = print(log, false, false);
        ASSERT_TRUE(pdf.ok);
        EXPECT_EQ(pdf.pages, c.page);
        EXPECT_EQ(PagesWithLine(pdf, QStringLiteral("Frequency Data")), QList<int>{c.page});
        int blocks = 0;
        for (const PrintedLine &l : Lines(pdf, c.page))
            if (l.words.first().text == QStringLiteral("Freq(Hz)")) {
                ++blocks;
                EXPECT_EQ(l.words.size(), 12) << l.text().toStdString();   // the caption and 11 bands
            }
        EXPECT_EQ(blocks, c.blocks);
        const QList<PrintedLine> lines = Lines(pdf, c.page);
        const PrintedLine *leq = FindLine(lines, QStringLiteral("LAeq 60"));
        EXPECT_TRUE(leq) << LineTexts(pdf, c.page).join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ReportPrintTest, IntervalReportRunsOverPagesAndMarksRemovedIntervalsOfAModifiedReport)
{
    auto log = siteA(100);
    log->LogIntervals.CutIntervals = {QStringLiteral("76~76")};
    PdfText pdf = print(log, true, true);
    ASSERT_TRUE(pdf.ok);
    ASSERT_EQ(pdf.pages, 5);   // details and chart, table, 100 intervals on three pages
    for (int p = 1; p <= pdf.pages; ++p)
        EXPECT_TRUE(LineTexts(pdf, p).contains(QStringLiteral("Modified Report"))) << p;
    for (int p = 3; p <= 5; ++p) {
        const QStringList texts = LineTexts(pdf, p);
        EXPECT_TRUE(texts.contains(QStringLiteral("Interval: Tuesday, 5 March 2024,09:00"))) << p;
        EXPECT_TRUE(texts.contains(QStringLiteral("Interval LAeq Amin Amax Apeak LEP,d(ET) LE"))) << p;
    }
    EXPECT_TRUE(pdf.find(QStringLiteral("10:15:00*")));
    EXPECT_FALSE(pdf.find(QStringLiteral("10:14:00*")));
    const QString footnote = QStringLiteral("* indicates this interval has been removed from calculations");
    EXPECT_EQ(PagesWithLine(pdf, footnote), QList<int>{5});

    // Rows per page: the first pages are full, the last holds the rest.
    QList<QList<PrintedLine>> rows(3);
    for (int p = 3; p <= 5; ++p)
        for (const PrintedLine &l : Lines(pdf, p))
            if (l.words.first().text.startsWith(QLatin1Char('0')) || l.words.first().text.startsWith(QLatin1Char('1')))
                rows[p - 3] << l;
    EXPECT_EQ(rows[0].size(), rows[1].size());
    EXPECT_EQ(rows[0].size() * 2 + rows[2].size(), 100);
    ASSERT_GT(rows[2].size(), 1);
    // A page holds one row more than fits above a reserve of 3.5 cm: the last row
    // of a full page starts between one and two lines below 3 cm above the foot.
    const double L = rows[0][1].top - rows[0][0].top;
    const double foot = kMarginCm + 27.7;
    EXPECT_GT(rows[0].last().top, foot - 3.0 + L - kToleranceCm);
    EXPECT_LT(rows[0].last().top, foot - 3.0 + 2 * L + kToleranceCm);
    // The footnote stands one line below the last row.
    const QList<PrintedLine> lastPage = Lines(pdf, 5);
    const PrintedLine *note = FindLine(lastPage, QStringLiteral("* indicates"));
    ASSERT_TRUE(note);
    EXPECT_NEAR(note->top - rows[2].last().top, 2 * L, 0.15);

    // Not marked modified: no mark, no footnote, whatever is excluded.
    pdf = print(log, true, false);
    ASSERT_TRUE(pdf.ok);
    EXPECT_TRUE(PagesWithLine(pdf, QStringLiteral("Modified Report")).isEmpty());
    EXPECT_TRUE(pdf.find(QStringLiteral("10:15:00")));
    EXPECT_TRUE(PagesWithLine(pdf, footnote).isEmpty());
}

// A log whose first range of intervals could not be loaded printed every
// interval's values blank (its columns were chosen from the missing intervals)
// and the missing ones at 00:00:00. The intervals that loaded print their values
// and the missing ones print as empty rows.
TEST_F(ReportPrintTest, IntervalReportOfALogWithMissingIntervals)
{
    auto log = siteA(30);
    for (int i = 1; i <= 10; ++i)
        log->LogIntervals.Record(i) = NotLoadedRecord();
    log->SetPlottableValues();
    const PdfText pdf = print(log, true, false);
    ASSERT_TRUE(pdf.ok);
    EXPECT_FALSE(pdf.find(QStringLiteral("00:00:00")));
    EXPECT_FALSE(pdf.find(QStringLiteral("09:09:00")));
    const QList<PrintedLine> lines = Lines(pdf, 3);
    for (const char *time : {"09:10:00", "09:29:00"}) {
        const PrintedLine *row = FindLine(lines, QLatin1String(time));
        ASSERT_TRUE(row) << time << '\n' << LineTexts(pdf, 3).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(row->text().startsWith(QLatin1String(time) + QStringLiteral(" 85.3 dB 97.2 dB")))
            << row->text().toStdString();
    }
}

TEST_F(ReportPrintTest, TheCompanyLogoIsTriedForEveryReport)
{
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    const QString notAPicture = dir.filePath(QStringLiteral("logo.txt"));
    QImage picture(37, 23, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(logo));
    QFile text(notAPicture);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();

    // In this order: the built-in logo stands in for a missing or broken file, and
    // a logo set afterwards is still used.
    struct Case {
        QString file;
        bool companyLogo;
    };
    for (const Case &c : {Case{QString(), false}, Case{notAPicture, false}, Case{logo, true},
                          Case{dir.filePath(QStringLiteral("gone.png")), false}}) {
        SCOPED_TRACE(c.file.toStdString());
        Options().CompanyLogoFile = c.file;
        const PdfText pdf = print(siteA(0), false, false);
        ASSERT_TRUE(pdf.ok);
        EXPECT_EQ(PdfImageSizes(chooser.path).contains(QStringLiteral("37x23")), c.companyLogo);
        EXPECT_TRUE(shell.messages.isEmpty());
    }
}

TEST_F(ReportPrintTest, PrintingLeavesTheClipboardAsItWas)
{
    auto *files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/data/site-a.xml"))});
    QApplication::clipboard()->setMimeData(files);
    const PdfText pdf = print(siteA(10), true, false);
    ASSERT_TRUE(pdf.ok);
    ASSERT_EQ(pdf.pages, 3);
    const QMimeData *after = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->urls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/data/site-a.xml"))});
}

TEST_F(ReportPrintTest, CancelAndAPrinterThatCannotStartPrintNothing)
{
    chooser.cancel = true;
    print(siteA(10), true, false);
    EXPECT_FALSE(QFile::exists(chooser.path));
    EXPECT_TRUE(shell.messages.isEmpty());

    chooser.cancel = false;
    chooser.path = dir.filePath(QStringLiteral("no-such-folder/report.pdf"));
    print(siteA(10), true, false);
    EXPECT_FALSE(QFile::exists(chooser.path));
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].title, QStringLiteral("Error Connecting to Printer"));
    EXPECT_TRUE(shell.messages[0].prompt.contains(QStringLiteral(": "))) << shell.messages[0].prompt.toStdString();
}

} // namespace
