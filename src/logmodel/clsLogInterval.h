#pragma once
// One logging interval as an object: its date and start time, the channel-A
// levels per band (Leq, Lmin, Lmax and ten Ln values), the channel-A single
// values, the channel-B broadband values and the overload flags. Each value
// carries the value as read and the value in use.
//
// The band layout comes from the owning log's shared settings, which the
// interval refers to (it does not own them).

#include "LogInterval.h"
#include "clsDate.h"
#include "clsLogShared.h"
#include "clsTime.h"
#include "clsValue.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

class clsLogInterval {
public:
    bool isExcluded = false;   // left out of the cumulative values
    qint32 mLngInterval = 0;   // logging interval, seconds
    qint16 mIntCriterion = 0;
    qint16 mIntExchange = 0;
    std::shared_ptr<clsLogShared> objLogShared;
    QString InsName;
    float FirmwareVersion = 0;
    clsDate SampleDate;
    clsTime SampleTime;
    clsTime LminTimeA;
    clsTime LmaxTimeA;
    clsValue PeakA;
    clsTime PeakTimeA;
    clsValue DoseA;
    clsValue LepdA;
    clsValue SELA;
    clsValue Ltm3A;
    clsValue Ltm5A;
    clsValue Pa2hA;
    clsValue LeqB;
    clsValue LminB;
    clsValue LmaxB;
    clsValue PeakB;
    clsValue SELB;
    clsValue LepdB;
    clsValue DoseB;
    clsValue Pa2hB;
    bool OverloadedA = false;
    bool OverloadedB = false;
    // An interval whose record could not be loaded: no values, shown as missing
    // (LogInterval::NotLoaded).
    bool NotLoaded = false;

    // Binds the interval to the log's shared settings and makes empty band arrays
    // for the current mode. Other members keep their values.
    void Initialize(const std::shared_ptr<clsLogShared> &objX);

    // Forwarded to the shared settings.
    qint16 e(const QString &Frq) const { return shared().e(Frq); }
    QString eStr(qint16 index) const { return shared().eStr(index); }
    qint16 Mode() const { return shared().Mode(); }
    void setMode(qint16 mode) { shared().setMode(mode); }
    QString LocationType() const { return shared().LocationType; }
    void setLocationType(const QString &value) { shared().LocationType = value; }
    QString OctaveType() const { return shared().OctaveType; }
    void setOctaveType(const QString &value) { shared().OctaveType = value; }

    // Band values. A band outside the arrays (or before Initialize/Copy) raises error 9.
    clsValue &LeqA(const BandKey &varKey) { return band(mLeqA, varKey); }
    const clsValue &LeqA(const BandKey &varKey) const { return band(mLeqA, varKey); }
    clsValue &LminA(const BandKey &varKey) { return band(mLminA, varKey); }
    const clsValue &LminA(const BandKey &varKey) const { return band(mLminA, varKey); }
    clsValue &LmaxA(const BandKey &varKey) { return band(mLmaxA, varKey); }
    const clsValue &LmaxA(const BandKey &varKey) const { return band(mLmaxA, varKey); }
    // Ln position 1 to 10 at a band.
    clsValue &LnA(qint16 intIndex, const BandKey &varKey) { return lnValue(intIndex, varKey); }
    const clsValue &LnA(qint16 intIndex, const BandKey &varKey) const;
    // The last band of the arrays (-1 before they are made).
    int LastBand() const { return mLast; }

    // Makes this interval a copy of another: the whole record (date, times, every
    // value of both channels, the overload flags and the interval's own interval,
    // criterion and exchange rate). With blnNewShared the other's shared settings
    // are copied into this interval's own; otherwise this interval is bound to them.
    void Copy(const clsLogInterval &objPrevLogSample, bool blnNewShared);

    // The interval's element of a data file ("intvl"), with channel B when asked.
    QString SetTagData(bool bChannelBOn) const;

    // Writes the interval into a record: the values in use into the plain fields,
    // the values as read into the "v" fields, bands 0 to `last` only.
    void ToRecord(LogInterval &r, int last) const;
    // Takes every field of a record (the interval must be bound to its log's shared
    // settings): the bands of the interval's own mode, values through 32-bit floats.
    // isExcluded is left as it is (the store sets it from the cut ranges).
    void FromRecord(const LogInterval &r);

    // The band element name of a band index: "f" and the label in upper case
    // ("f" for the overall value, "f1K", "f12.5K").
    static QString BandElementName(const clsLogShared &shared, qint16 band);

    // Reads one interval record of machine-log text: fields each ended by a comma
    // (normally followed by strEndChars). Answers the number of fields stepped over
    // when bGetReads is set, else 0. Missing fields read as empty and 0. A value
    // no level can hold raises error 6, and a time that is no time of day error
    // 13, with the 1-based number of the field it stood in put into failedField.
    qint16 read(const QString &strDataStream, const QString &strEndChars, bool IsChannelBOn, bool bGetReads,
                qint32 *failedField = nullptr);

private:
    template <typename Reader>
    void readFields(Reader &f, bool IsChannelBOn);
    // Every field of an interval with the fields of the record that hold it, in one
    // list: copying an interval, writing its record and reading it from a record all
    // go through it, so a field added here is carried by all three.
    template <typename Visitor>
    static void forEachField(Visitor &&visit);

    clsLogShared &shared() const;
    int bandIndex(const BandKey &varKey) const;
    clsValue &band(std::vector<clsValue> &values, const BandKey &varKey);
    const clsValue &band(const std::vector<clsValue> &values, const BandKey &varKey) const;
    clsValue &lnValue(qint16 intIndex, const BandKey &varKey);
    void makeArrays(int last);

    int mLast = -1;
    std::vector<clsValue> mLeqA, mLminA, mLmaxA;
    std::vector<clsValue> mLnA;   // position-major: (position - 1) * (last + 1) + band
};
