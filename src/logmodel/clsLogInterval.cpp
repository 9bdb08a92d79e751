/*
 * Moves one logging interval between three forms: machine-log text (read and readFields, through
 * FieldReader), a LogInterval record (ToRecord and FromRecord), and another interval (Copy). The
 * per-band arrays are sized from the shared settings' LastBand by makeArrays, and every band or Ln
 * lookup goes through bandIndex, so Initialize, Copy or FromRecord must come before any band
 * access. forEachField pairs each interval member with its record field or fields, and Copy,
 * ToRecord and FromRecord all walk that one list.
 */
#include "clsLogInterval.h"

#include "AppError.h"
#include "InputField.h"
#include "basNumbers.h"
#include "IntervalElement.h"

#include <tuple>
#include <type_traits>

// An unbound call raises ErrInvalidCall before anything changes; otherwise every band value is
// reset, since makeArrays reassigns all four arrays.
void clsLogInterval::Initialize(const std::shared_ptr<clsLogShared> &objX)
{
    if (!objX)
        throw AppError(ErrInvalidCall, QStringLiteral("The interval is not bound to a log"));
    objLogShared = objX;
    makeArrays(objX->LastBand());
}

void clsLogInterval::makeArrays(int last)
{
    mLast = last;
    // Band 0 holds the overall value, so LastBand 30 gives 31 entries per array.
    const std::size_t bands = std::size_t(last + 1);
    mLeqA.assign(bands, clsValue());
    mLminA.assign(bands, clsValue());
    mLmaxA.assign(bands, clsValue());
    // One block of bands per Ln position, e.g. 31 bands and 10 positions give 310 entries.
    mLnA.assign(bands * std::size_t(clsLogShared::NumberOfLns()), clsValue());
}

clsLogShared &clsLogInterval::shared() const
{
    if (!objLogShared)
        throw AppError(ErrInvalidCall, QStringLiteral("The interval is not bound to a log"));
    return *objLogShared;
}

int clsLogInterval::bandIndex(const BandKey &varKey) const
{
    // Arrays never made (mLast -1) raise error 9 before the shared settings are consulted.
    if (mLast < 0)
        throw AppError(ErrSubscript);
    const int b = varKey.index(shared());
    if (b < 0 || b > mLast)
        throw AppError(ErrSubscript);
    return b;
}

clsValue &clsLogInterval::band(std::vector<clsValue> &values, const BandKey &varKey)
{
    return values[std::size_t(bandIndex(varKey))];
}

const clsValue &clsLogInterval::band(const std::vector<clsValue> &values, const BandKey &varKey) const
{
    return values[std::size_t(bandIndex(varKey))];
}

clsValue &clsLogInterval::lnValue(qint16 intIndex, const BandKey &varKey)
{
    const int b = bandIndex(varKey);
    if (intIndex < 1 || intIndex > clsLogShared::NumberOfLns())
        throw AppError(ErrSubscript);
    // Position-major index: with last 30, position 3 at band 5 gives 2 * 31 + 5 = 67.
    return mLnA[std::size_t((intIndex - 1) * (mLast + 1) + b)];
}

const clsValue &clsLogInterval::LnA(qint16 intIndex, const BandKey &varKey) const
{
    // Reuses the checked lookup; lnValue only reads the object, it changes no member.
    return const_cast<clsLogInterval *>(this)->lnValue(intIndex, varKey);
}

// Each call passes an interval member and either one record field or an in-use and as-read pair;
// visitors tell them apart by the count. isExcluded, InsName, FirmwareVersion, objLogShared and
// mLast are not listed, so the three walks do not carry them.
template <typename Visitor>
void clsLogInterval::forEachField(Visitor &&visit)
{
    using I = clsLogInterval;
    using R = LogInterval;
    visit(&I::mLngInterval, &R::mLngInterval);
    visit(&I::mIntCriterion, &R::mIntCriterion);
    visit(&I::mIntExchange, &R::mIntExchange);
    visit(&I::SampleDate, &R::SampleDate);
    visit(&I::SampleTime, &R::SampleTime);
    visit(&I::mLeqA, &R::mObjLeqA, &R::mObjLeqAv);
    visit(&I::mLminA, &R::mObjLminA, &R::mObjLminAv);
    visit(&I::mLmaxA, &R::mObjLmaxA, &R::mObjLmaxAv);
    visit(&I::mLnA, &R::mObjLnA, &R::mObjLnAv);
    visit(&I::LminTimeA, &R::LminTimeA);
    visit(&I::LmaxTimeA, &R::LmaxTimeA);
    visit(&I::PeakTimeA, &R::PeakTimeA);
    visit(&I::PeakA, &R::PeakA, &R::PeakAv);
    visit(&I::DoseA, &R::DoseA, &R::DoseAv);
    visit(&I::LepdA, &R::LepdA, &R::LepdAv);
    visit(&I::SELA, &R::SELA, &R::SELAv);
    visit(&I::Ltm3A, &R::Ltm3A, &R::Ltm3Av);
    visit(&I::Ltm5A, &R::Ltm5A, &R::Ltm5Av);
    visit(&I::Pa2hA, &R::Pa2hA, &R::Pa2hAv);
    visit(&I::OverloadedA, &R::OverloadedA);
    visit(&I::LeqB, &R::LeqB, &R::LeqBv);
    visit(&I::LminB, &R::LminB, &R::LminBv);
    visit(&I::LmaxB, &R::LmaxB, &R::LmaxBv);
    visit(&I::PeakB, &R::PeakB, &R::PeakBv);
    visit(&I::SELB, &R::SELB, &R::SELBv);
    visit(&I::LepdB, &R::LepdB, &R::LepdBv);
    visit(&I::DoseB, &R::DoseB, &R::DoseBv);
    visit(&I::Pa2hB, &R::Pa2hB, &R::Pa2hBv);
    visit(&I::OverloadedB, &R::OverloadedB);
    visit(&I::NotLoaded, &R::NotLoaded);
}

// With blnNewShared this interval must already be bound, as shared() raises otherwise; an unbound
// P leaves the settings untouched.
void clsLogInterval::Copy(const clsLogInterval &P, bool blnNewShared)
{
    if (blnNewShared) {
        if (P.objLogShared)
            shared().Copy(*P.objLogShared);
    } else {
        objLogShared = P.objLogShared;
    }
    // The arrays take the other interval's size, so an interval that was never
    // initialised can be filled this way too.
    mLast = P.mLast;
    // Whole vectors are assigned, so the array sizes follow P together with mLast.
    forEachField([this, &P](auto field, auto...) { this->*field = P.*field; });
}

namespace {

// Walks the comma-ended fields of one machine-log record.
class FieldReader {
public:
    // The reader keeps a reference to text, which must outlive it; the line end searched for is a
    // comma followed by endChars.
    FieldReader(const QString &text, const QString &endChars, bool count)
        : mText(text), mLineEnd(QLatin1Char(',') + endChars), mCount(count) {}

    QString next()
    {
        // Counted even once the text is exhausted, so taken() numbers the field whose reading
        // failed.
        ++mTaken;
        if (mCount)
            ++mFields;
        if (mExhausted)
            return QString();
        // mEnd stays -1 until a field is found, so the first search starts at 0.
        if (mEnd >= 0)
            mPos = mEnd + mSeparator;   // past the separator actually found
        // The comma-plus-line-end form is tried first, then ",\r", then a bare comma, each from
        // mPos to the end of the text; e.g. "12:00:00,\r\n" with endChars "\r\n" gives "12:00:00",
        // and the next field starts three characters past the comma.
        qsizetype end = mText.indexOf(mLineEnd, mPos);
        qsizetype separator = mLineEnd.size();
        if (end < 0) {
            end = mText.indexOf(QStringLiteral(",\r"), mPos);
            separator = 2;
        }
        if (end < 0) {
            end = mText.indexOf(QLatin1Char(','), mPos);
            separator = 1;
        }
        // After this every later call returns an empty field without searching again.
        if (end < 0) {
            mExhausted = true;
            return QString();
        }
        mEnd = end;
        mSeparator = separator;
        return mText.mid(mPos, end - mPos);
    }

    // A value no level can hold (beyond a float, infinity, NaN) is refused, never
    // read as 0; so is a text that is no number (error 13): some other line, or
    // none, stands where the format puts a value, or a damaged number ("6O.0").
    // The logger writes "." as the point, and a comma ends its lines.
    float number() { return LevelField(next()); }

    // Zero unless the reader was built with counting on.
    qint16 fields() const { return mFields; }
    // Fields taken so far, the one being read included.
    qint32 taken() const { return mTaken; }

private:
    const QString &mText;
    const QString mLineEnd;
    const bool mCount;
    qsizetype mPos = 0;
    qsizetype mEnd = -1;
    qsizetype mSeparator = 0;
    bool mExhausted = false;
    qint16 mFields = 0;
    qint32 mTaken = 0;
};

} // namespace

// failedField gets the 1-based number of the field being read when the error rose; the error is
// then passed on unchanged.
qint16 clsLogInterval::read(const QString &strDataStream, const QString &strEndChars, bool IsChannelBOn,
                            bool bGetReads, qint32 *failedField)
{
    FieldReader f(strDataStream, strEndChars, bGetReads);
    try {
        readFields(f, IsChannelBOn);
    } catch (const AppError &) {
        if (failedField)
            *failedField = f.taken();
        throw;
    }
    return f.fields();
}

template <typename Reader>
void clsLogInterval::readFields(Reader &f, bool IsChannelBOn)
{
    // Taken from the shared settings rather than mLast; a band beyond the arrays raises error 9
    // through band().
    const qint16 last = shared().LastBand();

    // The interval's clock: a time of day. A line added or lost in the block
    // before brings some other line here.
    TimeField(f.next(), SampleTime, TimeKind::TimeOfDay);
    // Field order: time, then for each of Leq, Lmin and Lmax the overall value and bands last down
    // to 1, then Peak. With last 2 that is 1 + 9 + 1 = 11 fields, plus 7 in broadband mode and 4
    // with channel B.
    for (std::vector<clsValue> *values : {&mLeqA, &mLminA, &mLmaxA}) {
        const float overall = f.number();
        band(*values, 0).setValue(overall);
        for (qint16 b = last; b >= 1; --b)
            band(*values, int(b)).setValue(f.number());
    }
    PeakA.setValue(f.number());
    if (Mode() == clsLogShared::modeBroadband()) {
        DoseA.setValue(f.number());
        // This field and the one after Lepd are read and dropped, keeping the position in step.
        f.next();
        LepdA.setValue(f.number());
        f.next();
        SELA.setValue(f.number());
        Ltm3A.setValue(f.number());
        Ltm5A.setValue(f.number());
    }
    if (IsChannelBOn) {
        LeqB.setValue(f.number());
        LminB.setValue(f.number());
        LmaxB.setValue(f.number());
        PeakB.setValue(f.number());
    }
}

QString clsLogInterval::BandElementName(const clsLogShared &shared, qint16 band)
{
    const std::vector<std::string> &names = shared.BandElementNames();
    // Names outside the shared list fall back to "f" with the upper-cased label.
    return band >= 0 && std::size_t(band) < names.size() ? QString::fromStdString(names[std::size_t(band)])
                                                         : QLatin1Char('f') + shared.eStr(band).toUpper();
}

QString clsLogInterval::SetTagData(bool bChannelBOn) const
{
    LogInterval record;
    // A temporary record holds bands 0 to the shared LastBand only.
    ToRecord(record, shared().LastBand());
    return IntervalElementText(record, shared(), bChannelBOn);
}

namespace {

// Value in use and value as read, from an object into a record pair.
void store(const clsValue &v, double &inUse, double &asRead)
{
    // Both values are widened from float to double.
    inUse = double(v.CalcValue());
    asRead = double(v.Value());
}

void storeBand(const clsValue &v, BandValues &inUse, BandValues &asRead, int band)
{
    inUse.set(band, double(v.CalcValue()));
    asRead.set(band, double(v.Value()));
}

// The value as read first (which sets both), then the value in use.
void load(clsValue &v, double inUse, double asRead)
{
    // setValue sets both values, so the value in use must come second or it would be lost.
    v.setValue(float(asRead));
    v.setCalcValue(float(inUse));
}

} // namespace

void clsLogInterval::ToRecord(LogInterval &r, int last) const
{
    // Two record fields are either a single value, a per-band pair or the Ln table; one field is a
    // date as its date value, a time in seconds, or copied as it is.
    forEachField([this, &r, last](auto field, auto... record) {
        const auto &value = this->*field;
        using T = std::decay_t<decltype(value)>;
        if constexpr (sizeof...(record) == 2) {
            const auto [inUse, asRead] = std::make_tuple(record...);
            if constexpr (std::is_same_v<T, clsValue>) {
                store(value, r.*inUse, r.*asRead);
            } else if constexpr (std::is_same_v<std::decay_t<decltype(r.*inUse)>, BandValues>) {
                // A `last` beyond the arrays raises error 9 through band().
                for (int b = 0; b <= last; ++b)
                    storeBand(band(value, b), r.*inUse, r.*asRead, b);
            } else {
                for (int b = 0; b <= last; ++b)
                    for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n) {
                        const clsValue &ln = LnA(n, b);
                        (r.*inUse).set(b, n, double(ln.CalcValue()));
                        (r.*asRead).set(b, n, double(ln.Value()));
                    }
            }
        } else if constexpr (std::is_same_v<T, clsDate>) {
            ((r.*record = value.getDate()), ...);
        } else if constexpr (std::is_same_v<T, clsTime>) {
            ((r.*record = value.getTimeAsSeconds()), ...);
        } else {
            ((r.*record = value), ...);
        }
    });
}

void clsLogInterval::FromRecord(const LogInterval &r)
{
    const int last = shared().LastBand();
    // Arrays of the right size are overwritten value by value rather than remade.
    if (mLast != last)
        makeArrays(last);
    forEachField([this, &r, last](auto field, auto... record) {
        auto &value = this->*field;
        using T = std::decay_t<decltype(value)>;
        if constexpr (sizeof...(record) == 2) {
            const auto [inUse, asRead] = std::make_tuple(record...);
            if constexpr (std::is_same_v<T, clsValue>) {
                // Record doubles are narrowed to float here.
                load(value, r.*inUse, r.*asRead);
            } else if constexpr (std::is_same_v<std::decay_t<decltype(r.*inUse)>, BandValues>) {
                for (int b = 0; b <= last; ++b)
                    load(band(value, b), (r.*inUse)[b], (r.*asRead)[b]);
            } else {
                for (int b = 0; b <= last; ++b)
                    for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n)
                        load(lnValue(n, b), (r.*inUse)(b, n), (r.*asRead)(b, n));
            }
        } else if constexpr (std::is_same_v<T, clsDate>) {
            ((value = clsDate::FromDateValue(r.*record)), ...);
        } else if constexpr (std::is_same_v<T, clsTime>) {
            // Reset first so that nothing of the previous time outlasts setTimeFromSeconds.
            value = clsTime();
            (value.setTimeFromSeconds(r.*record), ...);
        } else {
            ((value = r.*record), ...);
        }
    });
}
