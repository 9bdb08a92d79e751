// Edit > Copy and Copy Values on a real Explorer window: what each tab puts on the
// clipboard (plain text, an HTML table, a picture), read back from the clipboard.

#include "CopyPrintTesting.h"

#include <QRadioButton>

using namespace copyprinttest;

namespace {

class CopyTest : public CopyPrintTest {
protected:
    // "Site A" of a TK257: broadband, one-minute intervals from 09:00 on 05/03/2024.
    static std::shared_ptr<clsLog> minuteLog(const QString &name = QStringLiteral("Site A"))
    {
        auto l = log(clsLog::modeBroadband(), name);
        l->StartDate.setDate(QStringLiteral("05/03/2024"));
        l->StartTime.setTime(QStringLiteral("09:00:00"));
        return l;
    }
    // Intervals of LAeq and LAmax from 09:00 on, a minute apart.
    static void addLevels(clsLog &l, std::initializer_list<std::pair<float, float>> levels)
    {
        int n = 0;
        for (const auto &[leq, lmax] : levels)
            addInterval(l, QStringLiteral("05/03/2024"), 9 * 3600 + 60 * n++, [leq = leq, lmax = lmax](clsLogInterval &i) {
                i.LeqA(0).setValue(leq);
                i.LmaxA(0).setValue(lmax);
            });
    }
    frmExplorer &openSiteA(const std::shared_ptr<clsLog> &l)
    {
        return open({dataSet(QStringLiteral("TK257"), {l})}, l);
    }
};

TEST_F(CopyTest, CopyOnAChartTabIsAPictureOfItsContainerAndNothingElse)
{
    auto l = minuteLog();
    plotOnInterval(*l, 1, {P::eLeq, P::eLmax});
    for (qint16 k : {P::eLeq, P::eLmax})
        l->objLogOptions.setIsPlotted(1, 1, k, true);
    addLevels(*l, {{85.3f, 97.25f}, {84.0f, 96.5f}});
    l->LeqCumA(0).setValue(85.3f);
    frmExplorer &w = openSiteA(l);
    for (int t : {eTabFullLog, eTabIntervalsGraph, eTabCumulativeGraph, eTabNoiseRating}) {
        SCOPED_TRACE(t);
        if (!w.tabLog->TabVisible(t))
            continue;   // the noise rating needs octaves: another test copies it
        clickTab(w, t);
        ASSERT_TRUE(w.IsCopyable(false));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        w.copyData(true);
        const QImage picture = clipboardPng();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), w.picTab(t)->size());
        EXPECT_FALSE(clipboard().hasText());
        EXPECT_FALSE(clipboard().hasHtml());
        // A picture of the chart, not an empty square.
        EXPECT_GT(picture.convertToFormat(QImage::Format_Indexed8).colorCount(), 2);
    }
}

TEST_F(CopyTest, FullLogValuesAreOneRowPerIntervalWithAValue)
{
    auto l = minuteLog();
    PlotNothing(l->objLogOptions);
    plotOnInterval(*l, 1, {P::eLeq, P::eLmax});
    addLevels(*l, {{85.3f, 97.25f}, {86.0f, 99.0f}, {84.0f, 96.5f}});
    l->LogIntervals.CutIntervals = {QStringLiteral("2~2")};   // 09:01 left out
    frmExplorer &w = openSiteA(l);
    clickTab(w, eTabFullLog);
    ASSERT_TRUE(w.IsCopyable(true));

    w.copyData(false);
    EXPECT_EQ(clipboardText(), QStringLiteral("Time  \tLAeq\tAmax\r\n"
                                              "09:00 \t 85.3\t 97.25\r\n"
                                              "09:02 \t 84.0\t 96.5\r\n"));
    EXPECT_EQ(HtmlRows(clipboard().html()),
              (QList<QStringList>{{"Time", "LAeq", "Amax"}, {"09:00", "85.3", "97.25"}, {"09:02", "84.0", "96.5"}}));
    EXPECT_FALSE(clipboard().hasImage());
}

TEST_F(CopyTest, GraphValuesAreEachBarsCaptionAndValue)
{
    auto l = minuteLog();
    PlotNothing(l->objLogOptions);
    PlotOnly(l->objLogOptions, 1, 1, {P::eLeq, P::eLmax, P::eDoseET, P::ePa2Hr});
    addLevels(*l, {{85.3f, 97.25f}});
    l->LeqCumA(0).setValue(85.3f);
    l->LmaxCumA(0).setValue(101.7f);
    l->DoseETCumA().setValue(107.2f);
    l->Pa2hCumA().setValue(1.36f);
    frmExplorer &w = openSiteA(l);
    clickTab(w, eTabCumulativeGraph);
    const ChartControl &chart = *w.chaTab(eTabCumulativeGraph);
    ASSERT_EQ(chart.RowCount(), 8) << "two bars, six empty places";

    w.copyData(false);
    // The first series' bar, else the last series' value; the captions as wide
    // as the widest. The empty places that keep the bars' width are no bars:
    // nothing of them is copied.
    EXPECT_EQ(clipboardText(), QStringLiteral("LAeq\t85.3\r\nAmax\t101.7\r\n"));
    EXPECT_EQ(HtmlRows(clipboard().html()), (QList<QStringList>{{"LAeq", "85.3"}, {"Amax", "101.7"}}));

    // In percent the dose and the Pa2h are two series: Pa2h's bar is zero in the
    // dose's row, the dose's is zero in Pa2h's row; each row copies its own bar.
    QAbstractButton *percent = w.optDisplayBy(3);
    ASSERT_TRUE(percent->isVisible() && percent->isEnabled());
    QTest::mouseClick(percent, Qt::LeftButton, {}, QPoint(8, percent->height() / 2));
    ASSERT_EQ(chart.ColumnCount(), 2);
    ASSERT_EQ(chart.RowCount(), 4) << "two bars, two empty places";
    w.copyData(false);
    EXPECT_EQ(clipboardText(), QStringLiteral("Dose %(ET)\t107.2\r\n"
                                              "Pa2Hr     \t1.36\r\n"));
}

// The whole log's Ln values show blank while a range leaves intervals out (no
// Ln of part of a log can be worked out): the Cumulative (Graph) draws no bar for
// them and its Copy Values leaves them empty, as the Data tab does, never 0;
// the level worked out for the intervals kept is drawn and copied as it is.
TEST_F(CopyTest, ABlankLnIsNoBarAndNoNumberInTheCumulativeGraph)
{
    auto l = minuteLog();
    addLevels(*l, {{85.3f, 97.25f}, {84.0f, 96.5f}, {83.0f, 95.0f}});
    l->LeqCumA(0).setValue(84.2f);
    for (const auto &[slot, n, value] : {std::tuple{1, 1, 91.5f}, std::tuple{2, 5, 88.5f}, std::tuple{3, 10, 86.0f}}) {
        l->setLnNumberA(qint16(slot), qint16(n));
        l->LnCumA(qint16(slot), 0).setValue(value);
    }
    PlotNothing(l->objLogOptions);
    for (qint16 k : {P::eLeq, P::eLn1, P::eLn2, P::eLn3})
        l->objLogOptions.setIsPlotted(1, 1, k, true);
    frmExplorer &w = openSiteA(l);
    const auto copied = [&w] {
        w.copyData(false);
        QStringList rows = clipboardText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (QString &row : rows)
            row = row.simplified();
        return rows.mid(0, 4);
    };

    clickTab(w, eTabCumulativeGraph);
    const ChartControl &chart = *w.chaTab(eTabCumulativeGraph);
    EXPECT_EQ(copied(), QStringList({"LAeq 84.2", "L1 91.5", "L5 88.5", "L10 86"})) << "the whole log";

    // The last interval left out.
    l->LogIntervals.CutIntervals << QStringLiteral("3~3");
    l->AmendedDisplayValues();
    clickTab(w, eTabCumulativeData);
    EXPECT_EQ(w.lblLn(0)->text(), QString()) << "the Data tab shows L1 blank";
    clickTab(w, eTabCumulativeGraph);
    for (int r = 2; r <= 4; ++r)
        EXPECT_TRUE(chart.IsNull(r, 1)) << "row " << r << " drawn as " << chart.Value(r, 1);
    EXPECT_EQ(copied(), QStringList({"LAeq 84.2", "L1", "L5", "L10"}));

}

// The noise-rating chart's last series is the measured spectrum; the curves before
// it are no measurement of the log's.
TEST_F(CopyTest, NoiseRatingValuesAreTheMeasuredSpectrum)
{
    auto l = log(clsLog::modeFullOctave(), QStringLiteral("Plant room"));
    l->setFreqWeightA(QStringLiteral("Z"));
    l->setOctaveType(QStringLiteral("Leq"));
    const std::vector<float> levels = {60, 80, 50, 45, 40, 38, 36, 33, 30.5f};
    for (std::size_t i = 0; i < levels.size(); ++i)
        l->LeqCumA(int(i) + 2).setValue(levels[i]);
    frmExplorer &w = open({dataSet(QStringLiteral("TK257"), {l})}, l);
    clickTab(w, eTabNoiseRating);
    ASSERT_TRUE(w.IsCopyable(false));

    w.copyData(false);
    EXPECT_EQ(clipboardText(), QStringLiteral("31.5\t60\r\n63  \t80\r\n125 \t50\r\n250 \t45\r\n500 \t40\r\n"
                                              "1k  \t38\r\n2k  \t36\r\n4k  \t33\r\n8k  \t30.5\r\n"));
    EXPECT_EQ(HtmlRows(clipboard().html()).first(), QStringList({"31.5", "60"}));
}

// The intervals table copies every row, as the interval report prints them: an
// interval left out of the calculation is marked after its time, and a last row
// tells what the mark means.
TEST_F(CopyTest, IntervalsTableListsTheLeftOutIntervalsMarked)
{
    const QString footnote = QStringLiteral("* indicates this interval has been removed from calculations");
    struct Case {
        const char *what;
        QStringList ranges;
        QList<QStringList> rows;   // the cells copied, by row
    } const cases[] = {
        {"none left out", {},
         {{"Time", "LAeq"}, {"", ""}, {"05/03/24 09:00:00", "85.3"}, {"05/03/24 09:01:00", "90.0"},
          {"05/03/24 09:02:00", "84.0"}}},
        {"the second left out", {QStringLiteral("2~2")},
         {{"Time", "LAeq"}, {"", ""}, {"05/03/24 09:00:00", "85.3"}, {"05/03/24 09:01:00*", "90.0"},
          {"05/03/24 09:02:00", "84.0"}, {footnote, ""}}},
        {"every one left out", {QStringLiteral("1~3")},
         {{"Time", "LAeq"}, {"", ""}, {"05/03/24 09:00:00*", "85.3"}, {"05/03/24 09:01:00*", "90.0"},
          {"05/03/24 09:02:00*", "84.0"}, {footnote, ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto l = minuteLog();
        plotOnInterval(*l, 1, {P::eLeq});
        addLevels(*l, {{85.3f, 0}, {90.0f, 0}, {84.0f, 0}});
        l->LogIntervals.CutIntervals = c.ranges;
        frmExplorer &w = openSiteA(l);
        clickTab(w, eTabIntervalsTable);
        ASSERT_TRUE(w.IsCopyable(false));
        ASSERT_FALSE(w.IsCopyable(true)) << "a table has no values apart from its text";

        QString text;
        for (const QStringList &row : c.rows)
            text += (row.at(0) == QStringLiteral("Time") ? QStringLiteral("Time\tLAeq \t") : row.join('\t') + '\t')
                + QStringLiteral("\r\n");
        for (bool copy : {true, false}) {
            SCOPED_TRACE(copy);
            QGuiApplication::clipboard()->clear();
            w.copyData(copy);
            EXPECT_EQ(clipboardText(), text);
            EXPECT_EQ(HtmlRows(clipboard().html()), c.rows);
            EXPECT_FALSE(clipboard().hasImage());
        }
    }
}

TEST_F(CopyTest, ExposureCalculatorIsItsGridWithTheTotals)
{
    auto l = minuteLog();
    giveDoseRows(*l, {{90, 5, "05/03/2024", "07:00:00", 95.0f, "06:00:00"},
                      {85, 3, "05/03/2024", "13:00:00", 88.0f, "01:30:00"},
                      {80, 4, "05/03/2024", "14:30:00", 70.0f, "00:30:00"}});
    frmExplorer &w = openSiteA(l);
    clickTab(w, eTabExpCalc);
    ASSERT_TRUE(w.IsCopyable(false));

    w.copyData(true);
    EXPECT_EQ(clipboardText(),
              QStringLiteral("No.\tCriterion\tExch Rate\tDate\tTime\tNote\tLeq\tExp Time\tLEP,d\tDose %\tInc\t\r\n"
                             "1\t90\t5\t05/03/2024\t07:00:00\t\t95.0\t06:00:00\t93.8\t150.0\tY\t\r\n"
                             "2\t85\t3\t05/03/2024\t13:00:00\t\t88.0\t01:30:00\t80.7\t37.5\tY\t\r\n"
                             "3\t80\t4\t05/03/2024\t14:30:00\t\t70.0\t00:30:00\t58.0\t1.1\tY\t\r\n"
                             "\t\t\t\t\tTOTALS:\t\t08:00:00\t94.0\t188.6\t\t\r\n"));
    const QList<QStringList> rows = HtmlRows(clipboard().html());
    ASSERT_EQ(rows.size(), 5);
    for (const QStringList &row : rows)
        EXPECT_EQ(row.size(), 11);
    EXPECT_EQ(rows.last()[5], QStringLiteral("TOTALS:"));
}

TEST_F(CopyTest, CumulativeDataIsTheSummaryTableForBothCommands)
{
    auto l = minuteLog();
    l->IsChannelBOn = true;
    l->setFreqWeightB(QStringLiteral("C"));
    l->Criterion = 85;
    l->Exchange = 3;
    l->LeqCumA(0).setValue(85.3f);
    l->LeqCumB.setValue(88.1f);
    for (qint16 ch = 1; ch <= 2; ++ch)
        for (qint16 k = 1; k <= P::ParameterCount(); ++k)
            l->objLogOptions.setPlottable(ch, 1, k, true);
    addLevels(*l, {{85.3f, 97.0f}});
    frmExplorer &w = openSiteA(l);
    clickTab(w, eTabCumulativeData);

    for (const bool channelB : {false, true}) {
        SCOPED_TRACE(channelB);
        w.chkChannelB->setChecked(channelB);
        const QString expected = GetSummaryTable(*l, channelB).text;
        ASSERT_TRUE(expected.startsWith(QStringLiteral("Channel A")));
        EXPECT_EQ(expected.contains(QStringLiteral("Channel B")), channelB);
        ASSERT_TRUE(w.IsCopyable(false));
        for (bool copy : {true, false}) {
            QGuiApplication::clipboard()->clear();
            w.copyData(copy);
            EXPECT_EQ(clipboardText(), expected) << copy;
            const QList<QStringList> rows = HtmlRows(clipboard().html());
            ASSERT_FALSE(rows.isEmpty());
            EXPECT_EQ(rows.first().first(), QStringLiteral("Channel A"));
            EXPECT_EQ(rows[1].first(), QStringLiteral("LAeq: 85.3"));
            for (const QStringList &row : rows)
                EXPECT_EQ(row.size(), 4);
        }
    }
}

TEST_F(CopyTest, WithoutADisplayedLogTheClipboardStaysAsItWas)
{
    frmExplorer &w = newWindow();
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's text"));
    for (bool copy : {true, false})
        w.copyData(copy);
    EXPECT_EQ(clipboardText(), QStringLiteral("the user's text"));
    EXPECT_FALSE(w.IsCopyable(false));
}

} // namespace
