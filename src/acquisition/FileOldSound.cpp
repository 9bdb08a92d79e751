// Reading old comma-separated sound files (".csv", ".hwf", ".hwo"): one log of
// one instrument per file.
//
// The file is read twice. A scan of whole lines finds the layout; then the file
// is read again as a sequence of comma-separated items and the fields are picked
// by their item number. The header lines count too, so the numbers below are
// those of whole files as the instruments' software wrote them.
//
// A header value is the characters of its item the format gives it (character
// 12 for the exchange rate, 11 to 12 for the criterion, from character 5 on for
// a level...); what lies outside them is not read. A dose is the number before
// its "%", and nothing when there is none; the overload item counts by its
// numeric value as far as it forms one.
//
// Since a field is found by its place alone, each item read is checked to be the
// one the format puts there: a header value stands after its label and is of its
// kind, a number is not cut by the edge of its place, an interval row begins
// with a time of day. A line added or lost moves every later field and is
// refused where the first of them no longer fits, naming its line (or, in the
// header, the empty line before it, where an item was lost); a file that ends
// inside its header, inside a row or after a label without its value is cut
// short. Blank lines and the end-of-file character of older files are no items,
// so they move nothing.

#include "clsFile.h"

#include "AppError.h"
#include "CommaItemReader.h"
#include "FileHead.h"
#include "basOldFormats.h"
#include "clsOptions.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

enum Layout : qint32 {
    LayoutNone = 0,
    LayoutWork = 1,          // broadband, noise at work
    LayoutEnvironment = 2,   // broadband, environmental noise
    LayoutOctave = 3,        // full octave, no intervals
    LayoutOldNimbet = 4,     // broadband, old hand-held meter
};

// Where the interval rows start and how many items each has.
struct RowShape {
    qint32 first;
    qint32 width;
};

RowShape rowShape(Layout layout)
{
    switch (layout) {
    case LayoutWork: return {52, 7};
    case LayoutEnvironment: return {56, 9};
    case LayoutOldNimbet: return {38, 5};
    default: return {0, 0};
    }
}

// The items of a layout's header: every one of them is in a file that is whole.
qint32 headerItems(Layout layout)
{
    return layout == LayoutOctave ? 17 : rowShape(layout).first - 1;
}

// Whether item `number` is the first of an interval row.
bool beginsRow(Layout layout, qint32 number)
{
    const RowShape shape = rowShape(layout);
    return shape.width > 0 && number >= shape.first && (number - shape.first) % shape.width == 0;
}

// Whether the last of `items` items leaves an interval row unfinished.
bool rowCutShort(Layout layout, qint32 items)
{
    const RowShape shape = rowShape(layout);
    return shape.width > 0 && items >= shape.first && (items - shape.first + 1) % shape.width != 0;
}

// The lines of the text, whatever line ends it uses.
template <typename F>
void forEachLine(const QString &text, F f)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        if (!f(text.mid(start, end - start)))
            return;
        if (end < n && text.at(end) == QLatin1Char('\r') && end + 1 < n && text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
}

// The first line that names a layout decides it; a hand-held meter's name is
// taken on the way.
Layout scanHeader(const QString &text, clsInsData &dataSet, clsLog &log)
{
    Layout layout = LayoutNone;
    forEachLine(text, [&](const QString &line) {
        // The model is the five characters that start two after the line's
        // first colon (from its second character when it has none).
        if (line.contains(QLatin1String("Instrument"))) {
            const qsizetype colon = line.indexOf(QLatin1Char(':')) + 1;   // 1-based; 0 when none
            dataSet.setInsName(MidText(line, colon + 2, 5));
            layout = LayoutOctave;
            return false;
        }
        const qsizetype tk = line.indexOf(QLatin1String("TK"));
        if (tk >= 0) {
            dataSet.setInsName(MidText(line, tk + 1, 5));
            if (dataSet.IsOldNimbet()) {
                layout = LayoutOldNimbet;
                return false;
            }
            return true;
        }
        // The mode word is characters 8 to 10 of the line, in any capitals.
        if (line.contains(QLatin1String("Mode:"))) {
            const QString mode = MidText(line, 8, 3).toUpper();
            if (mode == QLatin1String("IND")) {
                log.setLocationType(clsLog::NoiseAtWorkLocation());
                layout = LayoutWork;
            } else if (mode == QLatin1String("ENV")) {
                log.setLocationType(clsLog::EnvironmentLocation());
                layout = LayoutEnvironment;
            } else {
                layout = LayoutOctave;
            }
            return false;
        }
        return true;
    });
    return layout;
}

// The instrument item names the data set and the instrument and ends with the
// five-character serial number.
void storeInstrument(clsInsData &dataSet, const QString &item)
{
    const QString whole = item.trimmed();
    if (whole.size() > 5) {
        dataSet.NameX = whole.left(whole.size() - 5).trimmed();
        dataSet.InsSerial = whole.right(5);
    } else {
        dataSet.NameX = whole;
        dataSet.InsSerial.clear();
    }
    dataSet.setInsName(dataSet.NameX);
}

// What became of a header item: none of the layout's header (an interval row's,
// or one passed over), taken as it stands (a name, a note, a flag), or placed:
// its label shows it is the item the format puts at its place.
enum class HeaderItem { None, Taken, Placed };

// Raised for a header item whose label is not the one the format puts at its
// place: a line added or lost before it moved it there. The reader refuses it as
// error 13, naming the line at fault; or as cut short, when the item ends before
// its value begins ("16kHz:", "16kHz" before its colon), or holds it blank, and
// the file ends with it.
struct NotInItsPlace {
    bool endsBeforeValue = false;
};

// Where a header value stands in its item, as the format places it.
enum class Anchor : quint8 {
    Item,    // the whole item (a name, a note, the instrument, a flag)
    Start,   // from a character of the item on
    Colon,   // from a number of characters after the item's first ":"
};
struct Span {
    Anchor anchor;
    qsizetype at = 1;        // the first character, or the characters after the colon
    qsizetype length = -1;   // characters of the field; -1: to the end of the item
};

// What a header value is, and so how it is read.
enum class Kind : quint8 {
    Text,            // as it stands
    Whole,           // a whole number
    Level,           // a number
    Percent,         // the number before the first "%" from the field's start; nothing without one
    MeterDose,       // the number before the item's first "%", which the old hand-held meter always writes
    Clock,           // a time of day and a date at their characters: hours 8-9, minutes 11-12,
                     // day 17-18, month 20-21, year 23-26 ("Start: 08:30    01/03/2024")
    ClockOrNotSet,   // the same, or the words the meter writes when it was never set
    OctaveTime,      // hours, minutes and seconds two characters each, one apart, from the field's start
    OctaveDate,      // day, month and two-digit year the same way
    Overload,        // its numeric value above 0, or "Y"
};

// A header value read by its kind.
struct Value {
    QString text;
    float level = 0;
    bool hasLevel = false;   // a Percent field with its "%"
    qint16 whole = 0;
    clsTime time;            // hours and minutes; seconds too for the octave layout
    clsDate date;
    bool flag = false;
};

// A header field of a layout: its item number, where its value stands, what it
// is, and where it goes.
struct HeaderField {
    qint32 item;
    Span span;
    Kind kind;
    void (*store)(clsInsData &, clsLog &, const Value &);
};

// The characters before a value's first character (1-based) must be its label,
// as the format writes them: "Exch Rate: 3", "Leq=85.3", "Leq 85.3", "Dose
// 45.5%": a letter among them, and a ":", "=" or blank between them and the
// value (a tab or the no-break space a Windows text may hold is a blank too).
// Any other item at that place is not the one the format puts there (a line
// added or lost before it moves every later one): NotInItsPlace. The item is as
// the file holds it, the blanks at its end included: a label that ends in a
// blank with the value left blank after it is whole. So is the same label
// without that blank and with nothing after it ("Lmax:" for "Lmax: "), as an
// editor that drops the blanks at the end of a line leaves it: its value, from
// a character the item does not reach, is empty.
void checkLabel(const QString &item, qsizetype valueStart)
{
    const qsizetype labelLength = valueStart - 1;
    if (labelLength < 1)
        throw NotInItsPlace();
    const auto separates = [](QChar c) { return c == QLatin1Char(':') || c == QLatin1Char('=') || c.isSpace(); };
    const auto hasLetter = [](const QString &label) {
        return std::any_of(label.begin(), label.end(), [](QChar c) { return c.isLetter(); });
    };
    if (item.size() == labelLength - 1 && !item.isEmpty()
        && (item.back() == QLatin1Char(':') || item.back() == QLatin1Char('=')) && hasLetter(item))
        return;
    if (item.size() < labelLength)
        throw NotInItsPlace{true};
    const QString label = item.left(labelLength);
    const bool separated = separates(item.at(labelLength - 1)) || (item.size() > labelLength && separates(item.at(labelLength)));
    if (!hasLetter(label) || !separated)
        throw NotInItsPlace();
}

// The first character (1-based) of a value placed in its item, its label checked.
qsizetype valueStart(const QString &item, const Span &span)
{
    qsizetype start = span.at;
    if (span.anchor == Anchor::Colon) {
        // A label that ends at a colon: an item without one is no such line, or
        // one the file ends inside. Those labels are words and a band's figure
        // ("31.5Hz", "Frequency weighting", "Pa2h"): an item holding "=" or a
        // blank before a digit ("16kHz 69") begins none of them, so the file
        // did not end inside it.
        const qsizetype colon = item.indexOf(QLatin1Char(':')) + 1;
        if (colon == 0) {
            bool otherForm = item.contains(QLatin1Char('='));
            for (qsizetype i = 1; i < item.size() && !otherForm; ++i)
                otherForm = item.at(i - 1).isSpace() && item.at(i).isDigit();
            throw NotInItsPlace{!otherForm};
        }
        start = colon + span.at;
    }
    checkLabel(item, start);
    return start;
}

bool digitAt(const QString &item, qsizetype index)
{
    return index >= 0 && index < item.size() && item.at(index) >= QLatin1Char('0') && item.at(index) <= QLatin1Char('9');
}

// The characters of a number at its place (1-based start, `length` of them, -1
// to the end of the item); what lies outside is not read. But digits that run
// on across the place's edge make a number the place cuts: "Criterion: 85"
// holds " 8" where the criterion stands, "Exch Rate:  3" a blank with the 3 past
// it, "05/06/2024" "20" where a two-digit year stands. Such an item is not as
// the format places it: error 13, rather than the part the place holds.
QString numberAt(const QString &item, qsizetype start, qsizetype length = -1)
{
    const QString value = MidText(item, start, length);
    const qsizetype first = start - 1;
    if (digitAt(item, first) && digitAt(item, first - 1))
        throw AppError(ErrTypeMismatch);
    if (length > 0) {
        const qsizetype after = first + length;
        if (digitAt(item, after) && (digitAt(item, after - 1) || IsBlankField(value)))
            throw AppError(ErrTypeMismatch);
    }
    return value;
}

// Three whole numbers of two characters each, from character p on with one
// between them ("10:20:30", "05/06/24").
std::array<qint16, 3> pairsFrom(const QString &item, qsizetype p)
{
    return {WholeField16(numberAt(item, p, 2)), WholeField16(numberAt(item, p + 3, 2)),
            WholeField16(numberAt(item, p + 6, 2))};
}

// "... hh:mm ... dd/mm/yyyy" at the characters of the start and the end: the
// hours and minutes of a time of day (the seconds are not written) and a date,
// three whole numbers that form no date (zeros for one never set, 31/02/2024)
// being no date.
void readClock(const QString &item, Value &v)
{
    v.time.Hours = WholeField32(numberAt(item, 8, 2));
    v.time.Mins = WholeField32(numberAt(item, 11, 2));
    v.time.CheckTimeOfDay();
    const qint16 day = WholeField16(numberAt(item, 17, 2));
    const qint16 month = WholeField16(numberAt(item, 20, 2));
    const qint16 year = WholeField16(numberAt(item, 23, 4));
    v.date.setDayMonthYear(day, month, year);
}

// A header value read by its kind, from the item (`whole`: without the blanks
// at its end; `written`: as the file holds it). `last`: the item is the file's
// last (nothing but blanks after it).
Value readValue(const HeaderField &field, const QString &whole, const QString &written, bool last)
{
    // A whole item is taken without the blanks at its end; a value at
    // characters of its item stands where the item as written puts it.
    const QString &item = field.span.anchor == Anchor::Item ? whole : written;
    // A number left blank reads as 0; in the file's last item it is a file cut
    // right after its label ("16kHz: "), not a 0.
    const auto placedValue = [&field, &item, last] {
        const qsizetype start = valueStart(item, field.span);
        if (last && IsBlankField(MidText(item, start, field.span.length)))
            throw NotInItsPlace{true};
        return start;
    };
    Value v;
    switch (field.kind) {
    case Kind::Text:
        v.text = field.span.anchor == Anchor::Item ? item : MidText(item, valueStart(item, field.span), field.span.length);
        break;
    case Kind::Whole: v.whole = WholeField16(numberAt(item, placedValue(), field.span.length)); break;
    case Kind::Level: v.level = LevelField(numberAt(item, placedValue(), field.span.length)); break;
    case Kind::Percent: {
        const qsizetype start = placedValue();
        QString number;
        if (TextUpTo(item, start, QLatin1Char('%'), number)) {
            v.level = LevelField(numberAt(item.left(start - 1 + number.size()), start));
            v.hasLevel = true;
        }
        break;
    }
    case Kind::MeterDose: {
        // The dose stands between its place and the item's first "%": anything
        // else is not a file of this meter.
        const qsizetype percent = item.indexOf(QLatin1Char('%')) + 1;
        if (percent < field.span.at)
            throw AppError(ErrInvalidCall);
        const qsizetype start = valueStart(item, field.span);
        v.level = LevelField(numberAt(item.left(percent - 1), start));
        break;
    }
    case Kind::ClockOrNotSet:
        if (whole == QLatin1String("Time and date not set")) {
            v.date.Day = v.date.Month = v.date.Year = 0;
            break;
        }
        [[fallthrough]];
    case Kind::Clock:
        valueStart(item, field.span);
        readClock(item, v);
        break;
    case Kind::OctaveTime: {
        const auto [hours, minutes, seconds] = pairsFrom(item, valueStart(item, field.span));
        v.time.Hours = hours;
        v.time.Mins = minutes;
        v.time.Secs = seconds;
        v.time.CheckTimeOfDay();
        break;
    }
    case Kind::OctaveDate: {
        const auto [day, month, year] = pairsFrom(item, valueStart(item, field.span));
        v.date.setDayMonthYear(day, month, year);
        break;
    }
    case Kind::Overload: v.flag = LeadingNumberField(item) > 0 || item == QLatin1String("Y"); break;
    }
    return v;
}

// The weighting names a letter; any other text here is not its line.
QString weighting(const Value &v)
{
    if (v.text.isEmpty() || !v.text.at(0).isLetter())
        throw AppError(ErrTypeMismatch);
    return v.text;
}

// The hours and minutes of a start or end; its seconds are left as they are.
void storeStartOrEnd(clsTime &time, clsDate &date, const Value &v)
{
    time.Hours = v.time.Hours;
    time.Mins = v.time.Mins;
    date = v.date;
}

using D = clsInsData;
using L = clsLog;
using V = Value;

constexpr Span kItem{Anchor::Item};
constexpr Span from(qsizetype at, qsizetype length = -1)
{
    return {Anchor::Start, at, length};
}
constexpr Span afterColon(qsizetype at)
{
    return {Anchor::Colon, at, -1};
}

// clang-format off
// The header items of the broadband layouts of the newer instruments.
const HeaderField kBroadbandHeader[] = {
    {3, kItem, Kind::Text, [](D &d, L &, const V &v) { storeInstrument(d, v.text); }},
    {5, from(12, 1), Kind::Whole, [](D &, L &l, const V &v) { l.Exchange = v.whole; }},
    {7, from(11, 2), Kind::Whole, [](D &, L &l, const V &v) { l.Criterion = MeterCriterion(v.whole); }},
    {11, kItem, Kind::Text, [](D &, L &l, const V &v) { l.Name = v.text; }},
    {17, from(8), Kind::Clock, [](D &, L &l, const V &v) { storeStartOrEnd(l.StartTime, l.StartDate, v); }},
    {19, from(8), Kind::Clock, [](D &, L &l, const V &v) { storeStartOrEnd(l.EndTime, l.EndDate, v); }},
    {23, from(21, 1), Kind::Text, [](D &, L &l, const V &v) { l.setFreqWeightA(weighting(v)); }},
    {25, from(16), Kind::Text, [](D &, L &l, const V &v) { l.setTimeWeightA(FieldText(v.text)); }},
    {29, from(5), Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(0).setValue(v.level); }},
    {31, from(5), Kind::Level, [](D &, L &l, const V &v) { l.SELCumA().setValue(v.level); }},
};
const HeaderField kWorkHeader[] = {
    {33, from(6), Kind::Percent, [](D &, L &l, const V &v) { if (v.hasLevel) l.DoseETCumA().setValue(v.level); }},
    {37, from(6), Kind::Level, [](D &, L &l, const V &v) { l.LmaxCumA(0).setValue(v.level); }},
    {40, from(6), Kind::Level, [](D &, L &l, const V &v) { l.PeakCumA().setValue(v.level); }},
};
const HeaderField kEnvironmentHeader[] = {
    {33, from(5), Kind::Level, [](D &, L &l, const V &v) { l.LnCumA(1, 0).setValue(v.level); }},
    {37, from(5), Kind::Level, [](D &, L &l, const V &v) { l.LnCumA(2, 0).setValue(v.level); }},
    {39, from(7), Kind::Level, [](D &, L &l, const V &v) { l.LmaxCumA(0).setValue(v.level); }},
    {43, from(7), Kind::Level, [](D &, L &l, const V &v) { l.LminCumA(0).setValue(v.level); }},
};
// The full-octave layout: its header is the whole file.
const HeaderField kOctaveHeader[] = {
    {1, kItem, Kind::Text, [](D &, L &l, const V &) { l.IsChannelBOn = false; }},
    {2, kItem, Kind::Text, [](D &, L &, const V &) {}},
    {3, kItem, Kind::Text, [](D &, L &l, const V &v) { l.Name = FieldText(v.text); }},
    {4, afterColon(2), Kind::OctaveTime, [](D &, L &l, const V &v) { l.StartTime.Copy(v.time); l.EndTime.Copy(v.time); }},
    {5, afterColon(2), Kind::OctaveDate, [](D &, L &l, const V &v) { l.StartDate = v.date; l.EndDate.Copy(v.date, 0); }},
    {6, afterColon(1), Kind::Text, [](D &, L &l, const V &v) { l.setFreqWeightA(FieldText(v.text)); }},
    {7, afterColon(1), Kind::Text, [](D &, L &l, const V &v) { l.setTimeWeightA(FieldText(v.text)); }},
    {8, afterColon(2), Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("31.5")).setValue(v.level); }},
    {9, afterColon(2), Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("63")).setValue(v.level); }},
    {10, afterColon(2), Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("125")).setValue(v.level); }},
    {11, afterColon(2), Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("250")).setValue(v.level); }},
    {12, afterColon(2), Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("500")).setValue(v.level); }},
    {13, afterColon(2), Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("1k")).setValue(v.level); }},
    {14, afterColon(2), Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("2k")).setValue(v.level); }},
    {15, afterColon(2), Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("4k")).setValue(v.level); }},
    {16, afterColon(2), Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("8k")).setValue(v.level); }},
    {17, afterColon(2), Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("16k")).setValue(v.level); }},
};
// The old hand-held meter's layout. Item 15 gives the LEP,d again, after item 11.
const HeaderField kOldNimbetHeader[] = {
    {1, kItem, Kind::Text, [](D &d, L &, const V &v) { storeInstrument(d, v.text); }},
    {6, afterColon(2), Kind::Whole, [](D &, L &l, const V &v) { l.Criterion = MeterCriterion(v.whole); }},
    {8, afterColon(2), Kind::Whole, [](D &, L &l, const V &v) { l.Exchange = v.whole; }},
    {11, afterColon(1), Kind::Level, [](D &, L &l, const V &v) { l.LepdETCumA().setValue(v.level); }},
    {13, from(5), Kind::MeterDose, [](D &, L &l, const V &v) { l.DoseETCumA().setValue(v.level); }},
    {14, afterColon(2), Kind::Level, [](D &, L &l, const V &v) { l.Pa2hCumA().setValue(v.level); }},
    {15, from(6), Kind::Level, [](D &, L &l, const V &v) { l.LepdETCumA().setValue(v.level); }},
    {16, from(8), Kind::ClockOrNotSet, [](D &, L &l, const V &v) { storeStartOrEnd(l.StartTime, l.StartDate, v); }},
    {17, kItem, Kind::Text, [](D &, L &l, const V &v) { l.Note = v.text; }},
    {18, from(5), Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(0).setValue(v.level); }},
    {19, from(20), Kind::Percent, [](D &, L &l, const V &v) { if (v.hasLevel) l.DoseMTCumA().setValue(v.level); }},
    {20, from(20), Kind::Level, [](D &, L &l, const V &v) { l.LepdMTCumA().setValue(v.level); }},
    {21, from(20), Kind::Percent, [](D &, L &l, const V &v) { if (v.hasLevel) l.DoseHourA().setValue(v.level); }},
    {23, kItem, Kind::Overload, [](D &, L &l, const V &v) { l.IsLoggingOverLoaded = v.flag; }},
    {25, kItem, Kind::Text, [](D &, L &l, const V &v) { l.Name = v.text; }},
};
// clang-format on

// Reads a header item where one of the tables declares it.
template <std::size_t N>
HeaderItem readHeaderField(const HeaderField (&fields)[N], clsInsData &dataSet, clsLog &log, const QString &item,
                           const QString &written, qint32 number, bool last)
{
    for (const HeaderField &field : fields) {
        if (field.item != number)
            continue;
        field.store(dataSet, log, readValue(field, item, written, last));
        return field.span.anchor == Anchor::Item ? HeaderItem::Taken : HeaderItem::Placed;
    }
    return HeaderItem::None;
}

// An interval's clock, "hh?mm": hours from the first two characters, minutes
// from the last two, one character between them (hours may have one digit),
// whole numbers of a time of day. Any other item here is not the row's time: a
// row with an item more or less moves every later one.
void storeClock(const QString &item, clsTime &time)
{
    const QString clock = FieldText(item);
    const auto digit = [&clock](qsizetype i) { return clock.at(i) >= QLatin1Char('0') && clock.at(i) <= QLatin1Char('9'); };
    const qsizetype n = clock.size();
    const bool shaped = (n == 4 || n == 5) && digit(0) && (n == 4 || digit(1)) && !digit(n - 3) && digit(n - 2) && digit(n - 1);
    if (!shaped)
        throw AppError(ErrTypeMismatch);
    time.Hours = WholeField32(clock.left(n - 3));
    time.Mins = WholeField32(clock.right(2));
    time.CheckTimeOfDay();
}

// A value of an interval row, stored into the row's interval.
void storeRowValue(clsLogInterval &interval, Layout layout, qint32 position, const QString &item)
{
    const auto level = [&item] { return LevelField(item); };
    switch (layout) {
    case LayoutWork:
        switch (position) {
        case 1: interval.LeqA(0).setValue(level()); break;
        case 2: interval.DoseA.setValue(level()); break;
        case 3: interval.LmaxA(0).setValue(level()); break;
        case 5: interval.PeakA.setValue(level()); break;
        default: break;
        }
        break;
    case LayoutEnvironment:
        switch (position) {
        case 1: interval.LeqA(0).setValue(level()); break;
        case 2: interval.LmaxA(0).setValue(level()); break;
        case 4: interval.LminA(0).setValue(level()); break;
        case 6: interval.LnA(1, 0).setValue(level()); break;
        case 8: interval.LnA(2, 0).setValue(level()); break;
        default: break;
        }
        break;
    case LayoutOldNimbet:
        switch (position) {
        case 1: storeClock(item, interval.PeakTimeA); break;
        case 2: interval.DoseA.setValue(level()); break;
        case 3: interval.LeqA(0).setValue(level()); break;
        case 4: interval.PeakA.setValue(level()); break;
        default: break;
        }
        break;
    default: break;
    }
}

bool usesRowPosition(Layout layout, qint32 position)
{
    switch (layout) {
    case LayoutWork: return position == 1 || position == 2 || position == 3 || position == 5;
    case LayoutEnvironment: return position == 1 || position == 2 || position == 4 || position == 6 || position == 8;
    case LayoutOldNimbet: return position >= 1 && position <= 4;
    default: return false;
    }
}

void readIntervalItem(clsLog &log, Layout layout, const QString &item, qint32 number)
{
    const RowShape shape = rowShape(layout);
    if (shape.width == 0 || number < shape.first)
        return;
    const qint32 row = (number - shape.first) / shape.width + 1;
    const qint32 position = (number - shape.first) % shape.width;
    if (position == 0) {
        clsLogInterval interval;
        interval.Initialize(log.objLogShared);
        storeClock(item, interval.SampleTime);
        log.LogIntervals.Add(interval);
        return;
    }
    // A value belongs to the row last started; one whose row never started is
    // passed over.
    if (!usesRowPosition(layout, position) || log.LogIntervals.Count() != row)
        return;
    clsLogInterval interval = log.LogIntervals.Item(row);
    storeRowValue(interval, layout, position, item);
    log.LogIntervals.Commit(interval, row);
}

HeaderItem readItem(clsInsData &dataSet, clsLog &log, const QString &item, const QString &written, qint32 number,
                    Layout layout, bool last)
{
    HeaderItem header = HeaderItem::None;
    switch (layout) {
    case LayoutWork:
        header = readHeaderField(kBroadbandHeader, dataSet, log, item, written, number, last);
        if (header == HeaderItem::None)
            header = readHeaderField(kWorkHeader, dataSet, log, item, written, number, last);
        break;
    case LayoutEnvironment:
        header = readHeaderField(kBroadbandHeader, dataSet, log, item, written, number, last);
        if (header == HeaderItem::None)
            header = readHeaderField(kEnvironmentHeader, dataSet, log, item, written, number, last);
        break;
    case LayoutOctave: return readHeaderField(kOctaveHeader, dataSet, log, item, written, number, last);
    case LayoutOldNimbet: header = readHeaderField(kOldNimbetHeader, dataSet, log, item, written, number, last); break;
    default: return HeaderItem::None;
    }
    if (header == HeaderItem::None)
        readIntervalItem(log, layout, item, number);
    return header;
}

void setUpLog(clsLog &log, Layout layout)
{
    if (layout == LayoutOctave) {
        log.setMode(clsLog::modeFullOctave());
        log.objLogOptions.Copy(Options().objLogOptions(), true);
        log.IsLnNumbersOn = false;
        log.IsChannelBOn = false;
        log.IsLoggingOverLoaded = false;
        return;
    }
    log.setMode(clsLog::modeBroadband());
    log.objLogOptions.Copy(Options().objLogOptions(), true);
    log.IsLnNumbersOn = false;
    log.IsChannelBOn = false;
    log.IsLoggingOverLoaded = false;
    if (layout == LayoutWork) {
        log.setLocationType(clsLog::NoiseAtWorkLocation());
    } else if (layout == LayoutEnvironment) {
        log.setLocationType(clsLog::EnvironmentLocation());
        log.IsLnNumbersOn = true;
        log.setLnNumberA(1, 10);
        log.setLnNumberA(2, 90);
    }
    log.SetPlottableValues();
}

} // namespace

bool clsFile::MayBeOldSoundFile(const FileHead &head)
{
    // The line that decides the layout is among the first few of the header.
    clsInsData dataSet;
    clsLog log;
    return scanHeader(DecodeOldFormatText(WholeLinesOf(head)), dataSet, log) != LayoutNone;
}

clsFile::ReaderResult clsFile::OpenOldSoundFile()
{
    return readTrapped(true, [this](ReaderResult &r) {
        QByteArray bytes;
        if (!readFileBytes(r, bytes))
            return false;
        const QString text = DecodeOldFormatText(bytes);
        bytes.clear();

        auto dataSet = std::make_shared<clsInsData>();
        auto log = std::make_shared<clsLog>();
        log->SaveDoseCalc = true;
        const Layout layout = scanHeader(text, *dataSet, *log);
        if (layout == LayoutNone)
            return false;   // not this format: no text, so the next reader is tried
        setUpLog(*log, layout);
        dataSet->AddLog(log);

        CommaItemReader items(text);
        QString item;
        qint32 number = 0;
        qint32 placedLine = 0;   // the line of the header item before, when its label placed it
        qint32 lineBefore = 0;   // the line of the item before
        // The line of the last row begun when it began on the line of the row
        // before: that row has an item too many, and a file that ends inside
        // the row it begins is not cut short but has that line at fault.
        qint32 rowOnRowsLine = 0;
        while (items.next(item)) {
            if (number == std::numeric_limits<qint32>::max())
                throw AppError(ErrOverflow);
            ++number;
            const qint32 line = items.lineOfLast();
            if (beginsRow(layout, number))
                rowOnRowsLine = line == lineBefore && number > rowShape(layout).first ? line : 0;
            lineBefore = line;
            // A labelled value ends its item: digits without a label of their
            // own after it on its line are the rest of its number, cut off by a
            // comma put in it ("Leq=85,3", "Dose 45,5%"), which moves every later
            // item. That line is at fault. A header line may hold other items (a
            // heading of the rows' columns): the format counts items, not lines.
            const bool header = number <= headerItems(layout);
            if (header && items.lineOfLast() == placedLine && !item.isEmpty() && item.at(0).isDigit()
                && !item.contains(QLatin1Char(':')) && !item.contains(QLatin1Char('=')))
                throw LineValueError(AppError(ErrTypeMismatch), log->Name, placedLine);
            placedLine = 0;
            // A file that ends inside its header or inside a row, with a value
            // it cut short, is cut short, not damaged there.
            const auto cutShort = [&] {
                return rowOnRowsLine == 0 && items.restIsBlank()
                    && (number < headerItems(layout) || rowCutShort(layout, number));
            };
            try {
                // An item whose label shows it in its place shows that the empty
                // lines before it moved nothing.
                // Only a header item's label is read as written (a row's items
                // are many, and have none).
                if (readItem(*dataSet, *log, item, header ? items.asWritten() : item, number, layout,
                             items.restIsBlank())
                    == HeaderItem::Placed) {
                    items.forgetEmptyLines();
                    placedLine = items.lineOfLast();
                }
            } catch (const NotInItsPlace &e) {
                if (cutShort() || (e.endsBeforeValue && items.restIsBlank()))
                    throw LineValueError(InputPastEndError(), log->Name, items.lineOfLast());
                // The header holds an item on each of its lines: an empty one
                // before this item, where an item belongs, moved it here and is the
                // line at fault.
                const qint32 empty = header ? items.lastEmptyLine() : 0;
                throw LineValueError(AppError(ErrTypeMismatch), log->Name, empty > 0 ? empty : items.lineOfLast());
            } catch (const AppError &e) {
                // The file ends inside its header or a row, with the value it
                // cut short: whatever that value would have been, it is cut short
                // (a hand-held meter's dose cut before its "%" too).
                if (cutShort())
                    throw LineValueError(InputPastEndError(), log->Name, items.lineOfLast());
                // A value no field can hold, a number damaged, or a time that is
                // none, under the label of its place: its own line, which
                // one of which log. A header text not of its field's kind, the
                // first checked after an empty line, was moved there by that line
                // (a log's name left empty moves the time into its place), which
                // is the line at fault.
                if (!IsValueError(e))
                    throw;
                const qint32 empty = header && e.number() == ErrTypeMismatch ? items.lastEmptyLine() : 0;
                throw LineValueError(e, log->Name, empty > 0 ? empty : items.lineOfLast());
            }
        }
        // A file that ends inside its header or inside an interval row is cut
        // short: what it lacks would read as nothing measured.
        if (number < headerItems(layout) || rowCutShort(layout, number)) {
            if (rowOnRowsLine > 0)
                throw LineValueError(AppError(ErrTypeMismatch), log->Name, rowOnRowsLine);
            throw LineValueError(InputPastEndError(), log->Name, items.lineOfLast());
        }
        // The log's model tests (dose meters, families) go by the log's own name.
        log->InsName = dataSet->InsName();
        r.dataSets.push_back(dataSet);

        if (layout != LayoutOctave) {
            log->SetInterval();
            log->SetSampleDates();
        }
        return true;
    });
}
