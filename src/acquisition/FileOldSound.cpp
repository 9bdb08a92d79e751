// Reading old comma-separated sound files (".csv", ".hwf", ".hwo"): one log of
// one instrument per file.
//
// The file is read twice. A scan of whole lines finds the layout; then the file
// is read again as a sequence of comma-separated items and the fields are picked
// by their item number. The header lines count too, so the numbers below are
// those of whole files as the instruments' software wrote them.
//
// Since a field is found by its place alone, each item read is checked to be the
// one the format puts there: a header value stands after its label and is of its
// kind, an interval row begins with a time of day. A line added or lost moves
// every later field and is refused where the first of them no longer fits, naming
// its line (or, in the header, the empty line before it, where an item was
// lost); so is a file that ends inside its header or inside a row. Blank lines
// and the end-of-file character of older files are no items, so they move nothing.

#include "clsFile.h"

#include "AppError.h"
#include "CommaItemReader.h"
#include "FileHead.h"
#include "basOldFormats.h"
#include "clsOptions.h"

#include <algorithm>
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
        // The model is the first five characters after the label, the mode word
        // its first three letters, blanks around them read.
        if (line.contains(QLatin1String("Instrument"))) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            dataSet.setInsName(FieldText(colon < 0 ? QString() : line.mid(colon + 1)).left(5));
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
        const qsizetype modeLabel = line.indexOf(QLatin1String("Mode:"));
        if (modeLabel >= 0) {
            const QString mode = FieldText(line.mid(modeLabel + 5)).left(3).toUpper();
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
// or one passed over), taken as it stands (a name, a note), or placed: its label
// shows it is the item the format puts at its place.
enum class HeaderItem { None, Taken, Placed };

// Raised for a header item whose label is not the one the format puts at its
// place: a line added or lost before it moved it there. The reader refuses it as
// error 13, naming the line at fault.
struct NotInItsPlace {};

// Where a header value stands in its item.
enum class Place : quint8 {
    Item,         // the whole item (a name, a note, the instrument)
    AfterLabel,   // after its label, which ends at the item's first ":" or "="
                  // ("Exch Rate: 3", "Leq=85.3", "Start: 08:30    01/03/2024")
    AfterWord,    // after its label's one word ("Dose 45.5%")
};

// What a header value is, and so how the field reader reads it.
enum class Kind : quint8 {
    Text,        // as it stands
    Whole,       // a whole number
    Level,       // a number
    Percent,     // a number and its unit "%"
    MeterDose,   // a number and its "%", which the old hand-held meter always writes
    Time,        // a time of day, "h:mm:ss"
    Date,        // a date, "d/m/y" (zeros: never set)
    Start,       // a time of day and a date, "hh:mm    dd/mm/yyyy" (zeros: never set)
    StartOrNotSet,   // the same, or the words the meter writes when it was never set
    Overload,    // "Y", "N" or a number, more than 0 when the log was overloaded
};

// A header value read by its kind.
struct Value {
    QString text;
    float level = 0;
    qint16 whole = 0;
    clsTime time;
    clsDate date;
    bool flag = false;
};

// A header field of a layout: its item number, where its value stands, what it
// is, and where it goes.
struct HeaderField {
    qint32 item;
    Place place;
    Kind kind;
    void (*store)(clsInsData &, clsLog &, const Value &);
};

// The label of a labelled item must be one: a letter in it, ended by its
// separator. Any other line at that place is not the one the format puts there
// (a line added or lost before it moves every later one): NotInItsPlace.
void checkLabel(const QString &label)
{
    if (!std::any_of(label.begin(), label.end(), [](QChar c) { return c.isLetter(); }))
        throw NotInItsPlace();
}

// The value's text in its item: the whole text after its label.
QString valueText(const QString &item, Place place)
{
    qsizetype end = -1;
    switch (place) {
    case Place::Item: return item;
    case Place::AfterLabel: {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        end = colon < 0 ? equals : equals < 0 ? colon : std::min(colon, equals);
        break;
    }
    case Place::AfterWord: end = item.indexOf(QLatin1Char(' ')); break;
    }
    if (end < 1)
        throw NotInItsPlace();
    checkLabel(item.left(end));
    return item.mid(end + 1);
}

// A number with its unit "%" after it, as the meters write a dose.
float percentLevel(const QString &text)
{
    QString number = FieldText(text);
    if (!number.endsWith(QLatin1Char('%')))
        throw AppError(ErrTypeMismatch);
    number.chop(1);
    return LevelField(number);
}

// "hh:mm    dd/mm/yyyy": a time of day, blanks, a date.
void readStart(const QString &text, Value &v)
{
    // Blanks of any kind between the two, a no-break space too.
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        throw AppError(ErrTypeMismatch);
    if (!TimeField(parts.at(0), v.time, TimeKind::TimeOfDay) || !DateField(parts.at(1), v.date, UnsetDate::Read))
        throw AppError(ErrTypeMismatch);
}

Value readValue(const HeaderField &field, const QString &item)
{
    Value v;
    if (field.kind == Kind::StartOrNotSet && item == QLatin1String("Time and date not set")) {
        v.date.Day = v.date.Month = v.date.Year = 0;
        return v;
    }
    if (field.kind == Kind::MeterDose) {
        // The dose stands between its label and a "%": anything else is not a
        // file of this meter.
        const qsizetype word = item.indexOf(QLatin1Char(' '));
        const qsizetype percent = item.indexOf(QLatin1Char('%'));
        if (percent < 0 || percent < word || !IsBlankField(item.mid(percent + 1)))
            throw AppError(ErrInvalidCall);
    }
    const QString text = valueText(item, field.place);
    switch (field.kind) {
    case Kind::Text: v.text = text; break;
    case Kind::Whole: v.whole = WholeField16(text); break;
    case Kind::Level: v.level = LevelField(text); break;
    case Kind::Percent:
    case Kind::MeterDose: v.level = percentLevel(text); break;
    case Kind::Time:
        if (!TimeField(text, v.time, TimeKind::TimeOfDay))
            throw AppError(ErrTypeMismatch);
        break;
    case Kind::Date:
        if (!DateField(text, v.date, UnsetDate::Read))
            throw AppError(ErrTypeMismatch);
        break;
    case Kind::Start:
    case Kind::StartOrNotSet: readStart(text, v); break;
    case Kind::Overload: {
        const QString mark = FieldText(text);
        v.flag = mark == QLatin1String("Y") || (mark != QLatin1String("N") && NumberField(mark) > 0);
        break;
    }
    }
    return v;
}

// The weighting names a letter first; any other text here is not its line.
QString weighting(const Value &v)
{
    const QString text = FieldText(v.text);
    if (text.isEmpty() || !text.at(0).isLetter())
        throw AppError(ErrTypeMismatch);
    return text;
}

using D = clsInsData;
using L = clsLog;
using V = Value;

// clang-format off
// The header items of the broadband layouts of the newer instruments.
const HeaderField kBroadbandHeader[] = {
    {3, Place::Item, Kind::Text, [](D &d, L &, const V &v) { storeInstrument(d, v.text); }},
    {5, Place::AfterLabel, Kind::Whole, [](D &, L &l, const V &v) { l.Exchange = v.whole; }},
    {7, Place::AfterLabel, Kind::Whole, [](D &, L &l, const V &v) { l.Criterion = MeterCriterion(v.whole); }},
    {11, Place::Item, Kind::Text, [](D &, L &l, const V &v) { l.Name = v.text; }},
    {17, Place::AfterLabel, Kind::Start, [](D &, L &l, const V &v) { l.StartTime.Copy(v.time); l.StartDate = v.date; }},
    {19, Place::AfterLabel, Kind::Start, [](D &, L &l, const V &v) { l.EndTime.Copy(v.time); l.EndDate = v.date; }},
    {23, Place::AfterLabel, Kind::Text, [](D &, L &l, const V &v) { l.setFreqWeightA(weighting(v)); }},
    {25, Place::AfterLabel, Kind::Text, [](D &, L &l, const V &v) { l.setTimeWeightA(FieldText(v.text)); }},
    {29, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(0).setValue(v.level); }},
    {31, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.SELCumA().setValue(v.level); }},
};
const HeaderField kWorkHeader[] = {
    {33, Place::AfterLabel, Kind::Percent, [](D &, L &l, const V &v) { l.DoseETCumA().setValue(v.level); }},
    {37, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LmaxCumA(0).setValue(v.level); }},
    {40, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.PeakCumA().setValue(v.level); }},
};
const HeaderField kEnvironmentHeader[] = {
    {33, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LnCumA(1, 0).setValue(v.level); }},
    {37, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LnCumA(2, 0).setValue(v.level); }},
    {39, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LmaxCumA(0).setValue(v.level); }},
    {43, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LminCumA(0).setValue(v.level); }},
};
// The full-octave layout: its header is the whole file.
const HeaderField kOctaveHeader[] = {
    {1, Place::Item, Kind::Text, [](D &, L &l, const V &) { l.IsChannelBOn = false; }},
    {2, Place::Item, Kind::Text, [](D &, L &, const V &) {}},
    {3, Place::Item, Kind::Text, [](D &, L &l, const V &v) { l.Name = FieldText(v.text); }},
    {4, Place::AfterLabel, Kind::Time, [](D &, L &l, const V &v) { l.StartTime.Copy(v.time); l.EndTime.Copy(v.time); }},
    {5, Place::AfterLabel, Kind::Date, [](D &, L &l, const V &v) { l.StartDate = v.date; l.EndDate.Copy(v.date, 0); }},
    {6, Place::AfterLabel, Kind::Text, [](D &, L &l, const V &v) { l.setFreqWeightA(FieldText(v.text)); }},
    {7, Place::AfterLabel, Kind::Text, [](D &, L &l, const V &v) { l.setTimeWeightA(FieldText(v.text)); }},
    {8, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("31.5")).setValue(v.level); }},
    {9, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("63")).setValue(v.level); }},
    {10, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("125")).setValue(v.level); }},
    {11, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("250")).setValue(v.level); }},
    {12, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("500")).setValue(v.level); }},
    {13, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("1k")).setValue(v.level); }},
    {14, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("2k")).setValue(v.level); }},
    {15, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("4k")).setValue(v.level); }},
    {16, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("8k")).setValue(v.level); }},
    {17, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(QStringLiteral("16k")).setValue(v.level); }},
};
// The old hand-held meter's layout. Item 15 gives the LEP,d again, after item 11.
const HeaderField kOldNimbetHeader[] = {
    {1, Place::Item, Kind::Text, [](D &d, L &, const V &v) { storeInstrument(d, v.text); }},
    {6, Place::AfterLabel, Kind::Whole, [](D &, L &l, const V &v) { l.Criterion = MeterCriterion(v.whole); }},
    {8, Place::AfterLabel, Kind::Whole, [](D &, L &l, const V &v) { l.Exchange = v.whole; }},
    {11, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LepdETCumA().setValue(v.level); }},
    {13, Place::AfterWord, Kind::MeterDose, [](D &, L &l, const V &v) { l.DoseETCumA().setValue(v.level); }},
    {14, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.Pa2hCumA().setValue(v.level); }},
    {15, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LepdETCumA().setValue(v.level); }},
    {16, Place::AfterLabel, Kind::StartOrNotSet, [](D &, L &l, const V &v) { l.StartTime.Copy(v.time); l.StartDate = v.date; }},
    {17, Place::Item, Kind::Text, [](D &, L &l, const V &v) { l.Note = v.text; }},
    {18, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LeqCumA(0).setValue(v.level); }},
    {19, Place::AfterLabel, Kind::Percent, [](D &, L &l, const V &v) { l.DoseMTCumA().setValue(v.level); }},
    {20, Place::AfterLabel, Kind::Level, [](D &, L &l, const V &v) { l.LepdMTCumA().setValue(v.level); }},
    {21, Place::AfterLabel, Kind::Percent, [](D &, L &l, const V &v) { l.DoseHourA().setValue(v.level); }},
    {23, Place::Item, Kind::Overload, [](D &, L &l, const V &v) { l.IsLoggingOverLoaded = v.flag; }},
    {25, Place::Item, Kind::Text, [](D &, L &l, const V &v) { l.Name = v.text; }},
};
// clang-format on

// Reads a header item where one of the tables declares it.
template <std::size_t N>
HeaderItem readHeaderField(const HeaderField (&fields)[N], clsInsData &dataSet, clsLog &log, const QString &item,
                           qint32 number)
{
    for (const HeaderField &field : fields) {
        if (field.item != number)
            continue;
        field.store(dataSet, log, readValue(field, item));
        return field.place == Place::Item ? HeaderItem::Taken : HeaderItem::Placed;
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

HeaderItem readItem(clsInsData &dataSet, clsLog &log, const QString &item, qint32 number, Layout layout)
{
    HeaderItem header = HeaderItem::None;
    switch (layout) {
    case LayoutWork:
        header = readHeaderField(kBroadbandHeader, dataSet, log, item, number);
        if (header == HeaderItem::None)
            header = readHeaderField(kWorkHeader, dataSet, log, item, number);
        break;
    case LayoutEnvironment:
        header = readHeaderField(kBroadbandHeader, dataSet, log, item, number);
        if (header == HeaderItem::None)
            header = readHeaderField(kEnvironmentHeader, dataSet, log, item, number);
        break;
    case LayoutOctave: return readHeaderField(kOctaveHeader, dataSet, log, item, number);
    case LayoutOldNimbet: header = readHeaderField(kOldNimbetHeader, dataSet, log, item, number); break;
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
        while (items.next(item)) {
            if (number == std::numeric_limits<qint32>::max())
                throw AppError(ErrOverflow);
            ++number;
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
                return items.restIsBlank() && (number < headerItems(layout) || rowCutShort(layout, number));
            };
            try {
                // An item whose label shows it in its place shows that the empty
                // lines before it moved nothing.
                if (readItem(*dataSet, *log, item, number, layout) == HeaderItem::Placed) {
                    items.forgetEmptyLines();
                    placedLine = items.lineOfLast();
                }
            } catch (const NotInItsPlace &) {
                if (cutShort())
                    throw LineValueError(InputPastEndError(), log->Name, items.lineOfLast());
                // The header holds an item on each of its lines: an empty one
                // before this item, where an item belongs, moved it here and is the
                // line at fault.
                const qint32 empty = header ? items.lastEmptyLine() : 0;
                throw LineValueError(AppError(ErrTypeMismatch), log->Name, empty > 0 ? empty : items.lineOfLast());
            } catch (const AppError &e) {
                // A value no field can hold, a number damaged, or a time or date
                // that is none, under the label of its place: its own line, which
                // one of which log. A header text not of its field's kind, the
                // first checked after an empty line, was moved there by that line
                // (a log's name left empty moves the time into its place), which
                // is the line at fault.
                if (!IsValueError(e))
                    throw;
                if (cutShort())
                    throw LineValueError(InputPastEndError(), log->Name, items.lineOfLast());
                const qint32 empty = header && e.number() == ErrTypeMismatch ? items.lastEmptyLine() : 0;
                throw LineValueError(e, log->Name, empty > 0 ? empty : items.lineOfLast());
            }
        }
        // A file that ends inside its header or inside an interval row is cut
        // short: what it lacks would read as nothing measured.
        if (number < headerItems(layout) || rowCutShort(layout, number))
            throw LineValueError(InputPastEndError(), log->Name, items.lineOfLast());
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
