// The Noise Rating tab of a real Explorer window: the curves NR 0 to NR 120
// over the octave centres 31.5 Hz to 8 kHz, the measured spectrum as the last,
// red series, and the log's noise-rating level in the footnote.

#include "ViewsHpdTesting.h"

using namespace viewshpdtest;

namespace {

using NoiseRatingTabTest = TabViewTest;

const QStringList kCentres = {"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k"};

// The column of the curve NR n.
int curve(int nr)
{
    return nr / 5 + 1;
}

TEST_F(NoiseRatingTabTest, CurvesSpectrumAndLevelOfAnOctaveLog)
{
    // 31.5 Hz to 8 kHz, with loud 16 Hz and 16 kHz bands that have no curves.
    const std::vector<float> levels = {60, 80, 50, 45, 40, 38, 36, 33, 30};
    auto log = octaveLog({60, 80, 50, 45, 40, 38, 36, 33, 30, 140});
    log->Name = QStringLiteral("Plant room");
    log->objLogOptions.ChartLineWidth = 35;
    frmExplorer &w = openLog(log);
    clickTab(w, eTabNoiseRating);

    const ChartControl &ch = chart(w, eTabNoiseRating);
    EXPECT_EQ(ch.ChartType(), int(ChartLine2D));
    EXPECT_FALSE(ch.ShowLegend());
    EXPECT_EQ(ch.Title().Text, QStringLiteral("Plant room Noise Rating Curves"));
    EXPECT_EQ(rowLabels(ch), kCentres);
    QStringList columns;
    for (int nr = 0; nr <= 120; nr += 5)
        columns << QString::number(nr);
    columns << QStringLiteral("0");   // the measured spectrum
    EXPECT_EQ(columnLabels(ch), columns);

    // 63 Hz: (80 - 35.4) / 0.79 = 56.46, the highest band rating.
    EXPECT_EQ(ch.FootnoteText(), QStringLiteral("Noise Rating Level = 57    "));
    EXPECT_EQ(ch.Footnote().Location, int(ChartLocationBottom));
    EXPECT_EQ(oneDecimal(ch.Value(2, curve(50))), QStringLiteral("74.9"));
    EXPECT_EQ(oneDecimal(ch.Value(5, curve(50))), QStringLiteral("53.5"));
    EXPECT_EQ(oneDecimal(ch.Value(6, curve(120))), QStringLiteral("120.0")) << "1 kHz: the curve's own number";
    const std::vector<double> measured = columnValues(ch, 26);
    ASSERT_EQ(measured.size(), levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(measured[i], double(levels[i])) << qPrintable(kCentres[int(i)]);

    for (int c = 1; c <= 26; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(ch.Series(c).PenColor, c == 26 ? QColor(255, 0, 0) : QColor(0, 0, 0));
        EXPECT_EQ(ch.Series(c).PenWidth, 35);
        EXPECT_TRUE(ch.Series(c).SecondaryAxis);
    }
    // Every series is read against the visible scale of -30 to 150 dB.
    EXPECT_TRUE(ch.Axis(2).Hide);
    EXPECT_FALSE(ch.Axis(1).ValueAuto);
    EXPECT_EQ(ch.Axis(1).Minimum, -30);
    EXPECT_EQ(ch.Axis(1).Maximum, 150);
    EXPECT_EQ(ch.Axis(1).MajorDivision, 6);
    EXPECT_EQ(w.chaTab(eTabNoiseRating)->AxisRange(1), qMakePair(-30.0, 150.0));
    EXPECT_EQ(ch.Axis(0).Title, QStringLiteral("Octave band centre frequency, Hz"));
    EXPECT_EQ(ch.Axis(1).Title, QStringLiteral("Sound pressure level of band, dB relative to 20 uPa"));
    EXPECT_EQ(ch.Series(1).FillColor, QColor(0, 0, 255));
    EXPECT_EQ(ch.Series(2).FillColor, QColor(96, 0, 128));
}

// A third-octave log is rated on its octaves, each the energy sum of its three
// thirds, not on the single third at each centre.
TEST_F(NoiseRatingTabTest, AThirdOctaveLogIsRatedOnItsOctaves)
{
    auto log = std::make_shared<clsLog>();
    log->setMode(clsLog::modeThirdOctave());
    log->Name = QStringLiteral("Thirds");
    log->setFreqWeightA(QStringLiteral("Z"));
    for (int b = 1; b <= log->LastBand(); ++b)
        log->LeqCumA(b).setValue(30);
    // Three thirds of 50 dB round 1 kHz: 54.8 dB, so NR 55 at 1 kHz (a = 0, b = 1).
    for (const char *third : {"800", "1k", "1.25k"})
        log->LeqCumA(QString::fromLatin1(third)).setValue(50);
    frmExplorer &w = openLog(log);
    clickTab(w, eTabNoiseRating);

    const ChartControl &ch = chart(w, eTabNoiseRating);
    EXPECT_EQ(rowLabels(ch), kCentres);
    EXPECT_EQ(oneDecimal(ch.Value(6, 26)), QStringLiteral("54.8"));
    EXPECT_EQ(oneDecimal(ch.Value(9, 26)), QStringLiteral("34.8"));
    EXPECT_EQ(ch.FootnoteText(), QStringLiteral("Noise Rating Level = 55    "));
}

// The curves are unweighted: an A-weighted log is rated on its bands converted
// to Z, the footnote says so, and the log keeps its own values; a Z-weighted log
// is rated as it is. Drawing the tab asks nothing.
TEST_F(NoiseRatingTabTest, AnAWeightedLogIsRatedOnUnweightedBands)
{
    const std::vector<float> levels = {40, 52, 60, 64, 66, 65, 62, 58, 50, 45};
    struct Case {
        const char *weighting;
        const char *footnote;
        const char *at31;   // the spectrum drawn at 31.5 Hz
    };
    const Case cases[] = {
        {"A", "Noise Rating Level = 67    Octave bands converted from A to Z weighting    ", "79.4"},
        {"Z", "Noise Rating Level = 65    ", "40.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.weighting);
        auto log = octaveLog(levels, QString::fromLatin1(c.weighting));
        frmExplorer &w = openLog(log);
        clickTab(w, eTabNoiseRating);
        log->AmendedDisplayValues();   // drawn again
        const ChartControl &ch = chart(w, eTabNoiseRating);
        EXPECT_EQ(ch.FootnoteText(), QString::fromLatin1(c.footnote));
        EXPECT_EQ(oneDecimal(ch.Value(1, 26)), QString::fromLatin1(c.at31));
        EXPECT_TRUE(shell.messages.isEmpty());
        EXPECT_EQ(log->FreqWeightA(), QString::fromLatin1(c.weighting));
        for (std::size_t i = 0; i < levels.size(); ++i)
            EXPECT_EQ(log->LeqCumA(int(i) + 2).CalcValue(), levels[i]);
        windows.clear();
        host.windows.clear();
    }
}

// The tab draws the whole opened log; its values changing draws it again.
TEST_F(NoiseRatingTabTest, NewValuesRedrawTheTab)
{
    auto log = octaveLog({20, 25, 22, 20, 18, 42.3f, 30, 20, 10, 10});
    frmExplorer &w = openLog(log);
    clickTab(w, eTabNoiseRating);
    EXPECT_EQ(chart(w, eTabNoiseRating).FootnoteText(), QStringLiteral("Noise Rating Level = 43    "));

    log->LeqCumA(QStringLiteral("1k")).setValue(36);
    log->AmendedDisplayValues();
    const ChartControl &ch = chart(w, eTabNoiseRating);
    EXPECT_EQ(ch.Value(6, 26), 36.0);
    EXPECT_EQ(ch.FootnoteText(), QStringLiteral("Noise Rating Level = 36    ")) << "exactly 36 stays 36";
}

} // namespace
