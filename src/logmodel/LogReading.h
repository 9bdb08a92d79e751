#pragma once
// What a log was read with, from its file or its instrument, kept apart from
// what the user chooses for it afterwards (its rule, exposure time, ranges left
// out, weighting shown, calculator rows, which are the log's own fields).
//
// A reading is taken once, when the log has been read or downloaded, and never
// written over; the log's copies share it. What the log shows is worked out
// from the reading and the choices: where the choices are those of the reading,
// it shows the reading.

#include "RecordSnapshot.h"
#include "clsValue.h"

#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

struct LogReading {
    // The rule, exposure time and ranges left out that the figures read were
    // worked out under.
    qint16 criterion = 0;
    qint16 exchange = 0;
    float exposureTime = 0;
    QStringList cutIntervals;
    bool intervalsToBeIncluded = false;

    // The instrument's own criterion and exchange rate, as it recorded them (a
    // meter that recorded no exchange rate has 0, the energy rule it counted its
    // doses by). An old dose meter counted its interval doses in them; a Brevan
    // meter's own figures hold only in them.
    qint16 meterCriterion = 0;
    qint16 meterExchange = 0;
    // The exposure time a Brevan meter worked its own figures over; 0 where it
    // is not known.
    float meterExposureTime = 0;
    // Whether the figures read are the instrument's own: not those a file saved
    // while the log had another rule or ranges left out.
    bool meterFigures = true;
    // Whether the intervals' doses read (LogInterval::DoseAv, DoseBv) are an old
    // dose meter's as it counted them, from which their levels are worked out:
    // not doses a file saved worked out from the levels in another rule.
    bool meterDoses = true;
    // A Brevan meter's own dose over its exposure time, dose per hour and Pa²h
    // (where the meter gave them; 0 where it gave none). Its intervals' own dose
    // and Pa²h are their records' values as read (DoseAv, Pa2hAv, DoseBv, Pa2hBv).
    float meterDoseET = 0;
    float meterDoseHour = 0;
    float meterPa2h = 0;

    // The levels read, channel A's per band. A pass over the intervals keeps
    // them where the intervals give none (an old dose meter's intervals hold
    // doses only), even once every interval left out showed none of them.
    std::vector<float> leqA, lminA, lmaxA;
    float peakA = 0, lepdMTA = 0, leqB = 0, lminB = 0, lmaxB = 0, peakB = 0;
};

// Channel A's exchange-rate average levels of the intervals that count: the
// level whose dose over their time is the sum of their doses. `held` is that of
// the levels held, as the last recalculation worked it out (0: the intervals
// hold no dose); `inA`, for a log measured in another weighting with bands,
// that of the intervals' A levels worked out from their bands, which the doses
// shown in A are of (0: an interval holds no bands to work its A level out
// from), in the exchange rate `inARate` (0: not worked out).
struct ExchangeLevelsA {
    float held = 0;
    float inA = 0;
    qint16 inARate = 0;
};

// The figures a log opened without a recalculation showed as it opened: what
// its file holds of them, and what the open worked out of what no file holds.
// They are shown again whenever the log's choices are those of its reading,
// until the user has its figures worked out afresh (Force Recalc).
struct LogFiguresRead {
    // The log's values, in the order its copy goes through them.
    std::vector<clsValue> values;
    ExchangeLevelsA exchangeLeqA;
    float exchangeLeqB = 0;
    qint16 exchangeLeqRate = 0;
    bool fullyCalculated = false;
    // The intervals as they came in (none while they are still to load).
    std::optional<RecordSnapshot> records;
};
