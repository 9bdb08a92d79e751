#pragma once
// What the places of an Explorer window show of the cumulative values of its
// log on show: the cumulative data tab, the compact panels below the tabs and
// the Full Log note, read as texts by channel and quantity. The values journey
// compares them with values worked out afresh; the random journeys compare the
// places that show with each other after every step.

#include "JourneyTesting.h"

#include "ChartControl.h"
#include "ExplorerViews.h"
#include "basCaptions.h"
#include "clsLog.h"
#include "frmExplorer.h"

#include <QLabel>
#include <QRegularExpression>

#include <map>
#include <string>
#include <tuple>

namespace journey {

// The quantities compared, by channel.
enum Quantity { Leq, Lmax, Lmin, Peak, LE, LepdET, LepdMT, DoseET, DoseMT };
inline const char *const kQuantityNames[] = {"Leq",       "Lmax",      "Lmin",       "Peak",      "LE",
                                             "LEP,d(ET)", "LEP,d(MT)", "Dose %(ET)", "Dose %(MT)"};

struct Key {
    int channel;
    Quantity quantity;
    bool operator<(const Key &o) const { return std::tie(channel, quantity) < std::tie(o.channel, o.quantity); }
};

inline std::string keyName(const Key &k)
{
    return (k.channel == 1 ? "A " : "B ") + std::string(kQuantityNames[k.quantity]);
}

// What each place shows: quantity to text.
using Shown = std::map<Key, QString>;

// The labels the text tables give each quantity.
inline std::map<QString, Quantity> quantityLabels(const clsLog &log, int channel, const QString &peak = gStrPeak)
{
    const bool a = channel == 1;
    return {{a ? log.LeqTextA() : log.LeqTextB(), Leq},   {a ? log.LmaxTextA() : log.LmaxTextB(), Lmax},
            {a ? log.LminTextA() : log.LminTextB(), Lmin}, {peak, Peak},
            {gStrLE, LE},                                  {gStrLepdET, LepdET},
            {gStrLepdMT, LepdMT},                          {gStrDoseET, DoseET},
            {gStrDoseMT, DoseMT}};
}

// The values the Full Log note names ("Leq:  84.1 dB").
inline Shown noteValues(const clsLog &log, const QString &note)
{
    Shown shown;
    for (const auto &[label, quantity] : quantityLabels(log, 1, log.PeakTextA())) {
        const QRegularExpression value(QStringLiteral("(?:^|\\s)") + QRegularExpression::escape(label)
                                       + QStringLiteral(":\\s+(\\S+) (?:dB|%)"));
        const QRegularExpressionMatch m = value.match(note);
        if (m.hasMatch())
            shown[{1, quantity}] = m.captured(1);
    }
    return shown;
}

// The cumulative data tab's labels and the compact panels', by place. With
// shownOnly, only labels the user sees now (a panel or tab not on show may keep
// what it showed last until it shows again); the note is read when the Full Log
// is the tab on show.
inline std::map<std::string, Shown> labelPlaces(frmExplorer &w, const clsLog &log, bool shownOnly)
{
    std::map<std::string, Shown> all;
    const auto put = [&](const char *place, Key key, const ControlArray<QLabel> &labels, int i) {
        QLabel *label = labels(i);
        if (!label || (shownOnly && !label->isVisible()))
            return;
        all[place][key] = label->text();
    };
    put("Cumultv (Data)", {1, Leq}, w.lblLeq, 0);
    put("Cumultv (Data)", {1, Lmax}, w.lblLmax, 0);
    put("Cumultv (Data)", {1, Lmin}, w.lblLmin, 0);
    put("Cumultv (Data)", {1, Peak}, w.lblPeak, 0);
    put("Cumultv (Data)", {1, LE}, w.lblLE, 0);
    put("Cumultv (Data)", {1, LepdET}, w.lblLepdETA, 0);
    put("Cumultv (Data)", {1, LepdMT}, w.lblLepdMTA, 0);
    put("Cumultv (Data)", {1, DoseET}, w.lblDoseETA, 0);
    put("Cumultv (Data)", {1, DoseMT}, w.lblDoseMTA, 0);
    put("Full Channel A panel", {1, Leq}, w.lblLeqA, 2);
    put("Full Channel A panel", {1, Lmax}, w.lblLmaxA, 2);
    put("Full Channel A panel", {1, Lmin}, w.lblLminA, 2);
    put("Full Channel A panel", {1, Peak}, w.lblPeakA, 2);
    put("Full Channel A panel", {1, LE}, w.lblLE, 2);
    put("Full Channel A panel", {1, LepdET}, w.lblLepdETA, 1);
    put("Full Channel A panel", {1, LepdMT}, w.lblLepdMTA, 1);
    put("Full Channel A panel", {1, DoseET}, w.lblDoseETA, 1);
    put("Full Channel A panel", {1, DoseMT}, w.lblDoseMTA, 1);
    if (log.IsChannelBOn) {
        put("Channel A panel", {1, Leq}, w.lblLeqA, 1);
        put("Channel A panel", {1, Lmax}, w.lblLmaxA, 1);
        put("Channel A panel", {1, Lmin}, w.lblLminA, 1);
        put("Channel A panel", {1, Peak}, w.lblPeakA, 1);
        put("Channel B panel", {2, Leq}, w.lblLeqB, 1);
        put("Channel B panel", {2, Lmax}, w.lblLmaxB, 1);
        put("Channel B panel", {2, Lmin}, w.lblLminB, 1);
        put("Channel B panel", {2, Peak}, w.lblPeakB, 1);
        put("Cumultv (Data)", {2, Leq}, w.lblLeq, 1);
        put("Cumultv (Data)", {2, Lmax}, w.lblLmax, 1);
        put("Cumultv (Data)", {2, Lmin}, w.lblLmin, 1);
        put("Cumultv (Data)", {2, Peak}, w.lblPeak, 1);
        put("Cumultv (Data)", {2, LE}, w.lblLE, 1);
        put("Cumultv (Data)", {2, LepdET}, w.lblLepdETB, 0);
        put("Cumultv (Data)", {2, LepdMT}, w.lblLepdMTB, 0);
        put("Cumultv (Data)", {2, DoseET}, w.lblDoseETB, 0);
        put("Cumultv (Data)", {2, DoseMT}, w.lblDoseMTB, 0);
    }
    if (!shownOnly || (w.currentTab == eTabFullLog && w.chaTab(eTabFullLog)->isVisible())) {
        const Shown note = noteValues(log, w.chaTab(eTabFullLog)->FootnoteText());
        if (!note.empty())
            all["Full Log note"] = note;
    }
    return all;
}

// Everything the log on show shows of its values: every place's cumulative
// values, its TWA, dose per hour, Pa²h, Ltm, LAvg and Ln values, and the
// intervals table.
inline QStringList everythingShown(frmExplorer &w)
{
    clickTab(w, eTabCumulativeData);
    QStringList shown;
    for (const auto &[place, values] : labelPlaces(w, *w.mObjDisplayLog(), true))
        for (const auto &[key, text] : values)
            shown << QString::fromStdString(place + ": " + keyName(key)) + QStringLiteral(" ") + text;
    shown << QStringLiteral("TWA ") + w.lblTWA(0)->text() << QStringLiteral("TWA8 ") + w.lblTWA8(0)->text()
          << QStringLiteral("Dose/h ") + w.lblDoseHour(0)->text() << QStringLiteral("Pa2h ") + w.lblPA2hr(0)->text()
          << QStringLiteral("Ltm3 ") + w.lblLtm3(0)->text() << QStringLiteral("Ltm5 ") + w.lblLtm5(0)->text()
          << QStringLiteral("LAvg ") + w.lblLAvg(0)->text();
    for (int n = 0; n < 10; ++n)
        shown << w.lblLn(n)->text();
    clickTab(w, eTabIntervalsTable);
    shown << tableRows(w.grdTable->model());
    return shown;
}

} // namespace journey
