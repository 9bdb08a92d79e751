// Loading interval records from data-file elements and old-format text.

#include "clsThread.h"

#include "AppError.h"
#include "LargeBlocks.h"
#include "basAcoustics.h"
#include "basNumbers.h"
#include "basShared.h"
#include "basXML.h"
#include "clsDate.h"
#include "InputField.h"
#include "clsTime.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// A record's value in use and value as read alike.
void setPair(double &inUse, double &asRead, double v)
{
    inUse = v;
    asRead = v;
}

void setBand(BandValues &inUse, BandValues &asRead, int band, double v)
{
    inUse.set(band, v);
    asRead.set(band, v);
}

// The path of an element within its interval element ("ca/leq/f"), for an
// error that names the field.
QString pathInRecord(pugi::xml_node element)
{
    QStringList names;
    for (pugi::xml_node n = element; n && n.type() == pugi::node_element && std::string_view(n.name()) != "intvl";
         n = n.parent())
        names.prepend(QString::fromUtf8(n.name()));
    return names.join(QLatin1Char('/'));
}

// An error of the value of an element, naming it.
[[noreturn]] void elementFault(pugi::xml_node element, const AppError &error)
{
    throw RecordFieldError(error, pathInRecord(element));
}

// Every date and time is parsed from an empty parser, so an absent one gives
// 01/01/1900 or midnight whatever the record before held. A date is read as a
// date given to the program is: one that forms no date is none (its date value
// 0), one that is not three numbers is left 01/01/1900. A text that is no time
// of day (which a save would leave out) raises error 13.
double parseDate(const QString &text, const LocaleSeparators &separators)
{
    clsDate date;
    DateField(text, date, separators.date);
    return date.getDate();
}

// A record's times are clock readings: a time of day, hours 0 to 23.
qint32 parseTime(const QString &text)
{
    clsTime time;
    TimeField(text, time, TimeKind::TimeOfDay);
    return time.getTimeAsSeconds();
}

// Digits of a field, for the common forms of dates and times in data files
// ("25/04/2019", "12:00:01"); anything else goes through the date and time types.
bool digitsAt(std::string_view text, std::size_t from, std::size_t count, int *value)
{
    if (from + count > text.size())
        return false;
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
    }
    *value = v;
    return true;
}

double elementDate(pugi::xml_node element, const LocaleSeparators &separators)
{
    const std::string_view text = element ? std::string_view(element.child_value()) : std::string_view();
    int d = 0, m = 0, y = 0;
    if (text.size() == 10 && text[2] == '/' && text[5] == '/' && digitsAt(text, 0, 2, &d) && digitsAt(text, 3, 2, &m)
        && digitsAt(text, 6, 4, &y) && y >= 1900 && y <= 2100) {
        clsDate date;
        date.Day = qint16(d);
        date.Month = qint16(m);
        date.Year = qint16(y);
        if (date.IsSet())
            return date.getDate();
    }
    // An interval element's date is a day of its own or none (date value 0):
    // 01/01/1900, which an absent, blank or unreadable date leaves, stands for
    // none, and a save leaves it out as it leaves out none, so the interval
    // reads the same again.
    try {
        const double value = parseDate(QString::fromUtf8(text.data(), qsizetype(text.size())), separators);
        return clsDate::FromDateValue(value).IsSet() ? value : 0;
    } catch (const AppError &e) {
        elementFault(element, e);
    }
}

qint32 elementTime(pugi::xml_node element)
{
    const std::string_view text = element ? std::string_view(element.child_value()) : std::string_view();
    int h = 0, m = 0, sec = 0;
    if (text.size() == 8 && text[2] == ':' && text[5] == ':' && digitsAt(text, 0, 2, &h) && digitsAt(text, 3, 2, &m)
        && digitsAt(text, 6, 2, &sec) && h < 24 && m < 60 && sec < 60)
        return h * 3600 + m * 60 + sec;
    try {
        return parseTime(QString::fromUtf8(text.data(), qsizetype(text.size())));
    } catch (const AppError &e) {
        elementFault(element, e);
    }
}

// Whether a text holds nothing but blanks.
bool blankText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// A field's number: the text of an element as a 32-bit level, 0 when it is
// missing or blank, error 13 for a text that is no number, error 6 saying what
// it is beyond the range of a level (infinity and NaN too).
float elementNumber(pugi::xml_node element, QChar decimal)
{
    double v = 0;
    try {
        if (!element)
            return 0;
        const std::string_view text(element.child_value());
        if (!ParseFileNumber(text, &v, decimal)) {
            if (!blankText(text))
                throw AppError(ErrTypeMismatch);
            return 0;
        }
    } catch (const AppError &e) {
        elementFault(element, e);
    }
    if (!(std::fabs(v) <= 3.4028234663852886e38))
        elementFault(element, NumberFaultError(v));
    return float(v);
}

// The children of one element that a record reads, found in one pass over them
// instead of one search per field: for each name, the first child element of that
// name, and the first one of that name that carries no attributes (a field). A
// field given twice is refused (ErrRepeated): a save would keep the first alone.
template <std::size_t N>
class Children {
public:
    Children(pugi::xml_node parent, const std::array<std::string_view, N> &names)
    {
        for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string_view name(child.name());
            for (std::size_t i = 0; i < N; ++i) {
                if (names[i] != name)
                    continue;
                if (!mAny[i])
                    mAny[i] = child;
                if (!child.first_attribute()) {
                    if (mField[i])
                        elementFault(child, AppError(ErrRepeated));
                    mField[i] = child;
                }
                break;
            }
        }
    }
    pugi::xml_node any(std::size_t i) const { return mAny[i]; }
    pugi::xml_node field(std::size_t i) const { return mField[i]; }

private:
    std::array<pugi::xml_node, N> mAny{};
    std::array<pugi::xml_node, N> mField{};
};

// A flag: a number is true when not 0, other text only when it reads "true".
bool flag(pugi::xml_node element, QChar decimal)
{
    if (!element)
        return false;
    const std::string_view text(element.child_value());
    double v = 0;
    bool number = false;
    try {
        number = ParseFileNumber(text, &v, decimal);
    } catch (const AppError &e) {
        elementFault(element, e);
    }
    if (number)
        return v != 0;
    if (text.size() != 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        if ((text[i] | 0x20) != "true"[i])
            return false;
    return true;
}

// The band values of one container: band elements "f" + label. An element
// that holds its value directly (no band elements) gives the overall value.
template <typename Set>
void readBands(pugi::xml_node container, const clsLogShared &shared, QChar decimal, Set set,
               bool valueMayStandAlone = true)
{
    if (!container)
        return;
    // A text the element starts with is the element's own value in the document.
    if (valueMayStandAlone
        && (*container.value()
            || (!container.first_child().empty() && container.first_child().type() != pugi::node_element))) {
        double v = 0;
        const char *text = container.text().get();
        try {
            if (ParseFileNumber(std::string_view(text), &v, decimal)
                || ParseFileNumber(QString::fromUtf8(text).trimmed(), &v, decimal))
                set(0, double(SingleOf(v)));
            else if (!blankText(text))
                throw AppError(ErrTypeMismatch);
        } catch (const AppError &e) {
            elementFault(container, e);
        }
        return;
    }
    // One pass over the container: each band takes the first plain element of its name.
    const std::vector<std::string> &names = shared.BandElementNames();
    std::array<bool, 64> seen{};
    if (names.size() > seen.size())
        throw AppError(ErrSubscript);
    // Band names are distinct, so the search may start anywhere: starting after the
    // last match finds the bands of a file in the usual order at the first try.
    std::size_t next = 0;
    for (pugi::xml_node child = container.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || child.first_attribute())
            continue;
        const std::string_view name(child.name());
        for (std::size_t k = 0; k < names.size(); ++k) {
            const std::size_t b = (next + k) % names.size();
            if (names[b] != name)
                continue;
            // A band given twice: a save would keep the first alone.
            if (seen[b])
                elementFault(child, AppError(ErrRepeated));
            seen[b] = true;
            next = b + 1;
            set(int(b), double(elementNumber(child, decimal)));
            break;
        }
    }
    for (std::size_t b = 0; b < names.size(); ++b)
        if (!seen[b])
            set(int(b), 0.0);
}

} // namespace

namespace {

constexpr std::array<std::string_view, 4> kIntervalNames{"date", "time", "ca", "cb"};
enum { kDate, kTime, kCa, kCb };

// Then thirteen: the overall values as measured that an earlier version kept
// beside the bands it had converted to another weighting: Leq, Lmin, Lmax,
// then the ten Ln positions. The last two (in channel B too): a Brevan
// meter's own dose and Pa²h, kept where the log showed others when saved.
constexpr std::array<std::string_view, 39> kChannelANames{
    "leq", "lmin", "lmax", "peak", "lmintm", "lmaxtm", "peaktm", "dose", "lex", "le", "ltm3", "ltm5",
    "pa2h", "ol", "ln1", "ln2", "ln3", "ln4", "ln5", "ln6", "ln7", "ln8", "ln9", "ln10",
    "mleq", "mlmin", "mlmax", "mln1", "mln2", "mln3", "mln4", "mln5", "mln6", "mln7", "mln8", "mln9", "mln10",
    "meterdose", "meterpa2h"};
enum { kALeq, kALmin, kALmax, kAPeak, kALminTm, kALmaxTm, kAPeakTm, kADose, kALex, kALe, kALtm3, kALtm5,
       kAPa2h, kAOl, kALn1, kAMeasured = kALn1 + 10, kAMeterDose = kAMeasured + 13, kAMeterPa2h };

constexpr std::array<std::string_view, 11> kChannelBNames{"leq", "lmin", "lmax", "peak", "dose", "lex",
                                                          "le",  "pa2h", "ol",   "meterdose", "meterpa2h"};
enum { kBLeq, kBLmin, kBLmax, kBPeak, kBDose, kBLex, kBLe, kBPa2h, kBOl, kBMeterDose, kBMeterPa2h };

} // namespace

namespace {

constexpr int kKeptValues = 13;
constexpr int kKeptLn1 = 3;

// A record read from an element whose bands an earlier version converted: its
// bands moved back into the weighting measured, and its overall values those
// the element kept as measured. An element that kept any kept all it had (one
// it has not is none); one that kept none has the energy sums of its bands
// moved back where it has an overall value at all.
void takeBandsBack(LogInterval &r, int last, const BandShifts &takeBack, const std::array<double, kKeptValues> &kept,
                   bool anyKept)
{
    const auto back = [last, &takeBack, anyKept](double keptValue, double overall, auto &&band, auto &&set) {
        for (int b = 1; b <= last; ++b)
            if (const float v = float(band(b)); v != 0)
                set(b, double(ShiftedBand(v, takeBack[std::size_t(b)])));
        if (anyKept)
            set(0, keptValue);
        else if (float(overall) != 0)
            set(0, double(EnergySumOfBands(last, [&band](int b) { return float(band(b)); })));
    };
    const std::pair<BandValues *, BandValues *> levels[] = {
        {&r.mObjLeqA, &r.mObjLeqAv}, {&r.mObjLminA, &r.mObjLminAv}, {&r.mObjLmaxA, &r.mObjLmaxAv}};
    for (int k = 0; k < 3; ++k) {
        BandValues &inUse = *levels[k].first, &asRead = *levels[k].second;
        back(kept[std::size_t(k)], inUse[0], [&inUse](int b) { return inUse[b]; },
             [&inUse, &asRead](int b, double v) {
                 if (v != 0 || inUse[b] != 0)
                     setBand(inUse, asRead, b, v);
             });
    }
    for (int n = 1; n <= LnValues::Positions; ++n)
        back(kept[std::size_t(kKeptLn1 + n - 1)], r.mObjLnA(0, n), [&r, n](int b) { return r.mObjLnA(b, n); },
             [&r, n](int b, double v) {
                 if (v != 0 || r.mObjLnA(b, n) != 0) {
                     r.mObjLnA.set(b, n, v);
                     r.mObjLnAv.set(b, n, v);
                 }
             });
}

} // namespace

LogInterval clsThread::ReadIntervalElement(pugi::xml_node intvl, const clsLogShared &shared,
                                           const LocaleSeparators &separators, const BandShifts &takeBack)
{
    if (!intvl)
        throw AppError(ErrObjectNotSet);
    const QChar decimal = separators.decimal;
    LogInterval r;
    const Children interval(intvl, kIntervalNames);
    r.SampleDate = elementDate(interval.field(kDate), separators);
    r.SampleTime = elementTime(interval.field(kTime));

    if (const pugi::xml_node caNode = interval.any(kCa)) {
        const Children ca(caNode, kChannelANames);
        const auto number = [&ca, decimal](std::size_t i) { return elementNumber(ca.field(i), decimal); };
        // The band arrays of a record of many bands take their size at once
        // rather than growing to it: no copies on the way, and no slack kept for
        // as long as the log is open.
        if (const int bands = int(shared.BandElementNames().size()); bands > 1) {
            const auto reserve = [&ca, bands](std::size_t i, BandValues &inUse, BandValues &asRead) {
                if (ca.any(i)) {
                    inUse.reserve(bands);
                    asRead.reserve(bands);
                }
            };
            reserve(kALeq, r.mObjLeqA, r.mObjLeqAv);
            reserve(kALmin, r.mObjLminA, r.mObjLminAv);
            reserve(kALmax, r.mObjLmaxA, r.mObjLmaxAv);
            for (int n = 1; n <= LnValues::Positions; ++n)
                if (ca.any(std::size_t(kALn1 + n - 1))) {
                    r.mObjLnA.reserveBands(bands);
                    r.mObjLnAv.reserveBands(bands);
                    break;
                }
        }
        readBands(ca.any(kALeq), shared, decimal, [&r](int b, double v) { setBand(r.mObjLeqA, r.mObjLeqAv, b, v); });
        readBands(ca.any(kALmin), shared, decimal,
                  [&r](int b, double v) { setBand(r.mObjLminA, r.mObjLminAv, b, v); });
        readBands(ca.any(kALmax), shared, decimal,
                  [&r](int b, double v) { setBand(r.mObjLmaxA, r.mObjLmaxAv, b, v); });
        setPair(r.PeakA, r.PeakAv, number(kAPeak));
        r.LminTimeA = elementTime(ca.field(kALminTm));
        r.LmaxTimeA = elementTime(ca.field(kALmaxTm));
        r.PeakTimeA = elementTime(ca.field(kAPeakTm));
        setPair(r.DoseA, r.DoseAv, number(kADose));
        setPair(r.LepdA, r.LepdAv, number(kALex));
        setPair(r.SELA, r.SELAv, number(kALe));
        setPair(r.Ltm3A, r.Ltm3Av, number(kALtm3));
        setPair(r.Ltm5A, r.Ltm5Av, number(kALtm5));
        setPair(r.Pa2hA, r.Pa2hAv, number(kAPa2h));
        // The meter's own, as read, where the file keeps them beside those shown.
        if (ca.field(kAMeterDose))
            r.DoseAv = number(kAMeterDose);
        if (ca.field(kAMeterPa2h))
            r.Pa2hAv = number(kAMeterPa2h);
        r.OverloadedA = flag(ca.field(kAOl), decimal);
        for (int n = 1; n <= LnValues::Positions; ++n) {
            readBands(ca.any(std::size_t(kALn1 + n - 1)), shared, decimal, [&r, n](int b, double v) {
                r.mObjLnA.set(b, n, v);
                r.mObjLnAv.set(b, n, v);
            }, false);
        }
        // Bands an earlier version converted go back into the weighting measured.
        const int last = shared.LastBand();
        if (!takeBack.empty() && last > 0 && std::size_t(last) < takeBack.size()) {
            std::array<double, kKeptValues> kept{};
            bool anyKept = false;
            for (int i = 0; i < kKeptValues; ++i)
                if (const pugi::xml_node measured = ca.field(std::size_t(kAMeasured + i))) {
                    kept[std::size_t(i)] = double(elementNumber(measured, decimal));
                    anyKept = true;
                }
            takeBandsBack(r, last, takeBack, kept, anyKept);
        }
    }
    if (const pugi::xml_node cbNode = interval.any(kCb)) {
        const Children cb(cbNode, kChannelBNames);
        const auto number = [&cb, decimal](std::size_t i) { return elementNumber(cb.field(i), decimal); };
        setPair(r.LeqB, r.LeqBv, number(kBLeq));
        setPair(r.LminB, r.LminBv, number(kBLmin));
        setPair(r.LmaxB, r.LmaxBv, number(kBLmax));
        setPair(r.PeakB, r.PeakBv, number(kBPeak));
        setPair(r.DoseB, r.DoseBv, number(kBDose));
        setPair(r.LepdB, r.LepdBv, number(kBLex));
        setPair(r.SELB, r.SELBv, number(kBLe));
        setPair(r.Pa2hB, r.Pa2hBv, number(kBPa2h));
        if (cb.field(kBMeterDose))
            r.DoseBv = number(kBMeterDose);
        if (cb.field(kBMeterPa2h))
            r.Pa2hBv = number(kBMeterPa2h);
        r.OverloadedB = flag(cb.field(kBOl), decimal);
    }
    return r;
}

LogInterval clsThread::ReadIntervalBlock(QString &block, const clsLogShared &shared,
                                         const LocaleSeparators &separators)
{
    LogInterval r;
    // Each value read names its tag when it cannot be read.
    const auto named = [](const QString &tag, const auto &read) {
        try {
            return read();
        } catch (const AppError &e) {
            throw RecordFieldError(e, tag);
        }
    };
    // A level beyond a Single's range is one no field can hold.
    const auto number = [&block, &named](const QString &tag) {
        return named(tag, [&] {
            const double v = GetTagNumber(tag, block);
            if (!(std::fabs(v) <= 3.4028234663852886e38))
                throw NumberFaultError(v);
            return v;
        });
    };
    const auto date = [&block, &named, &separators](const QString &tag) {
        return named(tag, [&] { return parseDate(GetTagValue(tag, block), separators); });
    };
    const auto time = [&block, &named](const QString &tag) {
        return named(tag, [&] { return parseTime(GetTagValue(tag, block)); });
    };
    r.SampleDate = date(QStringLiteral("SAMPLEDATE"));
    r.SampleTime = time(QStringLiteral("SAMPLETIME"));
    const int last = shared.LastBand();
    QStringList labels;
    for (int b = 0; b <= last; ++b)
        labels.append(shared.eStr(qint16(b)).toUpper());
    const auto label = [&labels](int b) { return labels[b]; };
    for (int b = 0; b <= last; ++b) {
        setBand(r.mObjLeqA, r.mObjLeqAv, b, number(QStringLiteral("LEQA") + label(b)));
        setBand(r.mObjLminA, r.mObjLminAv, b, number(QStringLiteral("LMINA") + label(b)));
        setBand(r.mObjLmaxA, r.mObjLmaxAv, b, number(QStringLiteral("LMAXA") + label(b)));
    }
    setPair(r.PeakA, r.PeakAv, number(QStringLiteral("PEAKA")));
    r.LminTimeA = time(QStringLiteral("LMINTIMEA"));
    r.LmaxTimeA = time(QStringLiteral("LMAXTIMEA"));
    r.PeakTimeA = time(QStringLiteral("PEAKTIMEA"));
    setPair(r.DoseA, r.DoseAv, number(QStringLiteral("DOSEA")));
    setPair(r.LepdA, r.LepdAv, number(QStringLiteral("LEXA")));
    setPair(r.SELA, r.SELAv, number(QStringLiteral("LEA")));
    setPair(r.Ltm3A, r.Ltm3Av, number(QStringLiteral("LTM3A")));
    setPair(r.Ltm5A, r.Ltm5Av, number(QStringLiteral("LTM5A")));
    setPair(r.Pa2hA, r.Pa2hAv, number(QStringLiteral("PA2HA")));
    for (int n = 1; n <= LnValues::Positions; ++n)
        for (int b = 0; b <= last; ++b) {
            const double v = number(QStringLiteral("LNA") + label(b) + QLatin1Char('_') + QString::number(n));
            r.mObjLnA.set(b, n, v);
            r.mObjLnAv.set(b, n, v);
        }
    setPair(r.LeqB, r.LeqBv, number(QStringLiteral("LEQB")));
    setPair(r.LminB, r.LminBv, number(QStringLiteral("LMINB")));
    setPair(r.LmaxB, r.LmaxBv, number(QStringLiteral("LMAXB")));
    setPair(r.PeakB, r.PeakBv, number(QStringLiteral("PEAKB")));
    setPair(r.DoseB, r.DoseBv, number(QStringLiteral("DOSEB")));
    setPair(r.LepdB, r.LepdBv, number(QStringLiteral("LEXB")));
    setPair(r.SELB, r.SELBv, number(QStringLiteral("LEB")));
    setPair(r.Pa2hB, r.Pa2hBv, number(QStringLiteral("PA2HB")));
    return r;
}

namespace {

// A range is read by several threads at once, each taking a run of consecutive
// records (the job's own thread the first run), when it is long enough for that
// to pay. What a record costs to read grows with its bands: a third-octave record
// is worth some thirty broadband ones, so a part is measured in bands read.
constexpr qint64 kBandsPerPart = 2048;
constexpr unsigned kMostParts = 8;

int partsFor(qint64 size, int bandsPerRecord)
{
    const unsigned cores = std::max(1u, std::min(kMostParts, std::thread::hardware_concurrency()));
    const qint64 bands = size * std::max(1, bandsPerRecord);
    return int(std::max<qint64>(1, std::min<qint64>(cores, bands / kBandsPerPart)));
}

// One run of records read by one thread, and how it ended.
struct Part {
    qint64 from = 0, to = 0;       // record indexes in the range, to exclusive
    qint64 failedAt = -1;          // the first record that could not be read
    qint64 errorNumber = 0;
    QString errorText;
    QString errorField;
    std::exception_ptr unexpected; // anything else that went wrong there
};

} // namespace

bool clsThread::runLoading(Job job)
{
    ClearUpperVectorState();
    clsLogShared shared;
    shared.setMode(job.mode);
    LogIntervalArray records;
    if (job.fromXml) {
        if (job.iTo < job.iFr || job.iFr < 1)
            throw AppError(ErrSubscript);
        const qint64 size = qint64(job.iTo) - job.iFr + 1;
        if (!MakeLarge(records, std::size_t(size), [this] { return stopRequested(); }))
            throw JobCancelled();
        const auto progress = [this, size](qint64 index) {
            const qint32 counter = qint32(index + 1);
            emit ThreadLoadProgress(counter, float(double(counter) / double(size)));
        };

        // The parts read their records into their own places; a part stops when
        // the job is abandoned or an earlier part has met a record it cannot read
        // (the first such record is the one reported, as when read in order).
        const int parts = partsFor(size, shared.LastBand() + 1);
        std::vector<Part> part;
        part.resize(std::size_t(parts));
        for (int k = 0; k < parts; ++k) {
            part[std::size_t(k)].from = size * k / parts;
            part[std::size_t(k)].to = size * (k + 1) / parts;
        }
        std::atomic<int> firstFailedPart{parts};
        const auto read = [&](int k, bool live) {
            Part &p = part[std::size_t(k)];
            ClearUpperVectorState();
            for (qint64 i = p.from; i < p.to; ++i) {
                if (stopRequested() || firstFailedPart.load(std::memory_order_relaxed) < k)
                    return;
                // Record iFr + i is the list's element iFr - 1 + i.
                const std::size_t item = std::size_t(job.iFr - 1) + std::size_t(i);
                try {
                    records[std::size_t(i)] = ReadIntervalElement(
                        item < job.nodes.nodes.size() ? job.nodes.nodes[item] : pugi::xml_node(), shared,
                        job.separators, job.takeBack);
                } catch (const RecordFieldError &e) {
                    p.errorNumber = e.number();
                    p.errorText = e.description();
                    p.errorField = e.field();
                } catch (const AppError &e) {
                    p.errorNumber = e.number();
                    p.errorText = e.description();
                } catch (...) {
                    p.unexpected = std::current_exception();
                }
                if (p.errorNumber != 0 || p.unexpected) {
                    p.failedAt = i;
                    int seen = firstFailedPart.load();
                    while (k < seen && !firstFailedPart.compare_exchange_weak(seen, k)) {
                    }
                    return;
                }
                if (live)
                    progress(i);
            }
        };
        {
            std::vector<std::jthread> helpers;
            helpers.reserve(std::size_t(parts - 1));
            for (int k = 1; k < parts; ++k)
                helpers.emplace_back(read, k, false);
            read(0, true);
        }   // every part has ended here
        // The records are read: the job lets go of the document before any event,
        // so the log that takes the last range can free it at once.
        job.nodes = IntervalNodeList();
        if (stopRequested())
            throw JobCancelled();
        for (int k = 0; k < parts; ++k) {
            const Part &p = part[std::size_t(k)];
            if (k > 0)
                for (qint64 i = p.from; i < (p.failedAt >= 0 ? p.failedAt : p.to); ++i)
                    progress(i);
            if (p.unexpected)
                std::rethrow_exception(p.unexpected);
            if (p.failedAt >= 0) {
                failRecord(AppError(p.errorNumber, p.errorText), qint32(job.iFr + p.failedAt), p.errorField);
                return false;
            }
        }
        markLoaded();
        emit ThreadLoadResults(std::move(records), job.iFr, job.iTo);
    } else {
        // The first block, then the further blocks up to the first empty one.
        QString rest = job.moreIntervals;
        QStringList blocks = TakeTagValues(QStringLiteral("LOGSAMPLE"), rest);
        blocks.prepend(job.firstInterval);
        qint32 count = 0;
        for (QString &block : blocks) {
            if (count > 0 && block.isEmpty())
                break;
            if (stopRequested())
                throw JobCancelled();
            ++count;
            try {
                records.push_back(ReadIntervalBlock(block, shared, job.separators));
            } catch (const RecordFieldError &e) {
                failRecord(e, count, e.field());
                return false;
            } catch (const AppError &e) {
                failRecord(e, count, QString());
                return false;
            }
            emit ThreadLoadProgress(count, -1.0f);
        }
        markLoaded();
        emit ThreadLoadResults(std::move(records), 0, 0);
    }
    return true;
}
