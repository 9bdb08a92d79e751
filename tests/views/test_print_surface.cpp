// Printing in centimetres: what is printed to a PDF is read back with its positions
// (pdftotext of poppler-utils) and compared with where the surface was told to put it.

#include "ChartControl.h"
#include "PdfText.h"
#include "PrintSurface.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The page's margins: the printable area starts this far from the paper's corner.
constexpr double kMarginCm = 1.0;
// Positions read back from a PDF carry the font's own idea of its ascent and the
// tool's rounding; a millimetre is well below any layout step of the reports.
constexpr double kToleranceCm = 0.1;

// Each test gets a fresh A4 PDF printer at high resolution with 10 mm margins on all four sides,
// which matches kMarginCm. Each test builds its own PrintSurface on that printer and reads the
// file back with read().
class PrintSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp ends the test before its body runs, so machines without poppler-utils
        // report the tests as skipped instead of failed.
        if (!PdfToolsAvailable())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("out.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // The surface measures from the printable area and pdftotext measures from the paper's
        // corner, so every expected position adds these 10 mm (kMarginCm).
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    }

    PdfText read() { return ReadPdfText(path); }

    QTemporaryDir dir;
    QString path;
    QPrinter printer{QPrinter::HighResolution};
};

TEST_F(PrintSurfaceTest, PrintedTextStandsAtThePrintPositionAndMovesToTheNextLine)
{
    PrintSurface surface(&printer);
    surface.SetFontName(QStringLiteral("Arial"));
    surface.SetFontSize(10);
    // One line's height in the current font, measured before printing so the expected positions of
    // later lines can be computed from it.
    const double line = surface.TextHeight(QStringLiteral("Xy"));
    surface.SetCurrentX(1.5);
    surface.SetCurrentY(1.5);
    surface.Print(QStringLiteral("Alpha"));
    // Print acts as a whole line: afterwards X returns to 0 and Y moves down one line, here from
    // 1.5 to 1.5 + line.
    EXPECT_DOUBLE_EQ(surface.CurrentX(), 0.0);
    EXPECT_DOUBLE_EQ(surface.CurrentY(), 1.5 + line);
    surface.SetCurrentX(4);
    surface.Print(QStringLiteral("Beta"));
    // An empty Print still moves Y down a line. So Alpha is at 1.5, Beta at 1.5 + line, the blank
    // at 1.5 + 2·line and Gamma at 1.5 + 3·line.
    surface.Print(QString());   // an empty line
    surface.SetCurrentX(6.3);
    surface.Print(QStringLiteral("Gamma"));
    ASSERT_TRUE(surface.EndDoc());

    const PdfText pdf = read();
    ASSERT_TRUE(pdf.ok);
    EXPECT_EQ(pdf.pages, 1);
    const struct {
        const char *word;
        double x, y;
    } cases[] = {{"Alpha", 1.5, 1.5}, {"Beta", 4, 1.5 + line}, {"Gamma", 6.3, 1.5 + 3 * line}};
    for (const auto &c : cases) {
        // find gives null for a word absent from the PDF; the ASSERT ends the test there, so the
        // dereference below never meets null.
        const PdfWord *word = pdf.find(QString::fromLatin1(c.word));
        ASSERT_NE(word, nullptr) << c.word;
        EXPECT_NEAR(word->box.left(), kMarginCm + c.x, kToleranceCm) << c.word;
        EXPECT_NEAR(word->box.top(), kMarginCm + c.y, kToleranceCm) << c.word;
    }
    // 10 pt is 10/72 inch, about 0.35 cm. With line spacing a line comes near 0.4 cm, so a value
    // outside 0.3–0.6 points to wrong units.
    EXPECT_GT(line, 0.3);   // 10 points is about 0.4 cm a line
    EXPECT_LT(line, 0.6);
}

TEST_F(PrintSurfaceTest, TextPrintedOnTheLineContinuesAfterItself)
{
    PrintSurface surface(&printer);
    surface.SetCurrentX(2);
    surface.SetCurrentY(3);
    const double width = surface.TextWidth(QStringLiteral("Left "));
    surface.PrintOnLine(QStringLiteral("Left "));
    // Unlike Print, PrintOnLine keeps Y and moves X by the text's width, so consecutive calls
    // continue along one line.
    EXPECT_DOUBLE_EQ(surface.CurrentX(), 2 + width);
    EXPECT_DOUBLE_EQ(surface.CurrentY(), 3.0);
    surface.PrintOnLine(QStringLiteral("Right"));
    surface.EndDoc();

    const PdfText pdf = read();
    const PdfWord *left = pdf.find(QStringLiteral("Left"));
    const PdfWord *right = pdf.find(QStringLiteral("Right"));
    ASSERT_TRUE(left && right);
    EXPECT_NEAR(right->box.top(), left->box.top(), 0.01);
    // The trailing space makes pdftotext read "Left" as its own word, and "Right" starts after
    // that space, at margin + 2 + width.
    EXPECT_NEAR(right->box.left(), kMarginCm + 2 + width, kToleranceCm);
}

TEST_F(PrintSurfaceTest, MeasuresTextInTheFontInUse)
{
    PrintSurface surface(&printer);
    surface.SetFontName(QStringLiteral("Arial"));
    surface.SetFontSize(10);
    const double width = surface.TextWidth(QStringLiteral("XXFrequency WeightingXX"));
    const double line = surface.TextHeight(QStringLiteral("Xy"));
    // TextHeight counts lines. CR LF makes two lines, so the result is exactly twice one line, and
    // an empty string still counts as one line.
    EXPECT_DOUBLE_EQ(surface.TextHeight(QStringLiteral("one\r\ntwo")), 2 * line);
    EXPECT_DOUBLE_EQ(surface.TextHeight(QString()), line);
    // Multi-line text is as wide as its widest line, and here that line is "three".
    EXPECT_DOUBLE_EQ(surface.TextWidth(QStringLiteral("one\r\nthree")), surface.TextWidth(QStringLiteral("three")));
    surface.SetFontBold(true);
    EXPECT_GT(surface.TextWidth(QStringLiteral("XXFrequency WeightingXX")), width);
    surface.SetFontSize(14);
    EXPECT_GT(surface.TextHeight(QStringLiteral("Xy")), line * 1.2);
    EXPECT_EQ(surface.FontName(), QStringLiteral("Arial"));
    // Measuring alone starts no print job, so no page is counted yet.
    EXPECT_EQ(surface.PageCount(), 0);   // measuring starts no job
}

TEST_F(PrintSurfaceTest, NewPageStartsASecondPageAtItsTopLeftCorner)
{
    PrintSurface surface(&printer);
    surface.Print(QStringLiteral("First"));
    surface.SetCurrentX(5);
    surface.SetCurrentY(10);
    // NewPage puts the position at 0,0 of the new page's printable area, whatever X and Y were
    // before (5 and 10 here).
    surface.NewPage();
    EXPECT_DOUBLE_EQ(surface.CurrentX(), 0.0);
    EXPECT_DOUBLE_EQ(surface.CurrentY(), 0.0);
    surface.Print(QStringLiteral("Second"));
    EXPECT_EQ(surface.PageCount(), 2);
    ASSERT_TRUE(surface.EndDoc());

    const PdfText pdf = read();
    EXPECT_EQ(pdf.pages, 2);
    const PdfWord *second = pdf.find(QStringLiteral("Second"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->page, 2);
    EXPECT_NEAR(second->box.left(), kMarginCm, kToleranceCm);
    EXPECT_NEAR(second->box.top(), kMarginCm, kToleranceCm);
    EXPECT_EQ(pdf.find(QStringLiteral("First"))->page, 1);
}

TEST_F(PrintSurfaceTest, ASurfaceThatDrawsNothingLeavesNoDocument)
{
    {
        PrintSurface surface(&printer);
        // With nothing drawn, EndDoc still reports success, but no job was started and so no file
        // is written.
        EXPECT_TRUE(surface.EndDoc());
        EXPECT_EQ(surface.PageCount(), 0);
    }
    // The check runs after the surface's scope has ended, so its destruction must not create the
    // file either.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(PrintSurfaceTest, ScaleIsThePrintableAreaAndOrientationIsSetBeforeTheJob)
{
    PrintSurface surface(&printer);
    EXPECT_EQ(surface.Orientation(), 1);
    // The PDF page is a whole number of points: within half a millimetre.
    EXPECT_NEAR(surface.ScaleWidth(), 21.0 - 2 * kMarginCm, 0.05);
    EXPECT_NEAR(surface.ScaleHeight(), 29.7 - 2 * kMarginCm, 0.05);
    // Before the first drawing the orientation may change (2 here), and width and height swap.
    ASSERT_TRUE(surface.SetOrientation(2));
    EXPECT_EQ(surface.Orientation(), 2);
    EXPECT_NEAR(surface.ScaleWidth(), 29.7 - 2 * kMarginCm, 0.05);
    EXPECT_NEAR(surface.ScaleHeight(), 21.0 - 2 * kMarginCm, 0.05);
    surface.Print(QStringLiteral("Landscape"));
    // Once Print has started the job, SetOrientation returns false and the orientation stays as it
    // was.
    EXPECT_FALSE(surface.SetOrientation(1));
    EXPECT_EQ(surface.Orientation(), 2);
    surface.EndDoc();
    const PdfText pdf = read();
    ASSERT_NE(pdf.find(QStringLiteral("Landscape")), nullptr);
}

TEST_F(PrintSurfaceTest, LinesAndBoxesLeaveThePositionAtTheirEnd)
{
    PrintSurface surface(&printer);
    surface.Line(1.5, 2, 16.5, 2);
    EXPECT_DOUBLE_EQ(surface.CurrentX(), 16.5);
    EXPECT_DOUBLE_EQ(surface.CurrentY(), 2.0);
    surface.SetFillColor(QColor(185, 228, 255));
    // Box takes two corners, (1.5, 3) and (4, 5), fills with the colour set before it, and leaves
    // the position at the second corner.
    surface.Box(1.5, 3, 4, 5);
    EXPECT_DOUBLE_EQ(surface.CurrentX(), 4.0);
    EXPECT_DOUBLE_EQ(surface.CurrentY(), 5.0);
    EXPECT_TRUE(surface.EndDoc());
    EXPECT_TRUE(QFileInfo(path).size() > 0);
}

TEST_F(PrintSurfaceTest, PicturesAndChartsArePaintedIntoTheirBoxes)
{
    ChartControl chart;
    chart.SetRowCount(3);
    chart.SetColumnCount(1);
    for (int r = 1; r <= 3; ++r)
        chart.SetData(r, 1, 80 + r, false);
    chart.Title().Text = QStringLiteral("Reported");
    chart.Axis(0).Title = QStringLiteral("Intervals");

    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    {
        PrintSurface surface(&printer);
        surface.PaintPicture(logo, 1.5, 1.5, 6, 2);
        surface.SetCurrentY(3);
        // The callback receives the painter and the target box, and the chart renders as if at 900
        // × 600 pixels, fitted into 17 × 11 cm at (1.5, 5).
        surface.PaintPicture([&](QPainter &painter, const QRectF &box) { chart.Render(painter, box, QSize(900, 600)); },
                             1.5, 5, 17, 11);
        EXPECT_DOUBLE_EQ(surface.CurrentY(), 3.0);   // pictures do not move the position
        ASSERT_TRUE(surface.EndDoc());
    }

    const PdfText pdf = read();
    // The chart's box on the paper: surface coordinates plus the margin, as pdftotext measures
    // them.
    const QRectF box(kMarginCm + 1.5, kMarginCm + 5, 17, 11);
    for (const QString &text : {QStringLiteral("Reported"), QStringLiteral("Intervals")}) {
        const PdfWord *word = pdf.find(text);
        ASSERT_NE(word, nullptr) << text.toStdString();
        EXPECT_TRUE(box.contains(word->box)) << text.toStdString();
    }
    const PdfWord *title = pdf.find(QStringLiteral("Reported"));
    EXPECT_NEAR(title->box.center().x(), box.center().x(), 1.0);   // the title is centred over the chart
    EXPECT_LT(title->box.top(), box.top() + 1.5);

    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    ASSERT_TRUE(images.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Only one image line is expected here, so the chart must reach the PDF as text and shapes,
    // not as an image.
    ASSERT_EQ(lines.size(), 3);   // two heading lines, then the one picture
    // simplified() collapses the column padding to single spaces, so width and height read as "
    // 120 40 ".
    EXPECT_TRUE(lines[2].simplified().contains(QStringLiteral(" 120 40 ")));
}

} // namespace
