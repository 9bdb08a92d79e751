// The cumulative data tab and the compact summary panels: captions and values
// from the displayed log, the instrument caption, the display band, the
// Tavera meters' own labels, and the overload label's colour.

#include "TablesTesting.h"

#include "basCaptions.h"
#include "basGraphNote.h"
#include "basReportTexts.h"
#include "basTextTables.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using namespace explorertest;
using namespace tablestest;

namespace {

// Adds a log builder, shared by most tests, with fixed cumulative values, and two readers for
// arrays of labels.
class CumulativeDataTest : public TablesTest {
protected:
    // "Site A": a broadband log of a Brevan meter, no channel B, 480 one-minute
    // intervals, every channel-A cumulative cell plottable but Ltm3.
    static std::shared_ptr<clsLog> siteA()
    {
        auto l = log(clsLog::modeBroadband(), QStringLiteral("Site A"));
        l->Criterion = 85;
        l->Exchange = 3;
        l->setLocationType(QStringLiteral("IND"));
        l->StartDate.setDate(QStringLiteral("05/03/2024"));
        l->StartTime.setTime(QStringLiteral("09:00:00"));
        l->EndDate.setDate(QStringLiteral("05/03/2024"));
        l->EndTime.setTime(QStringLiteral("17:00:00"));
        // 480 intervals of 60 seconds from 09:00 fill the eight hours up to 17:00.
        for (int n = 0; n < 480; ++n)
            addInterval(*l, QStringLiteral("05/03/2024"), 9 * 3600 + 60 * n,
                        [](clsLogInterval &i) { i.LeqA(0).setValue(85.3f); });
        l->LeqCumA(0).setValue(85.3f);
        l->LminCumA(0).setValue(60.2f);
        l->LmaxCumA(0).setValue(101.7f);
        l->LepdETCumA().setValue(85.3f);
        l->LepdMTCumA().setValue(82.1f);
        l->DoseETCumA().setValue(107.2f);
        l->DoseHourA().setValue(13.4f);
        l->Pa2hCumA().setValue(1.36f);
        l->setLnNumberA(1, 10);
        l->setLnNumberA(2, 90);
        l->LnCumA(1, 0).setValue(88.2f);
        l->LnCumA(2, 0).setValue(72.5f);
        for (qint16 k = 1; k <= P::ParameterCount(); ++k)
            l->objLogOptions.setPlottable(1, 1, k, true);
        // Ltm3 is the one channel-A cell left unplottable, so its label must stay empty.
        l->objLogOptions.setPlottable(1, 1, P::eLtm3, false);
        return l;
    }
    // A missing index is recorded as a failure and read as empty, so the test goes on.
    static QString text(const ControlArray<QLabel> &labels, int i)
    {
        EXPECT_TRUE(labels.exists(i)) << i;
        return labels.exists(i) ? labels(i)->text() : QString();
    }
    static QStringList texts(const ControlArray<QLabel> &labels)
    {
        QStringList out;
        // Only labels that exist are visited, so the list's length is the number of labels in the
        // array.
        labels.forEach([&out](QLabel *l) { out << l->text(); });
        return out;
    }
};

TEST_F(CumulativeDataTest, PanelOfALogWithoutChannelB)
{
    auto l = siteA();
    // The data set's serial and firmware 1.06 feed the caption checked below; the data set's name
    // becomes its tooltip.
    frmExplorer &w = open({dataSet(QStringLiteral("TK257"), {l}, QStringLiteral("12345"), 1.06f)}, l);
    clickTab(w, 6);

    EXPECT_EQ(w.lblInsName->text(), QStringLiteral("Instrument: Model TK257, Serial 12345, Firmware 1.06"));
    EXPECT_EQ(w.lblInsName->toolTip(), QStringLiteral("Site survey"));
    EXPECT_FALSE(w.chkChannelB->isVisibleTo(&w));
    EXPECT_EQ(texts(w.lblLeqA), QStringList({"85.3", "85.3"}));
    EXPECT_EQ(text(w.lblLeq, 0), QStringLiteral("85.3"));
    EXPECT_EQ(text(w.lblLmin, 0), QStringLiteral("60.2"));
    EXPECT_EQ(text(w.lblLmax, 0), QStringLiteral("101.7"));
    EXPECT_EQ(text(w.lblPeak, 0), QString()) << "a zero shows empty";
    EXPECT_EQ(texts(w.lblLepdMTA), QStringList({"82.1", "82.1"}));
    EXPECT_EQ(texts(w.lblDoseETA), QStringList({"107.2", "107.2"}));
    // A dose of zero shows nothing in every panel rather than "0".
    EXPECT_EQ(texts(w.lblDoseMTA), QStringList({"", ""})) << "a dose not worked out is none, not 0";
    EXPECT_EQ(text(w.lblDoseHour, 0), QStringLiteral("13.4"));
    EXPECT_EQ(text(w.lblLtm3, 0), QString()) << "not plottable";
    // The middle of the three Pa2h labels stays empty while the other two show 1.36 rounded to one
    // decimal.
    EXPECT_EQ(texts(w.lblPA2hr), QStringList({"1.4", "", "1.4"}));
    EXPECT_EQ(texts(w.lblLn).mid(0, 3), QStringList({"(L10) 88.2", "(L90) 72.5", ""}));
    EXPECT_EQ(texts(w.lblMode), QStringList({"N@W", "N@W"}));
    EXPECT_EQ(texts(w.lblOverloaded), QStringList({"No", "No"}));
    EXPECT_EQ(texts(w.lblFrqWgtA), QStringList({"A", "A"}));
    EXPECT_EQ(texts(w.lblTimeWgtA), QStringList({"F", "F"}));
    EXPECT_EQ(texts(w.lblStart), QStringList({"05/03/2024", "05/03/2024"}));
    EXPECT_EQ(text(w.lblStartT, 1), QStringLiteral("09:00:00"));
    EXPECT_EQ(text(w.lblEndT, 1), QStringLiteral("17:00:00"));
    EXPECT_EQ(text(w.lblLogInterval, 0), QStringLiteral("1 min"));
    EXPECT_EQ(text(w.lblCriterion, 1), QStringLiteral("85"));
    EXPECT_EQ(text(w.lblExchRate, 1), QStringLiteral("3"));
    EXPECT_EQ(texts(w.lblUserCal), QStringList({""}));
    EXPECT_EQ(text(w.lblText, 43), QStringLiteral("LAeq"));
    EXPECT_EQ(text(w.lblText, 40), QStringLiteral("Amax"));
    EXPECT_EQ(text(w.lblText, 81), QStringLiteral("TWA8"));
    // With no exposure time set, the panels show eight hours as "08:00:00".
    EXPECT_EQ(texts(w.lblExpTimeA), QStringList({"08:00:00"}));
    EXPECT_EQ(text(w.lblExpTime, 0), QStringLiteral("08:00:00"));

    // Channel B's values stay empty without channel B.
    for (const ControlArray<QLabel> *labels : {&w.lblLeqB, &w.lblLminB, &w.lblLmaxB, &w.lblPeakB, &w.lblLepdETB,
                                               &w.lblLepdMTB, &w.lblDoseETB, &w.lblDoseMTB, &w.lblFrqWgtB,
                                               &w.lblTimeWgtB})
        for (const QString &t : texts(*labels))
            EXPECT_EQ(t, QString());
    // Index 1 of these arrays is the channel-B label, which stays empty here.
    for (const ControlArray<QLabel> *labels : {&w.lblLeq, &w.lblLmin, &w.lblLmax, &w.lblPeak, &w.lblDoseHour, &w.lblLE})
        EXPECT_EQ(text(*labels, 1), QString());

    // The exposure time is the one the log's exposure values were worked out with.
    l->objLogOptions.ExposureTime = 7.5f;
    // The labels are read only after AmendedDisplayValues runs, and they then show 7.5 hours as
    // "07:30:00".
    l->AmendedDisplayValues();
    EXPECT_EQ(texts(w.lblExpTimeA), QStringList({"07:30:00"}));
    EXPECT_EQ(text(w.lblExpTime, 0), QStringLiteral("07:30:00"));
}

TEST_F(CumulativeDataTest, InstrumentCaption)
{
    struct Case {
        float firmware;
        const char *caption;
    };
    const Case cases[] = {
        {1.06f, "Instrument: Model TK257, Serial 12345, Firmware 1.06"},
        {2.0f, "Instrument: Model TK257, Serial 12345, Firmware 2.00"},
        {0.0f, "Instrument: Model TK257, Serial 12345"},
    };
    auto l = siteA();
    auto set = dataSet(QStringLiteral("TK257"), {l});
    frmExplorer &w = open({set}, l);
    for (const Case &c : cases) {
        set->FirmwareVersion = c.firmware;
        set->NameX = QStringLiteral("Renamed");
        // The hook is asserted first so a missing one stops the test instead of being called.
        ASSERT_TRUE(w.views().ShowInstrumentCaption);
        // Each call reads the data set again, so the new firmware and the name "Renamed" both
        // show.
        w.views().ShowInstrumentCaption(*set);
        EXPECT_EQ(w.lblInsName->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(w.lblInsName->toolTip(), QStringLiteral("Renamed"));
    }
}

TEST_F(CumulativeDataTest, ChannelAFollowsTheDisplayBand)
{
    auto l = log(clsLog::modeThirdOctave(), QStringLiteral("Plant"));
    addInterval(*l, QStringLiteral("05/03/2024"), 0, [](clsLogInterval &) {});
    for (qint16 k = 1; k <= P::ParameterCount(); ++k)
        l->objLogOptions.setPlottable(1, 1, k, true);
    const int oneK = l->e(QStringLiteral("1k"));
    // Each band's Leq is 50 plus its index, so the value shown gives away which band the label
    // reads.
    for (int b = 0; b <= l->LastBand(); ++b)
        l->LeqCumA(b).setValue(50.0f + float(b));
    l->LmaxCumA(0).setValue(99.0f);
    l->LmaxCumA(oneK).setValue(77.0f);
    frmExplorer &w = open({dataSet(QStringLiteral("TK120"), {l})}, l);
    clickTab(w, 6);
    {
        // The entries are added with signals blocked so that filling the list does not act as a
        // choice.
        const QSignalBlocker quiet(w.cboDisplayBy);
        w.cboDisplayBy->addItems({QStringLiteral("Default"), QStringLiteral("1k Hz (CHA)"), QStringLiteral("no band")});
    }
    // The arrow-key choice runs the same handling a user's choice would.
    choose(w.cboDisplayBy, QStringLiteral("1k Hz (CHA)"));
    EXPECT_EQ(text(w.lblLeq, 0), QString::number(50 + oneK) + QStringLiteral(".0"));
    EXPECT_EQ(text(w.lblLmax, 0), QStringLiteral("77.0"));
    // Only the tab page follows the chosen band; the compact panels keep band 0, 50.0 for Leq and
    // 99.0 for Lmax.
    EXPECT_EQ(texts(w.lblLeqA), QStringList({"50.0", "50.0"})) << "the compact panels show the overall value";
    EXPECT_EQ(texts(w.lblLmaxA), QStringList({"99.0", "99.0"}));

    // An entry naming no band falls back to the overall value, 50.0.
    choose(w.cboDisplayBy, QStringLiteral("no band"));
    EXPECT_EQ(text(w.lblLeq, 0), QStringLiteral("50.0"));
}

TEST_F(CumulativeDataTest, TaveraMetersShowTheirOwnLabels)
{
    auto tavera = log(clsLog::modeBroadband(), QStringLiteral("Shift"));
    tavera->setLocationType(QStringLiteral("Noise At Work"));
    tavera->objLogOptions.ExposureTime = 6;
    tavera->mObjLAvgCumA.setValue(70.1f);
    tavera->mObjTWACumA.setValue(71.2f);
    tavera->SELCumA().setValue(99.9f);
    tavera->SELCumB.setValue(98.8f);
    tavera->IsChannelBOn = true;
    for (qint16 s = 1; s <= 5; ++s) {
        tavera->setLnNumberA(s, qint16(10 * s));
        tavera->LnCumA(s, 0).setValue(60.0f + float(s));
    }
    auto other = siteA();
    other->IsLoggingOverLoaded = false;
    // Only the log shown is overloaded, so that opening the other one must clear the colour again.
    tavera->IsLoggingOverLoaded = true;
    frmExplorer &w = open({dataSet(QStringLiteral("Tavera S"), {tavera}), dataSet(QStringLiteral("TK257"), {other})},
                          tavera);
    clickTab(w, 6);

    EXPECT_EQ(text(w.lblLAvg, 0), QStringLiteral("70.1"));
    EXPECT_EQ(texts(w.lblTWA), QStringList({"71.2", "71.2"}));
    EXPECT_EQ(text(w.lblExpTime, 0), QStringLiteral("06:00:00"));
    // At this location type, all ten Ln labels stay empty although five slots are set.
    EXPECT_EQ(texts(w.lblLn), QStringList(10, QString())) << "noise at work: no Ln values";
    EXPECT_EQ(text(w.lblLE, 0), QString());
    EXPECT_EQ(text(w.lblLE, 1), QString()) << "no channel-B LE for these meters";
    // An overloaded log fills the overload labels with this colour; the second log must restore
    // the parent's window colour and turn the fill off.
    const QColor lightRed(255, 100, 100);
    w.lblOverloaded.forEach([&](QLabel *l) {
        EXPECT_TRUE(l->autoFillBackground());
        EXPECT_EQ(l->palette().color(QPalette::Window), lightRed);
    });

    // Another meter: nothing of the Tavera labels stays, the overload label is plain again.
    openLog(w, other);
    // Opening a log of another meter clears what the first log wrote into the LAvg and TWA labels.
    EXPECT_EQ(text(w.lblLAvg, 0), QString());
    EXPECT_EQ(texts(w.lblTWA), QStringList({"", ""}));
    EXPECT_EQ(text(w.lblTWA8, 0), QString());
    w.lblOverloaded.forEach([&](QLabel *l) {
        EXPECT_FALSE(l->autoFillBackground());
        EXPECT_EQ(l->palette().color(QPalette::Window), l->parentWidget()->palette().color(QPalette::Window));
    });
}

TEST_F(CumulativeDataTest, EnvironmentalTaveraLogKeepsThreeLnValues)
{
    auto l = log(clsLog::modeBroadband(), QStringLiteral("Street"));
    // Here the location type is environmental, with five Ln slots set and every parameter
    // plottable.
    l->setLocationType(QStringLiteral("Environmental"));
    l->LepdETCumA().setValue(80.0f);
    for (qint16 k = 1; k <= P::ParameterCount(); ++k)
        l->objLogOptions.setPlottable(1, 1, k, true);
    for (qint16 s = 1; s <= 5; ++s) {
        l->setLnNumberA(s, qint16(10 * s));
        l->LnCumA(s, 0).setValue(60.0f + float(s));
    }
    frmExplorer &w = open({dataSet(QStringLiteral("Tavera SE"), {l})}, l);
    clickTab(w, 6);
    // Only the first three slots show; the fourth and fifth labels stay empty even though their
    // values are set.
    EXPECT_EQ(texts(w.lblLn).mid(0, 5), QStringList({"(L10) 61.0", "(L20) 62.0", "(L30) 63.0", "", ""}));
    // LEP,d(ET) is set to 80.0 yet stays empty in both channel-A panels.
    EXPECT_EQ(texts(w.lblLepdETA), QStringList({"", ""}));
}

// The family's rules decide what a Tavera log shows, and every view reads them
// alike: the tab page, the compact panels, the display-by list, the copied
// summary and the printed report. The log's own flags (here every parameter
// plottable) are left as they are.
TEST_F(CumulativeDataTest, EveryViewOfATaveraLogReadsTheFamilysRules)
{
    // All parameters are marked both plottable and plotted on both charts, so anything left empty
    // comes from the family's rules and not from the log's flags.
    auto l = log(clsLog::modeFullOctave(), QStringLiteral("Street"));
    l->setLocationType(QStringLiteral("Environmental"));
    l->LeqCumA(0).setValue(70.4f);
    l->PeakCumA().setValue(120.5f);
    l->Pa2hCumA().setValue(1.4f);
    for (qint16 chart = 1; chart <= 2; ++chart)
        for (qint16 k = 1; k <= P::ParameterCount(); ++k) {
            l->objLogOptions.setPlottable(1, chart, k, true);
            l->objLogOptions.setIsPlotted(1, chart, k, true);
        }
    for (qint16 s = 1; s <= 5; ++s) {
        l->setLnNumberA(s, qint16(10 * s));
        l->LnCumA(s, 0).setValue(60.0f + float(s));
    }
    // A copy of the options taken before opening, checked at the end to show the views changed no
    // flag.
    const clsLogOptions own = l->objLogOptions;
    frmExplorer &w = open({dataSet(QStringLiteral("Tavera SE"), {l})}, l);
    clickTab(w, 6);

    // Peak and Pa²h: no meter of the family reports them at an environmental location.
    EXPECT_EQ(text(w.lblLeqA, 2), QStringLiteral("70.4"));
    for (const auto &[what, shown] : {std::pair{"Peak, tab page", text(w.lblPeak, 0)},
                                      std::pair{"Peak, channel A panel", text(w.lblPeakA, 1)},
                                      std::pair{"Peak, full panel", text(w.lblPeakA, 2)},
                                      std::pair{"Pa2h, tab page", text(w.lblPA2hr, 0)},
                                      std::pair{"Pa2h, full panel", text(w.lblPA2hr, 2)}})
        EXPECT_EQ(shown, QString()) << what;

    // The copied summary and the report's cumulative table.
    const TextTable summary = GetSummaryTable(*l, false);
    EXPECT_FALSE(summary.text.contains(QStringLiteral("120.5"))) << summary.text.toStdString();
    // Peak still appears, with ": " and padding but no value.
    EXPECT_TRUE(summary.text.contains(gStrPeak + QStringLiteral(":  "))) << summary.text.toStdString();
    // The report checks read cells 4, 5 and 12 of column 1, which the messages name as Leq, Peak
    // and Pa2h.
    const QList<ReportCell> report = CumulativeReportColumn(*l, 1);
    ASSERT_GE(report.size(), 13);
    EXPECT_EQ(report[4].text, QStringLiteral("70.4 dB"));
    EXPECT_EQ(report[5].text, QString()) << "Peak";
    EXPECT_EQ(report[12].text, QString()) << "Pa2h";

    // The display-by list offers the Ln values the rules leave on: L10 to L30.
    clickTab(w, 3);
    ASSERT_TRUE(w.optDisplayBy(1)->isEnabled());
    // Clicking the second display-by option fills the list with parameters, the ones checked
    // below.
    w.optDisplayBy(1)->click();
    QStringList offered;
    for (int i = 0; i < w.cboDisplayBy->count(); ++i)
        offered.append(w.cboDisplayBy->itemText(i));
    // L30, the third slot, is offered; L40 and L50, from slots four and five, are not.
    EXPECT_TRUE(offered.contains(QStringLiteral("L30"))) << offered.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("L40"))) << offered.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("L50")));

    // Chart-1 plottable flags are compared one by one with the copy taken before the views ran.
    for (qint16 k = 1; k <= P::ParameterCount(); ++k)
        EXPECT_EQ(l->objLogOptions.Plottable(1, 1, k), own.Plottable(1, 1, k)) << "the log's flags: " << k;
}

// A value above 1000 (a dose far beyond the limit) has one text wherever it
// shows: the panels and the copied summary show it in whole units, and so do the
// Full Log note and the printed cumulative table.
TEST_F(CumulativeDataTest, AValueAboveAThousandHasOneTextInEveryPlace)
{
    const struct {
        float dose;
        const char *number;
    } cases[] = {{999.9f, "999.9"}, {1000.0f, "1000.0"}, {5260.2f, "5260"},
                 // Halves, where a percent sign's division by 100 and back
                 // would round the other way.
                 {107.25f, "107.3"}, {263008.5f, "263009"}};
    // Each case builds a fresh log and opens it in a new window.
    for (const auto &c : cases) {
        auto l = siteA();
        l->DoseETCumA().setValue(c.dose);
        l->DoseMTCumA().setValue(c.dose);
        frmExplorer &w = open({dataSet(QStringLiteral("TK257"), {l})}, l);
        clickTab(w, 6);
        const QString number = QString::fromLatin1(c.number);
        EXPECT_EQ(texts(w.lblDoseETA), QStringList({number, number})) << c.number;
        EXPECT_EQ(texts(w.lblDoseMTA), QStringList({number, number})) << c.number;
        const QString note = BuildGraphNote(*l);
        // The note writes the same number as the panels, after the label and five blanks, followed
        // by " %".
        EXPECT_TRUE(note.contains(gStrDoseET + QStringLiteral(":     ") + number + QStringLiteral(" %")))
            << note.toStdString();
        EXPECT_TRUE(note.contains(gStrDoseMT + QStringLiteral(":     ") + number + QStringLiteral(" %")))
            << note.toStdString();
        EXPECT_TRUE(GetSummaryTable(*l, false).text.contains(gStrDoseET + QStringLiteral(": ") + number))
            << c.number;
        const QList<ReportCell> report = CumulativeReportColumn(*l, 1);
        ASSERT_GE(report.size(), 11);
        // Report cell 10 of column 1 holds the same number followed by " %".
        EXPECT_EQ(report[10].text, number + QStringLiteral(" %"));
    }
}

} // namespace
