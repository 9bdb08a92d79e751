// The sample file that corvexpro-sample writes, opened as a user opens it: every
// log shows the levels it holds, with its weightings, on the interval chart and
// on the Cumultv (Data) tab.

#include "JourneyTesting.h"

#include "ChartControl.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

using namespace journey;

namespace {

class SampleJourney : public JourneyTest {
protected:
    // The captions of the interval chart's bars, the padding's empty ones left out.
    static QStringList barCaptions(frmExplorer &w)
    {
        ChartControl *chart = w.chaTab(eTabIntervalsGraph);
        QStringList captions;
        for (int r = 1; chart && r <= chart->RowCount(); ++r)
            if (!chart->RowLabelAt(r).isEmpty())
                captions.append(chart->RowLabelAt(r));
        return captions;
    }
};

TEST_F(SampleJourney, EveryLogShowsItsLevelsWithItsWeightings)
{
    mdiMain &main = start({writeSample()});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    ASSERT_EQ(gColFiles.count(), 1);
    const auto file = gColFiles.item(1);

    struct Case {
        int dataSet;
        int position;
        const char *name;
        bool channelB;
    };
    const Case cases[] = {
        {1, 1, "Press line", true},
        {1, 2, "Grinding bay", true},
        {2, 1, "Pump room", false},
        {2, 2, "Boiler room", false},
    };
    const QRegularExpression percentile(QStringLiteral("^\\(L\\d+\\) \\d+\\.\\d$"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openLog(w, logKey(*file, c.position, c.dataSet));
        ASSERT_EQ(w.mObjLog()->Name, QString::fromLatin1(c.name));

        // The interval chart draws the A-weighted minimum too, and channel B's
        // levels under its own weighting, C.
        clickTab(w, eTabIntervalsGraph);
        const QStringList bars = barCaptions(w);
        // A log of one channel names no channel.
        const QString a = c.channelB ? QStringLiteral(" (CHA)") : QString();
        QStringList expected{"LAeq" + a, "Amin" + a, "Amax" + a};
        if (c.channelB)
            expected << QStringLiteral("LCeq (CHB)") << QStringLiteral("Cmin (CHB)") << QStringLiteral("Cmax (CHB)");
        for (const QString &bar : expected)
            EXPECT_TRUE(bars.contains(bar)) << bar.toStdString() << " not in " << bars.join(", ").toStdString();

        // The tab of the cumulative values has a value wherever it has a caption
        // of a level the log holds.
        clickTab(w, eTabCumulativeData);
        EXPECT_FALSE(w.lblLmin(0)->text().isEmpty());
        EXPECT_FALSE(w.lblLmax(0)->text().isEmpty());
        for (int n = 0; n < 7; ++n)
            EXPECT_TRUE(percentile.match(w.lblLn(n)->text()).hasMatch()) << n << ": " << w.lblLn(n)->text().toStdString();
        if (c.channelB) {
            EXPECT_EQ(w.lblFrqWgt(1)->text(), "C");
            EXPECT_EQ(w.lblTimeWgt(1)->text(), "F");
            EXPECT_FALSE(w.lblLmin(1)->text().isEmpty());
            EXPECT_EQ(w.lblLminB(1)->text(), w.lblLmin(1)->text()) << "the compact panel agrees";
        }
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// The README's picture (docs/corvexpro.png is this journey's last window, taken
// on the virtual X display): the sample's Grinding bay on the Full Log tab with
// the full channel-A panel, whose figures a reader can check against each
// other: LE is LAeq plus 10 log of the seconds measured, LEP,d(ET) is LAeq held
// over the exposure time, LEP,d(MT) the measured time's share of 8 hours, and
// the doses follow from LEP,d and the criterion at the exchange rate of 3 dB.
TEST_F(SampleJourney, TheReadmePictureShowsFiguresThatAgreeWithEachOther)
{
    mdiMain &main = start({writeSample()});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1), 2, 1));
    ASSERT_EQ(w.mObjLog()->Name, "Grinding bay");
    clickTab(w, eTabFullLog);
    QTest::mouseClick(w.optCumPanels(1), Qt::LeftButton, {}, QPoint(8, w.optCumPanels(1)->height() / 2));
    ASSERT_TRUE(w.fraDefaultData(2)->isVisible());

    // The note under the chart.
    const QString note = w.chaTab(eTabFullLog)->FootnoteText();
    const auto noted = [&note](const char *label) {
        const QRegularExpression re(QRegularExpression::escape(QString::fromLatin1(label))
                                    + QStringLiteral(":\\s+(\\S+)"));
        const QRegularExpressionMatch m = re.match(note);
        EXPECT_TRUE(m.hasMatch()) << label << " not in " << note.toStdString();
        return m.captured(1);
    };
    const auto number = [](const QString &text) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        EXPECT_TRUE(ok) << text.toStdString();
        return v;
    };
    EXPECT_EQ(noted("Exchange"), "3.0");
    const double criterion = number(noted("Criterion"));
    const double laeq = number(noted("LAeq"));
    const double le = number(noted("LE"));
    const double doseET = number(noted("Dose %(ET)"));
    const double doseMT = number(noted("Dose %(MT)"));
    const QTime from = QTime::fromString(note.section(QStringLiteral("Log Start:"), 1).section(QStringLiteral(", "), 1, 1).left(8));
    const QTime to = QTime::fromString(note.section(QStringLiteral("Log End:"), 1).section(QStringLiteral(", "), 1, 1).left(8));
    ASSERT_TRUE(from.isValid() && to.isValid()) << note.toStdString();
    const double measured = from.secsTo(to) / 3600.0;
    ASSERT_DOUBLE_EQ(measured, 2.0);

    // The panel shows the note's figures, and the ones the note leaves out.
    EXPECT_EQ(w.lblLeqA(2)->text(), noted("LAeq"));
    EXPECT_EQ(w.lblDoseETA(1)->text(), noted("Dose %(ET)"));
    EXPECT_EQ(w.lblDoseMTA(1)->text(), noted("Dose %(MT)"));
    EXPECT_EQ(w.lblLE(2)->text(), noted("LE"));
    const QTime exposure = QTime::fromString(w.lblExpTimeA(1)->text());
    ASSERT_TRUE(exposure.isValid()) << w.lblExpTimeA(1)->text().toStdString();
    const double et = QTime(0, 0).secsTo(exposure) / 3600.0;
    const double lepdET = number(w.lblLepdETA(1)->text());
    const double lepdMT = number(w.lblLepdMTA(1)->text());

    // Each figure is shown to a tenth: what follows from a rounded one may be
    // off by what a twentieth of a decibel makes of it.
    const double dB = 0.05 + 0.05 + 1e-9;
    EXPECT_NEAR(le, laeq + 10 * std::log10(measured * 3600), dB);
    EXPECT_NEAR(lepdET, laeq + 10 * std::log10(et / 8), dB) << "the level held over the exposure time";
    EXPECT_NEAR(lepdMT, laeq + 10 * std::log10(measured / 8), dB);
    const auto dose = [criterion](double lepd) { return 100 * std::pow(10.0, (lepd - criterion) / 10); };
    EXPECT_NEAR(doseET, dose(laeq) * et / 8, dose(laeq + 0.05) - dose(laeq) + 0.05);
    EXPECT_NEAR(doseMT, doseET * measured / et, 0.05 + 0.05 * measured / et);
    EXPECT_GT(doseET, 100) << "over the criterion: a figure worth checking";
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

} // namespace
