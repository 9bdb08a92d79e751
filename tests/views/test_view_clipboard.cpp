// Copying views: text tables split into cells, the HTML table built from them, and
// the one set of formats a copy puts on the clipboard.

#include "ChartControl.h"
#include "ViewClipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

namespace {

using Table = QList<QStringList>;

TEST(SplitTextTable, RowsAndCellsOfTheCopiedTexts)
{
    // A column count of 0 splits rows only at line ends. A positive count also wraps one long line
    // into rows of that many cells and pads short rows with empty cells.
    const struct {
        const char *name;
        QString text;
        int columns;
        Table rows;
    } cases[] = {
        {"rows end with CR LF", "a\tb\r\nc\td\r\n", 0, {{"a", "b"}, {"c", "d"}}},
        {"a TAB closing each row of a grid", "No.\tLeq\t\r\n1\t85.0\t\r\n", 2, {{"No.", "Leq"}, {"1", "85.0"}}},
        {"an empty last cell of a grid row", "1\t\t\r\n", 2, {{"1", ""}}},
        {"one long line wrapped in rows", "Time\tA\tB\t10:00\t 1.0\t 2.0\t10:01\t 3.0\t 4.0", 3,
         {{"Time", "A", "B"}, {"10:00", " 1.0", " 2.0"}, {"10:01", " 3.0", " 4.0"}}},
        {"short rows filled", "label\t 5.0\r\nalone\r\n", 2, {{"label", " 5.0"}, {"alone", ""}}},
        {"LF alone ends a line too", "x\ny", 0, {{"x"}, {"y"}}},
        {"nothing", "", 3, {}},
    };
    // Empty text gives no rows at all, even with 3 columns asked for.
    for (const auto &c : cases)
        EXPECT_EQ(SplitTextTable(c.text, c.columns), c.rows) << c.name;
}

TEST(HtmlTable, EveryCellBorderedAndItsTextEscaped)
{
    // The cells carry the padding of a fixed-width text table ("Leq  ") and text that needs HTML
    // escaping.
    const QString html = HtmlTable({{"Leq  ", "<85> & up"}, {"Time", "10:00"}});
    EXPECT_TRUE(html.contains(QStringLiteral("<table")));
    EXPECT_EQ(html.count(QStringLiteral("<tr>")), 2);
    static const QRegularExpression kCell(QStringLiteral("<td style=\"border:1px solid #000000\">"));
    EXPECT_EQ(html.count(kCell), 4);
    // Counting plain "<td" as well as the styled tag shows that every cell has the border style
    // and none lacks it.
    EXPECT_EQ(html.count(QStringLiteral("<td")), 4);
    EXPECT_TRUE(html.contains(QStringLiteral(">&lt;85&gt; &amp; up</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">Leq</td>")));   // the padding of the text table is dropped
}

TEST(ViewClipboard, ATableGoesOnAsPlainTextAndAsHtml)
{
    const QString text = QStringLiteral("No.  \tLeq   \r\n1    \t85.0  \r\n");
    // The text goes on unchanged as plain text, with an HTML table built from the same text split
    // into 2 columns.
    PutTableOnClipboard(text, 2);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), text);
    ASSERT_TRUE(data->hasHtml());
    EXPECT_EQ(data->html().count(QStringLiteral("<tr>")), 2);
    EXPECT_FALSE(data->hasImage());
}

TEST(ViewClipboard, AChartGoesOnAsAPngPictureOfItsSize)
{
    ChartControl chart;
    chart.resize(640, 400);
    chart.SetRowCount(4);
    chart.SetColumnCount(1);
    for (int r = 1; r <= 4; ++r)
        chart.SetData(r, 1, r, false);
    // Plain text goes on first, so the checks below can show that EditCopy replaced the earlier
    // formats instead of adding to them.
    PutOnClipboard(QStringLiteral("before"));
    chart.EditCopy();

    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasText());   // the copy replaced everything
    ASSERT_TRUE(data->hasFormat(QStringLiteral("image/png")));
    QImage png;
    ASSERT_TRUE(png.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
    // The PNG has the widget's size in pixels, and the same picture is offered as image data too.
    EXPECT_EQ(png.size(), QSize(640, 400));
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(640, 400));
}

} // namespace
