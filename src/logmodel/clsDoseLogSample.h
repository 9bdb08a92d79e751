#pragma once
// One row of a log's exposure calculator: a period of exposure with its own Leq,
// duration, criterion level and exchange rate, a date, a time and a note, and
// whether the row counts in the daily totals. Also the totals over the included
// rows and the copy of a whole set of rows, which the log uses for its snapshot.

#include "KeyedCollection.h"
#include "clsDate.h"
#include "clsTime.h"
#include "clsValue.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <pugixml.hpp>

class clsDoseLogSample {
public:
    // Criterion level in dB for the row's dose.
    qint16 Criterion = 0;
    // Exchange rate in dB: the dose doubles with every Exchange dB above the criterion.
    qint16 Exchange = 0;
    clsDate SampleDate;
    clsTime SampleTime;
    QString Note;
    // Leq of the row in dB; the row's own calculations use the value as entered or read.
    clsValue Leq;
    // The level the row's dose is worked out from, where it is not the Leq (0):
    // a row made from a log under an exchange rate other than 3 dB, whose dose
    // is that of its intervals, not of their energy average. Its Leq and LEP,d
    // stay the log's energy values. NoDoseLevel (any level below 0) for a row
    // made from a log that shows no dose (one whose intervals' level in A is
    // none): the row has none either. A level or exchange rate typed into the
    // row leaves it with its one level again.
    float DoseLeq = 0;
    static constexpr float NoDoseLevel = -1;
    // Duration of the exposure.
    clsTime Duration;
    // The row was made from the log it belongs to (its whole-log row): its
    // duration is the log's exposure time and follows it when that changes. A
    // row inserted, or one whose level, duration, criterion or exchange rate is
    // typed, is the user's own and changes only by an edit of it.
    bool OfLog = false;
    // The row counts in the totals.
    bool IsIncluded = false;

    // Takes every field of the other row; the members stay this row's own objects.
    void Copy(const clsDoseLogSample &objPrevDoseLogSample);

    // The row as its data-file element <dl-intvl> with the children cri, ex, date,
    // time, note, leq, duration and is-included in that order. A child holding 0,
    // an empty text or False is left out, and so is a time of 00:00:00; a duration
    // of 00:00:00 is written. The date is "dd/mm/yyyy" with "/" whatever the locale.
    // A DoseLeq is the element's attribute "dose-leq" (files without it read 0;
    // NoDoseLevel is written as it is held, -1).
    // OfLog is the attribute "of-log" (-1 or 0) only where it differs from
    // ofLogUnmarked, what the log's reader takes a row without it for, so the
    // rows of files whose calculator is as the log made it are written as they
    // always were.
    QString SetTagData(bool ofLogUnmarked = false) const;

    // Reads a DOSELOGSAMPLE block of the old tag-text format; each tag read is cut
    // out of strData. A DOSEINC that is missing or empty reads False; any other
    // text that is neither "True", "False" nor a number raises error 13; a criterion or exchange rate beyond 16 bits raises error 6.
    void GetTagData(QString &strData);

    // Reads a dl-intvl element. An absent child gives 0, an empty text or False;
    // an absent date or time leaves it as it was. Answers whether the element
    // marks the row as the log's own or not ("of-log"); without the mark OfLog
    // reads False and the log's reader decides.
    bool GetData(pugi::xml_node objDoseLogSampleNode);

    // Whether the row, read without the of-log mark, is taken for the row made
    // from its log: it has the log's criterion, exchange rate and level
    // (`rowLeq` and `leq` as the file holds them) and the log's exposure time
    // (hours) as its duration. A file written before rows had the mark, in
    // either format, reads its unchanged log row as the log's own.
    bool ReadsAsLogsRow(float rowLeq, qint16 criterion, qint16 exchange, float leq, float hours) const;

    // The row's daily exposure LEP,d: Leq + 10·log10(T / 8 h); 0 when the Leq or
    // the duration is 0.
    clsValue getLex() const;

    // The row's dose in percent: 12.5 × T × 10^((L − Criterion)·log10(2) / Exchange),
    // T in hours, L the DoseLeq where there is one and else the Leq, so eight
    // hours at the criterion give 100 %, an exchange rate of 0 taken as the
    // energy rule's 3 dB (DoseFromLeq). 0 (none) when the Leq, criterion or
    // duration is 0, when the DoseLeq is NoDoseLevel, and when the result
    // overflows.
    clsValue getDose() const;

    // The row as one line of the calculator's table: line number (a blank for -1),
    // criterion, exchange rate, date, time, note, Leq, duration, LEP,d, dose and
    // the included mark, each followed by a tab.
    QString getLine(qint16 intLineNo) const;
};

using DoseLogSamples = KeyedCollection<std::shared_ptr<clsDoseLogSample>>;

// Which of a log's rows, read without the of-log mark, is the log's own: the
// first that reads as its row (ReadsAsLogsRow), and no other. A row inserted as
// a copy of the log's row, with only a note typed, has the same values and is
// the user's. The readers of both formats ask it row by row, in order, for the
// rows without the mark; the writer asks it for every row and leaves the mark
// off where the reader would take the row rightly.
class UnmarkedLogsRow {
public:
    UnmarkedLogsRow(qint16 criterion, qint16 exchange, float leq, float hours)
        : mCriterion(criterion), mExchange(exchange), mLeq(leq), mHours(hours)
    {
    }

    // Whether `row`, its level `rowLeq` as the file holds it, would read as the
    // log's own if it had no mark.
    bool Reads(const clsDoseLogSample &row, float rowLeq) const
    {
        return !mTaken && row.ReadsAsLogsRow(rowLeq, mCriterion, mExchange, mLeq, mHours);
    }
    // A row read without the mark: whether it is the log's own (the first that reads so).
    bool Take(const clsDoseLogSample &row, float rowLeq)
    {
        const bool own = Reads(row, rowLeq);
        mTaken = mTaken || own;
        return own;
    }

private:
    qint16 mCriterion;
    qint16 mExchange;
    float mLeq;
    float mHours;
    bool mTaken = false;
};

// The totals over the included rows of a calculator.
struct DoseLogTotals {
    // Energy mean of the rows' Leq, each weighted by its duration.
    clsValue TotalLeq;
    // Sum of the durations; hours are not wrapped at 24.
    clsTime TotalDuration;
    // Daily exposure of all rows together (energy sum of the rows' LEP,d).
    clsValue TotalLex;
    // Sum of the rows' doses, in percent.
    clsValue TotalDose;
};

// Recomputes the totals from the included samples, in order. An included row with
// a Leq of 0 makes the total Leq unavailable (0), and one with a LEP,d of 0 does
// the same to the total LEP,d; the duration and dose still add up. With no row
// included every total is 0. On an error shows "<number>: <description>" (an
// exclamation box with the default title) and keeps what it had: the totals are
// reset first and only set once everything has been computed.
void RecalcDoseTotals(const DoseLogSamples &samples, DoseLogTotals &totals);

// A collection of copies of the samples, in order, without keys. An empty slot
// stays empty.
DoseLogSamples CopyDoseLogSamples(const DoseLogSamples &source);
