/*
 * Turns the protector dialog's box texts into decisions and values without a window:
 * ValidateEntries checks them in a fixed rule order and reports which groups hold only numbers,
 * ValidationMessage turns its code into a message, DescribeChanges lists what would change, and
 * StoreEntries writes the entries into a clsHP. EntriesShown is the common reference:
 * DescribeChanges and StoreEntries both compare each box with the text EntriesShown gives for the
 * stored protector, so a box left as filled keeps the exact stored value. StoreEntries expects the
 * HPDValidation of the same entries, since it writes only the groups flagged there.
 */
#include "basHPDEntries.h"

#include "AppError.h"
#include "basNumbers.h"
#include "basStrings.h"

#include <cmath>

namespace {

// Code bases: a mismatch adds its index to the base, e.g. index 2 of the US means gives 202; the
// SNR and NRR codes are single values.
constexpr int kMeanBase = 100, kUSMeanBase = 200, kSDBase = 300, kUSSDBase = 400, kHMLBase = 500;
constexpr int kBadSNR = 600, kBadNRR = 601;

// True only when every box reads as a number, so one empty or text box leaves the whole group
// unstored by StoreEntries.
template <std::size_t N>
bool allNumeric(const std::array<QString, N> &texts)
{
    for (const QString &t : texts)
        if (!ReadEntryNumber(t))
            return false;
    return true;
}

// The index of the first box whose numeric-ness differs from the first box's; -1 when none does.
template <std::size_t N>
int firstMismatch(const std::array<QString, N> &texts, std::size_t i)
{
    // Only box i is tested; callers loop i upward, so the lowest differing index wins, and index 0
    // never differs.
    return ReadEntryNumber(texts[i]) != ReadEntryNumber(texts[0]) ? int(i) : -1;
}

// A stored value as a change line shows it: empty for 0.
QString storedText(float value)
{
    return value == 0 ? QString() : EntryText(value);
}

// A box's text as a change line shows it: empty for 0 or nothing, a number in the
// box's format, any other text as typed.
QString enteredText(const QString &text)
{
    const QString t = text.trimmed();
    float v = 0;
    if (!ReadEntryNumber(t, &v))
        return t;
    return storedText(v);
}

QString changeLine(const QString &what, const QString &oldText, const QString &newText)
{
    // Every change line has this one shape, "what: old <string 4810> new" ended by CR LF, and
    // DescribeChanges only concatenates them.
    return what + QStringLiteral(": ") + oldText + QLatin1Char(' ') + LoadResStringEx(4810) + QLatin1Char(' ')
        + newText + QStringLiteral("\r\n");
}

QString storedName(const QString &text)
{
    // SingleLineName is applied before trimming, so blanks it leaves at either end are trimmed
    // too.
    return SingleLineName(text).trimmed();
}

// ReadEntryNumber leaves v untouched on failure, so a text that is no number gives 0.
float number(const QString &text)
{
    float v = 0;
    ReadEntryNumber(text, &v);
    return v;
}

// A box's text as the box would show it once left: a number in the box's format,
// an empty box as a zero, any other text as typed.
QString boxText(const QString &text)
{
    const QString t = text.trimmed();
    float v = 0;
    if (ReadEntryNumber(t, &v))
        return EntryText(v);
    // An empty box becomes EntryText(0), so clearing a box that was filled with a zero counts as
    // unchanged.
    return t.isEmpty() ? EntryText(0) : t;
}

// Whether a box still shows the text the dialog filled it with (each as the box
// shows it once left: "-0.0" is shown as "0.0").
bool unchanged(const QString &text, const QString &shown)
{
    return boxText(text) == boxText(shown);
}

// A box's value: the protector's own while the box shows the text it was filled
// with (a box shows one decimal: storing what it shows would round, or make 0,
// every value the user did not touch), else the number in it.
float keptOrEntered(float stored, const QString &text, const QString &shown)
{
    // E.g. a stored 12.34 filled as "12.3": a box still reading "12.3" (or " 12.3 ") keeps 12.34,
    // while "12.4" stores 12.4.
    return unchanged(text, shown) ? stored : number(text);
}

// A type as a change line shows it; a type that is neither (a damaged file) shows empty.
QString typeText(const clsHP &protector)
{
    // GetTipeStr throws AppError for a type it cannot name; catching it lets EntriesShown and
    // DescribeChanges still work on such a protector.
    try {
        return protector.GetTipeStr();
    } catch (const AppError &) {
        return QString();
    }
}

} // namespace

// The text is parsed as a double and only then narrowed, so a number ParseNumber accepts but float
// cannot hold becomes infinite and is refused; value is written only on success.
bool ReadEntryNumber(const QString &text, float *value)
{
    double v = 0;
    if (!ParseNumber(text, &v))
        return false;
    const float f = float(v);
    if (!std::isfinite(f))
        return false;
    if (value)
        *value = f == 0 ? 0.0f : f;   // "-0" is stored as 0
    return true;
}

QString EntryText(float value)
{
    return FormatPattern(double(value), QStringLiteral("##0.0"));
}

QString BandValuesText(float mean, float sd)
{
    const QString m = EntryText(mean);
    const QString s = EntryText(sd);
    const QLatin1Char comma(',');
    // The separator switches to ";" when either formatted value holds a comma, so the list can
    // still tell the mean from the deviation.
    return m + (m.contains(comma) || s.contains(comma) ? QLatin1Char(';') : comma) + s;
}

HPDValidation ValidateEntries(const HPDEntries &entries, qint32 state, const HPDCollection &database,
                              const clsHP *edited)
{
    HPDValidation v;
    // The group flags are set before any rule is checked and are returned with every code, so they
    // tell only which groups are wholly numeric.
    v.StandardSet = allNumeric(entries.Mean) && allNumeric(entries.SD);
    v.USSet = allNumeric(entries.MeanUS) && allNumeric(entries.SDUS);
    v.HML = allNumeric(entries.HML);
    v.SNR = ReadEntryNumber(entries.SNR);
    v.NRR = ReadEntryNumber(entries.NRR);

    const QString name = storedName(entries.Name);
    if (name.isEmpty()) {
        v.Code = 1;
        return v;
    }
    // The order of the checks decides the code reported: name, characters, duplicate, type, bands,
    // HML, then SNR and NRR.
    if (!HPDCharactersNotStored(name, edited).isEmpty()) {
        v.Code = 4;
        return v;
    }
    // Only a new protector is checked against the database, so an edited one is never rejected for
    // matching its own stored name.
    if (state == HPDNew) {
        for (const auto &entry : database)
            if (entry.item->Name == name) {
                v.Code = 2;
                return v;
            }
    }
    if (entries.Type.isEmpty()) {
        v.Code = 3;
        return v;
    }
    // Band index is the outer loop, so index 1 of the standard deviations (301) is reported before
    // index 2 of the standard means (102); within one index the order is mean, SD, US mean, US SD.
    for (std::size_t i = 0; i < clsHP::BandCount; ++i) {
        const std::pair<const std::array<QString, clsHP::BandCount> *, int> families[] = {
            {&entries.Mean, kMeanBase}, {&entries.SD, kSDBase}, {&entries.MeanUS, kUSMeanBase}, {&entries.SDUS, kUSSDBase}};
        for (const auto &[texts, base] : families) {
            // A group of all numbers or of no numbers passes; only a mix fails, e.g. means "abc",
            // "1.0" give 101.
            const int bad = firstMismatch(*texts, i);
            if (bad >= 0) {
                v.Code = base + bad;
                return v;
            }
        }
    }
    for (std::size_t i = 0; i < entries.HML.size(); ++i) {
        const int bad = firstMismatch(entries.HML, i);
        if (bad >= 0) {
            v.Code = kHMLBase + bad;
            return v;
        }
    }
    // Both checks run, so a bad NRR overwrites a bad SNR's 600 with 601; an empty box is no error
    // and only leaves its group unstored.
    if (!entries.SNR.trimmed().isEmpty() && !v.SNR)
        v.Code = kBadSNR;
    if (!entries.NRR.trimmed().isEmpty() && !v.NRR)
        v.Code = kBadNRR;
    return v;
}

QString ValidationMessage(qint32 code, const HPDEntries &entries, const clsHP *edited)
{
    if (code == 1)
        return LoadResStringEx(4814);
    if (code == 4)
        return HPDNameNotStoredMessage(storedName(entries.Name), edited);
    if (code == 2)
        return LoadResStringEx(4815);
    if (code == 3)
        return LoadResStringEx(4842);
    // Mean codes of either set share one message, as do deviation codes; 0 and any code outside
    // these ranges give an empty text.
    if ((code >= kMeanBase && code < kMeanBase + 8) || (code >= kUSMeanBase && code < kUSMeanBase + 8))
        return LoadResStringEx(4816);
    if ((code >= kSDBase && code < kSDBase + 8) || (code >= kUSSDBase && code < kUSSDBase + 8))
        return LoadResStringEx(4817);
    if (code >= kHMLBase && code < kHMLBase + 3)
        return LoadResStringEx(4834);
    if (code == kBadSNR)
        return LoadResStringEx(4835);
    if (code == kBadNRR)
        return LoadResStringEx(4843);
    return QString();
}

HPDEntries EntriesShown(const clsHP &protector)
{
    HPDEntries e;
    e.Name = protector.Name;
    e.Type = typeText(protector);
    // A group the protector lacks shows 0.0 whatever it stores, so DescribeChanges and
    // StoreEntries compare with the same zeros the boxes were filled with.
    const auto shown = [](bool has, float value) { return EntryText(has ? value : 0); };
    // Band numbers k start at 1, array slots at 0.
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        const std::size_t i = std::size_t(k - 1);
        e.Mean[i] = shown(protector.HasOctaves(), protector.Mean(k));
        e.SD[i] = shown(protector.HasOctaves(), protector.SD(k));
        e.MeanUS[i] = shown(protector.HasOctavesUS(), protector.MeanUS(k));
        e.SDUS[i] = shown(protector.HasOctavesUS(), protector.SDUS(k));
    }
    e.HML = {shown(protector.HasHML(), protector.High), shown(protector.HasHML(), protector.Medium),
             shown(protector.HasHML(), protector.Low)};
    e.SNR = shown(protector.HasSNR(), protector.SNR);
    e.NRR = shown(protector.HasNRR(), protector.NRR);
    return e;
}

QString DescribeChanges(const HPDEntries &entries, bool isNew, const clsHP *stored)
{
    // For a new protector only the name, the standard boxes and the HML boxes are looked at, and
    // one message stands for all entries instead of lines per field.
    if (isNew) {
        bool any = !entries.Name.isEmpty();
        for (std::size_t i = 0; i < clsHP::BandCount; ++i)
            any = any || !entries.Mean[i].isEmpty() || !entries.SD[i].isEmpty();
        for (const QString &t : entries.HML)
            any = any || !t.isEmpty();
        return any ? LoadResStringEx(4809) : QString();
    }
    if (!stored)
        return QString();

    // Comparing with the filled texts, not the stored floats, keeps a value the box rounded from
    // being reported unless its text was edited.
    const HPDEntries shown = EntriesShown(*stored);
    QString out;
    const QString name = storedName(entries.Name);
    // Both tests must hold, so a name that differs only by blanks the cleaning removes reports
    // nothing.
    if (entries.Name != shown.Name && name != stored->Name)
        out += changeLine(LoadResStringEx(4808), stored->Name, name);
    // The type is compared as entered; the old text is the shown one, empty for a type GetTipeStr
    // cannot name.
    if (entries.Type != shown.Type)
        out += changeLine(LoadResStringEx(4837), shown.Type, entries.Type);

    // A value's change line: the stored value and the entered one as the box
    // shows them, a zero as nothing.
    const auto compare = [&out](const QString &what, float old, const QString &text, const QString &shownText) {
        if (!unchanged(text, shownText))
            out += changeLine(what, storedText(old), enteredText(text));
    };
    // Ties one octave set's label, entry texts, filled texts and accessors together, so a single
    // loop writes the lines of both sets, standard first.
    struct Set {
        QString label;
        const std::array<QString, clsHP::BandCount> &means, &sds, &shownMeans, &shownSDs;
        float (clsHP::*mean)(qint16) const;
        float (clsHP::*sd)(qint16) const;
    };
    const Set sets[] = {
        {LoadResStringEx(4075), entries.Mean, entries.SD, shown.Mean, shown.SD, &clsHP::Mean, &clsHP::SD},
        {QStringLiteral("US"), entries.MeanUS, entries.SDUS, shown.MeanUS, shown.SDUS, &clsHP::MeanUS, &clsHP::SDUS},
    };
    for (const Set &set : sets) {
        for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
            const std::size_t i = std::size_t(k - 1);
            // E.g. the band label, the mean or deviation caption, then the set's label in
            // parentheses.
            const auto label = [&](int what) {
                return clsHP::BandLabel(k) + QLatin1Char(' ') + LoadResStringEx(what) + QLatin1Char('(') + set.label
                    + QLatin1Char(')');
            };
            compare(label(4806), (stored->*set.mean)(k), set.means[i], set.shownMeans[i]);
            compare(label(4807), (stored->*set.sd)(k), set.sds[i], set.shownSDs[i]);
        }
    }
    // The three HML lines share one caption, in the order High, Medium, Low of entries.HML.
    const float hml[] = {stored->High, stored->Medium, stored->Low};
    for (std::size_t i = 0; i < 3; ++i)
        compare(LoadResStringEx(4827), hml[i], entries.HML[i], shown.HML[i]);
    compare(LoadResStringEx(4838), stored->SNR, entries.SNR, shown.SNR);
    compare(LoadResStringEx(4839), stored->NRR, entries.NRR, shown.NRR);
    return out;
}

void StoreEntries(const HPDEntries &entries, const HPDValidation &validation, clsHP &protector)
{
    // The filled texts are taken before any field changes, since EntriesShown reads the very
    // protector written below.
    const HPDEntries shown = EntriesShown(protector);
    // The name is replaced only when its text was edited, so an untouched name keeps its stored
    // text exactly.
    if (entries.Name != shown.Name)
        protector.Name = storedName(entries.Name);
    // The type is set on every call, whatever groups the validation flagged.
    protector.SetTipeFromStr(entries.Type);
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        const std::size_t i = std::size_t(k - 1);
        // A group whose flag is false is skipped whole, so its stored values all stay as they
        // were.
        if (validation.StandardSet) {
            protector.setMean(k, keptOrEntered(protector.Mean(k), entries.Mean[i], shown.Mean[i]));
            protector.setSD(k, keptOrEntered(protector.SD(k), entries.SD[i], shown.SD[i]));
        }
        if (validation.USSet) {
            protector.setMeanUS(k, keptOrEntered(protector.MeanUS(k), entries.MeanUS[i], shown.MeanUS[i]));
            protector.setSDUS(k, keptOrEntered(protector.SDUS(k), entries.SDUS[i], shown.SDUS[i]));
        }
    }
    if (validation.HML) {
        protector.High = keptOrEntered(protector.High, entries.HML[0], shown.HML[0]);
        protector.Medium = keptOrEntered(protector.Medium, entries.HML[1], shown.HML[1]);
        protector.Low = keptOrEntered(protector.Low, entries.HML[2], shown.HML[2]);
    }
    if (validation.SNR)
        protector.SNR = keptOrEntered(protector.SNR, entries.SNR, shown.SNR);
    if (validation.NRR)
        protector.NRR = keptOrEntered(protector.NRR, entries.NRR, shown.NRR);
}
