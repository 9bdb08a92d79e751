#include "clsLogInterval.h"

#include "AppError.h"
#include "basNumbers.h"
#include "IntervalElement.h"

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
    const std::size_t bands = std::size_t(last + 1);
    mLeqA.assign(bands, clsValue());
    mLminA.assign(bands, clsValue());
    mLmaxA.assign(bands, clsValue());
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
    return mLnA[std::size_t((intIndex - 1) * (mLast + 1) + b)];
}

const clsValue &clsLogInterval::LnA(qint16 intIndex, const BandKey &varKey) const
{
    return const_cast<clsLogInterval *>(this)->lnValue(intIndex, varKey);
}

void clsLogInterval::Copy(const clsLogInterval &P, bool blnNewShared)
{
    if (blnNewShared) {
        if (P.objLogShared)
            shared().Copy(*P.objLogShared);
    } else {
        objLogShared = P.objLogShared;
    }
    mLngInterval = P.mLngInterval;
    mIntCriterion = P.mIntCriterion;
    mIntExchange = P.mIntExchange;
    SampleDate.Copy(P.SampleDate, 0);
    SampleTime.Copy(P.SampleTime);

    // The arrays take the other interval's size, so an interval that was never
    // initialised can be filled this way too.
    mLast = P.mLast;
    mLeqA = P.mLeqA;
    mLminA = P.mLminA;
    mLmaxA = P.mLmaxA;
    mLnA = P.mLnA;

    PeakA.Copy(P.PeakA);
    LminTimeA.Copy(P.LminTimeA);
    LmaxTimeA.Copy(P.LmaxTimeA);
    PeakTimeA.Copy(P.PeakTimeA);
    DoseA.Copy(P.DoseA);
    LepdA.Copy(P.LepdA);
    SELA.Copy(P.SELA);
    Ltm3A.Copy(P.Ltm3A);
    Ltm5A.Copy(P.Ltm5A);
    Pa2hA.Copy(P.Pa2hA);
    LeqB.Copy(P.LeqB);
    LminB.Copy(P.LminB);
    LmaxB.Copy(P.LmaxB);
    PeakB.Copy(P.PeakB);
    SELB.Copy(P.SELB);
    LepdB.Copy(P.LepdB);
    DoseB.Copy(P.DoseB);
    Pa2hB.Copy(P.Pa2hB);
    OverloadedA = P.OverloadedA;
    OverloadedB = P.OverloadedB;
}

namespace {

// Walks the comma-ended fields of one machine-log record.
class FieldReader {
public:
    FieldReader(const QString &text, const QString &endChars, bool count)
        : mText(text), mLineEnd(QLatin1Char(',') + endChars), mCount(count) {}

    QString next()
    {
        if (mCount)
            ++mFields;
        if (mExhausted)
            return QString();
        if (mEnd >= 0)
            mPos = mEnd + mSeparator;   // past the separator actually found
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
        if (end < 0) {
            mExhausted = true;
            return QString();
        }
        mEnd = end;
        mSeparator = separator;
        return mText.mid(mPos, end - mPos);
    }

    float number()
    {
        const QString field = next();
        try {
            return float(ValLeading(field));
        } catch (const AppError &) {
            return 0;   // a number beyond range in a damaged record
        }
    }

    qint16 fields() const { return mFields; }

private:
    const QString &mText;
    const QString mLineEnd;
    const bool mCount;
    qsizetype mPos = 0;
    qsizetype mEnd = -1;
    qsizetype mSeparator = 0;
    bool mExhausted = false;
    qint16 mFields = 0;
};

} // namespace

qint16 clsLogInterval::read(const QString &strDataStream, const QString &strEndChars, bool IsChannelBOn,
                            bool bGetReads)
{
    FieldReader f(strDataStream, strEndChars, bGetReads);
    const qint16 last = shared().LastBand();

    SampleTime.setTime(f.next());
    for (std::vector<clsValue> *values : {&mLeqA, &mLminA, &mLmaxA}) {
        const float overall = f.number();
        band(*values, 0).setValue(overall);
        for (qint16 b = last; b >= 1; --b)
            band(*values, int(b)).setValue(f.number());
    }
    PeakA.setValue(f.number());
    if (Mode() == clsLogShared::modeBroadband()) {
        DoseA.setValue(f.number());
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
    return f.fields();
}

QString clsLogInterval::BandElementName(const clsLogShared &shared, qint16 band)
{
    const std::vector<std::string> &names = shared.BandElementNames();
    return band >= 0 && std::size_t(band) < names.size() ? QString::fromStdString(names[std::size_t(band)])
                                                         : QLatin1Char('f') + shared.eStr(band).toUpper();
}

QString clsLogInterval::SetTagData(bool bChannelBOn) const
{
    LogInterval record;
    ToRecord(record, shared().LastBand());
    return IntervalElementText(record, shared(), bChannelBOn);
}

namespace {

// Value in use and value as read, from an object into a record pair.
void store(const clsValue &v, double &inUse, double &asRead)
{
    inUse = double(v.CalcValue());
    asRead = double(v.Value());
}

void storeBand(const clsValue &v, BandValues &inUse, BandValues &asRead, int band)
{
    inUse.set(band, double(v.CalcValue()));
    asRead.set(band, double(v.Value()));
}

} // namespace

void clsLogInterval::ToRecord(LogInterval &r, int last) const
{
    r.mLngInterval = mLngInterval;
    r.mIntCriterion = mIntCriterion;
    r.mIntExchange = mIntExchange;
    r.SampleDate = SampleDate.getDate();
    r.SampleTime = SampleTime.getTimeAsSeconds();
    for (int b = 0; b <= last; ++b) {
        storeBand(LeqA(b), r.mObjLeqA, r.mObjLeqAv, b);
        storeBand(LminA(b), r.mObjLminA, r.mObjLminAv, b);
        storeBand(LmaxA(b), r.mObjLmaxA, r.mObjLmaxAv, b);
        for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n) {
            const clsValue &ln = LnA(n, b);
            r.mObjLnA.set(b, n, double(ln.CalcValue()));
            r.mObjLnAv.set(b, n, double(ln.Value()));
        }
    }
    r.LminTimeA = LminTimeA.getTimeAsSeconds();
    r.LmaxTimeA = LmaxTimeA.getTimeAsSeconds();
    r.PeakTimeA = PeakTimeA.getTimeAsSeconds();
    store(PeakA, r.PeakA, r.PeakAv);
    store(DoseA, r.DoseA, r.DoseAv);
    store(LepdA, r.LepdA, r.LepdAv);
    store(SELA, r.SELA, r.SELAv);
    store(Ltm3A, r.Ltm3A, r.Ltm3Av);
    store(Ltm5A, r.Ltm5A, r.Ltm5Av);
    store(Pa2hA, r.Pa2hA, r.Pa2hAv);
    store(LeqB, r.LeqB, r.LeqBv);
    store(LminB, r.LminB, r.LminBv);
    store(LmaxB, r.LmaxB, r.LmaxBv);
    store(PeakB, r.PeakB, r.PeakBv);
    store(SELB, r.SELB, r.SELBv);
    store(LepdB, r.LepdB, r.LepdBv);
    store(DoseB, r.DoseB, r.DoseBv);
    store(Pa2hB, r.Pa2hB, r.Pa2hBv);
    r.OverloadedA = OverloadedA;
    r.OverloadedB = OverloadedB;
}
