// The sample file that corvexpro-sample writes, opened as a user opens it: every
// log shows the levels it holds, with its weightings, on the interval chart and
// on the Cumultv (Data) tab.

#include "JourneyTesting.h"

#include "ChartControl.h"

#include <QLabel>
#include <QProcess>
#include <QRegularExpression>

using namespace journey;

namespace {

class SampleJourney : public JourneyTest {
protected:
    // Runs the sample tool; answers the path of the file it wrote.
    QString writeSample()
    {
        const QString path = home.filePath(QStringLiteral("Documents/sample.xml"));
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(SAMPLE_TOOL), {path});
        EXPECT_TRUE(tool.waitForFinished(120000)) << "the sample tool did not end";
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
        return path;
    }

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

} // namespace
