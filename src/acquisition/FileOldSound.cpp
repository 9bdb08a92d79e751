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
// or one passed over), taken as it stands (a name, a note), or placed: its label
// shows it is the item the format puts at its place.
enum class HeaderItem { None, Taken, Placed };

// Raised for a header item whose label is not the one the format puts at its
// place: a line added or lost before it moved it there. The reader refuses it as
// error 13, naming the line at fault.
struct NotInItsPlace {};

// A header item whose value follows a label, as the format writes them:
// "Leq=85.3", "Exch Rate: 3", "Criterion:85", "Dose 45.5%". The characters before
// the value's position (1-based) must be such a label: a letter among them, and a
// ":", "=" or blank between them and the value. Any other line at that place is
// not the one the format puts there (a line added or lost before it moves every
// later one), and raises NotInItsPlace. The item is handed back.
const QString &labelled(const QString &item, qsizetype valueStart)
{
    const qsizetype labelLength = valueStart - 1;
    if (labelLength < 1 || item.size() < labelLength)
        throw NotInItsPlace();
    bool letter = false;
    for (qsizetype i = 0; i < labelLength && !letter; ++i)
        letter = item.at(i).isLetter();
    const auto separates = [](QChar c) {
        return c == QLatin1Char(':') || c == QLatin1Char('=') || c == QLatin1Char(' ') || c == QLatin1Char('\t');
    };
    const bool separated = separates(item.at(labelLength - 1)) || (item.size() > labelLength && separates(item.at(labelLength)));
    if (!letter || !separated)
        throw NotInItsPlace();
    return item;
}

// The 1-based position of the item's first colon; 0 when it has none.
qsizetype colonPosition(const QString &item)
{
    return item.indexOf(QLatin1Char(':')) + 1;
}

// The same for a label that ends at the item's first colon, the value `offset`
// characters after it ("Criterion: 87", "Time: 10:20:30"): an item without a
// colon is no such line. Answers the colon's position.
qsizetype labelledAtColon(const QString &item, qsizetype offset)
{
    const qsizetype colon = colonPosition(item);
    if (colon == 0)
        throw NotInItsPlace();
    labelled(item, colon + offset);
    return colon;
}

// The characters at a value's fixed place in an item (1-based start). Digits
// that run on past the place on either side make a number the place cuts
// ("Criterion: 85" holds " 8" where the criterion stands, "05/06/2024" holds "20"
// where a two-digit year stands): the item is not as the format puts it, error
// 13, rather than the digits the place happens to hold.
QString atPlace(const QString &item, qsizetype start, qsizetype length)
{
    const QString value = MidText(item, start, length);
    const auto digitAt = [&item](qsizetype i) { return i >= 0 && i < item.size() && item.at(i).isDigit(); };
    const qsizetype first = start - 1;
    const qsizetype last = first + value.size() - 1;
    if (!value.isEmpty() && ((digitAt(first) && digitAt(first - 1)) || (digitAt(last) && digitAt(last + 1))))
        throw AppError(ErrTypeMismatch);
    return value;
}

// A time of day from two fields: hours 0 to 23, minutes 0 to 59.
void storeClock(const QString &hours, const QString &minutes, clsTime &time)
{
    time.Hours = FieldWhole32(hours);
    time.Mins = FieldWhole32(minutes);
    time.CheckTimeOfDay();
}

// "... hh:mm ... dd/mm/yyyy" at fixed positions after a label. A time or date
// that is none is refused (a save would leave it out); a date of zeros is one
// never set.
void storeDateTime(const QString &item, clsDate &date, clsTime &time)
{
    labelled(item, 8);
    storeClock(atPlace(item, 8, 2), atPlace(item, 11, 2), time);
    date.Day = FieldWhole16(atPlace(item, 17, 2));
    date.Month = FieldWhole16(atPlace(item, 20, 2));
    date.Year = FieldWhole16(atPlace(item, 23, 4));
    date.CheckFileDate();
}

// The value before a "%" found from a position on; nothing when there is none.
void storePercentFrom(const QString &item, qsizetype start, clsValue &value)
{
    QString number;
    if (TextUpTo(labelled(item, start), start, QLatin1Char('%'), number))
        value.setValue(FieldLevel(number));
}

// A level after its label, from its position to the end of the item.
void storeLevelFrom(const QString &item, qsizetype start, clsValue &value)
{
    value.setValue(FieldLevel(MidText(labelled(item, start), start)));
}

// Header items shared by the broadband layouts of the newer instruments.
HeaderItem readBroadbandHeaderItem(clsInsData &dataSet, clsLog &log, const QString &item, qint32 number)
{
    switch (number) {
    case 3: storeInstrument(dataSet, item); return HeaderItem::Taken;
    case 5: log.Exchange = FieldWhole16(atPlace(labelled(item, 12), 12, 1)); return HeaderItem::Placed;
    case 7: log.Criterion = MeterCriterion(FieldWhole16(atPlace(labelled(item, 11), 11, 2))); return HeaderItem::Placed;
    case 11: log.Name = item; return HeaderItem::Taken;
    case 17: storeDateTime(item, log.StartDate, log.StartTime); return HeaderItem::Placed;
    case 19: storeDateTime(item, log.EndDate, log.EndTime); return HeaderItem::Placed;
    case 23: {
        // The weighting is a letter.
        const QString weighting = MidText(labelled(item, 21), 21, 1);
        if (weighting.isEmpty() || !weighting.at(0).isLetter())
            throw AppError(ErrTypeMismatch);
        log.setFreqWeightA(weighting);
        return HeaderItem::Placed;
    }
    case 25: log.setTimeWeightA(MidText(labelled(item, 16), 16).trimmed()); return HeaderItem::Placed;
    case 29: storeLevelFrom(item, 5, log.LeqCumA(0)); return HeaderItem::Placed;
    case 31: storeLevelFrom(item, 5, log.SELCumA()); return HeaderItem::Placed;
    default: return HeaderItem::None;
    }
}

HeaderItem readWorkHeaderItem(clsLog &log, const QString &item, qint32 number)
{
    switch (number) {
    case 33: storePercentFrom(item, 6, log.DoseETCumA()); return HeaderItem::Placed;
    case 37: storeLevelFrom(item, 6, log.LmaxCumA(0)); return HeaderItem::Placed;
    case 40: storeLevelFrom(item, 6, log.PeakCumA()); return HeaderItem::Placed;
    default: return HeaderItem::None;
    }
}

HeaderItem readEnvironmentHeaderItem(clsLog &log, const QString &item, qint32 number)
{
    switch (number) {
    case 33: storeLevelFrom(item, 5, log.LnCumA(1, 0)); return HeaderItem::Placed;
    case 37: storeLevelFrom(item, 5, log.LnCumA(2, 0)); return HeaderItem::Placed;
    case 39: storeLevelFrom(item, 7, log.LmaxCumA(0)); return HeaderItem::Placed;
    case 43: storeLevelFrom(item, 7, log.LminCumA(0)); return HeaderItem::Placed;
    default: return HeaderItem::None;
    }
}

HeaderItem readOctaveItem(clsLog &log, const QString &item, qint32 number)
{
    if (number < 1 || number > 17)
        return HeaderItem::None;
    switch (number) {
    case 1: log.IsChannelBOn = false; return HeaderItem::Taken;
    case 3: log.Name = item.trimmed(); return HeaderItem::Taken;
    case 4: {
        const qsizetype colon = labelledAtColon(item, 2);
        log.StartTime.Secs = FieldWhole32(atPlace(item, colon + 8, 2));
        storeClock(atPlace(item, colon + 2, 2), atPlace(item, colon + 5, 2), log.StartTime);
        log.EndTime.Copy(log.StartTime);
        return HeaderItem::Placed;
    }
    case 5: {
        const qsizetype colon = labelledAtColon(item, 2);
        log.StartDate.Day = FieldWhole16(atPlace(item, colon + 2, 2));
        log.StartDate.Month = FieldWhole16(atPlace(item, colon + 5, 2));
        log.StartDate.Year = FieldWhole16(atPlace(item, colon + 8, 2));
        log.StartDate.CheckFileDate();
        log.EndDate.Copy(log.StartDate, 0);
        return HeaderItem::Placed;
    }
    case 6: log.setFreqWeightA(MidText(item, labelledAtColon(item, 1) + 1).trimmed()); return HeaderItem::Placed;
    case 7: log.setTimeWeightA(MidText(item, labelledAtColon(item, 1) + 1).trimmed()); return HeaderItem::Placed;
    case 2: return HeaderItem::Taken;
    default: {
        const qsizetype colon = labelledAtColon(item, 2);
        log.LeqCumA(QString::fromLatin1(kStoredOctaveBands[number - 8])).setValue(FieldLevel(MidText(item, colon + 2)));
        return HeaderItem::Placed;
    }
    }
}

HeaderItem readOldNimbetHeaderItem(clsInsData &dataSet, clsLog &log, const QString &item, qint32 number)
{
    switch (number) {
    case 1: storeInstrument(dataSet, item); return HeaderItem::Taken;
    case 6: log.Criterion = MeterCriterion(FieldWhole16(MidText(item, labelledAtColon(item, 2) + 2))); return HeaderItem::Placed;
    case 8: log.Exchange = FieldWhole16(MidText(item, labelledAtColon(item, 2) + 2)); return HeaderItem::Placed;
    case 11: log.LepdETCumA().setValue(FieldLevel(MidText(item, labelledAtColon(item, 1) + 1))); return HeaderItem::Placed;
    case 13: {
        // The dose must stand between character 5 and a "%": anything else is
        // not a file of this meter.
        const qsizetype percent = item.indexOf(QLatin1Char('%')) + 1;
        if (percent < 5)
            throw AppError(ErrInvalidCall);
        log.DoseETCumA().setValue(FieldLevel(MidText(labelled(item, 5), 5, percent - 5)));
        return HeaderItem::Placed;
    }
    case 14: log.Pa2hCumA().setValue(FieldLevel(MidText(item, labelledAtColon(item, 2) + 2))); return HeaderItem::Placed;
    case 15: storeLevelFrom(item, 6, log.LepdETCumA()); return HeaderItem::Placed;
    case 16:
        if (item == QLatin1String("Time and date not set")) {
            log.StartDate.Day = 0;
            log.StartDate.Month = 0;
            log.StartDate.Year = 0;
            log.StartTime.Hours = 0;
            log.StartTime.Mins = 0;
        } else {
            storeDateTime(item, log.StartDate, log.StartTime);
        }
        return HeaderItem::Placed;
    case 17: log.Note = item; return HeaderItem::Taken;
    case 18: storeLevelFrom(item, 5, log.LeqCumA(0)); return HeaderItem::Placed;
    case 19: storePercentFrom(item, 20, log.DoseMTCumA()); return HeaderItem::Placed;
    case 20: storeLevelFrom(item, 20, log.LepdMTCumA()); return HeaderItem::Placed;
    case 21: storePercentFrom(item, 20, log.DoseHourA()); return HeaderItem::Placed;
    case 23: log.IsLoggingOverLoaded = LevelNumber(item) > 0 || item == QLatin1String("Y"); return HeaderItem::Taken;
    case 25: log.Name = item; return HeaderItem::Taken;
    default: return HeaderItem::None;
    }
}

// An interval's clock, "hh?mm": hours from the first two characters, minutes
// from the last two, one character between them (hours may have one digit). Any
// other item here is not the row's time: a row with an item more or less moves
// every later one.
void storeClock(const QString &item, clsTime &time)
{
    const QString clock = item.trimmed();
    const auto digit = [&clock](qsizetype i) { return clock.at(i) >= QLatin1Char('0') && clock.at(i) <= QLatin1Char('9'); };
    const qsizetype n = clock.size();
    const bool shaped = (n == 4 || n == 5) && digit(0) && (n == 4 || digit(1)) && !digit(n - 3) && digit(n - 2) && digit(n - 1);
    if (!shaped)
        throw AppError(ErrTypeMismatch);
    storeClock(MidText(clock, 1, 2), clock.right(2), time);
}

// A value of an interval row, stored into the row's interval.
void storeRowValue(clsLogInterval &interval, Layout layout, qint32 position, const QString &item)
{
    const auto level = [&item] { return FieldLevel(item); };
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
        header = readBroadbandHeaderItem(dataSet, log, item, number);
        if (header == HeaderItem::None)
            header = readWorkHeaderItem(log, item, number);
        break;
    case LayoutEnvironment:
        header = readBroadbandHeaderItem(dataSet, log, item, number);
        if (header == HeaderItem::None)
            header = readEnvironmentHeaderItem(log, item, number);
        break;
    case LayoutOctave: return readOctaveItem(log, item, number);
    case LayoutOldNimbet: header = readOldNimbetHeaderItem(dataSet, log, item, number); break;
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
            try {
                // An item whose label shows it in its place shows that the empty
                // lines before it moved nothing.
                if (readItem(*dataSet, *log, item, number, layout) == HeaderItem::Placed) {
                    items.forgetEmptyLines();
                    placedLine = items.lineOfLast();
                }
            } catch (const NotInItsPlace &) {
                // The header holds an item on each of its lines: an empty one
                // before this item, where an item belongs, moved it here and is the
                // line at fault.
                const qint32 empty = header ? items.lastEmptyLine() : 0;
                throw LineValueError(AppError(ErrTypeMismatch), log->Name, empty > 0 ? empty : items.lineOfLast());
            } catch (const AppError &e) {
                // A value no field can hold, a number damaged, or a time or date
                // that is none, under the label of its place: its own line, which
                // one of which log.
                if (!IsValueError(e))
                    throw;
                throw LineValueError(e, log->Name, items.lineOfLast());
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
