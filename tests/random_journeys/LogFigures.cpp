/*
 * Reads a log's figures as a list of texts and a list of optional numbers, and compares two such
 * readings. textsOf builds the texts and, when asked, a parallel list of their names. walkNumbers
 * visits every number in one fixed order: a Tavera log's TWA8 first, then the whole log by
 * channel, parameter and band, then each interval's start and values. FiguresOf keeps only the
 * values. FirstFigureDifference walks the same order again over the log of the later reading, so
 * each index can be given a name.
 */
#include "LogFigures.h"

#include "basModelRules.h"
#include "basParameterValues.h"
#include "basTimeText.h"
#include "AppError.h"
#include "clsLog.h"
#include "clsLogOptions.h"

#include <algorithm>
#include <cmath>

namespace {

using P = clsLogOptions;

// What one number of a reading is: an interval's (from 1) or the whole log's
// (0), a channel, a display parameter (0: the interval's start) and a band.
struct Place {
    qint32 interval;
    qint16 channel;
    qint16 parameter;
    int band;
};

// nameOf indexes this table by the parameter's number, so entry k names parameter k. Entry 0 is
// never read, because a start returns its name earlier.
const char *const kParameterNames[] = {"",         "Leq",      "Lmin",     "Lmax",  "Peak",  "LEP,d(ET)", "LEP,d(MT)",
                                       "Dose %(ET)", "Dose %(MT)", "dose per hour", "Ltm3", "Ltm5", "LE",   "Pa2h",
                                       "overload", "Ln 1",     "Ln 2",     "Ln 3",  "Ln 4",  "Ln 5",      "Ln 6",
                                       "Ln 7",     "Ln 8",     "Ln 9",     "Ln 10", "LAvg",  "TWA"};

// The place of the TWA over 8 hours, which is no display parameter.
constexpr qint16 kTWA8 = -1;

// Only these parameters are read band by band; every other parameter gives band 0 alone.
bool takesBand(qint16 parameter)
{
    return parameter == P::eLeq || parameter == P::eLmin || parameter == P::eLmax
        || (parameter >= P::eLn1 && parameter <= P::eLn10);
}

// The texts of a reading, in order, with their names.
QStringList textsOf(clsLog &log, QStringList *names)
{
    // Each text and its name are appended together, so FirstFigureDifference finds a text's name
    // at the same index.
    const auto put = [names](QStringList &texts, const char *name, const QString &text) {
        texts.append(text);
        if (names)
            names->append(QLatin1String(name));
    };
    QStringList texts;
    put(texts, "the weighting shown", log.FreqWeightA());
    put(texts, "the Leq caption", log.LeqTextA());
    put(texts, "the criterion", QString::number(log.Criterion));
    put(texts, "the exchange rate", QString::number(log.Exchange));
    QString exposure;
    // An exposure time that FormatHHMMSS rejects with AppError is read as an empty text, so the
    // reading still completes.
    try {
        exposure = FormatHHMMSS(log.objLogOptions.ExposureTime);
    } catch (const AppError &) {
    }
    put(texts, "the exposure time", exposure);
    put(texts, "the log's length", log.LogLengthText());
    put(texts, "the start", log.StartDate.FileText() + QLatin1Char(' ') + log.StartTime.hh_mm_ss());
    put(texts, "the end", log.EndDate.FileText() + QLatin1Char(' ') + log.EndTime.hh_mm_ss());
    put(texts, "the logging interval", log.IntervalText());
    put(texts, "the interval count", QString::number(log.LogIntervals.Count()));
    put(texts, "the ranges left out",
        log.LogIntervals.CutIntervals.join(QLatin1Char(' '))
            + (log.LogIntervals.IntervalsToBeIncluded ? QStringLiteral(" (included)") : QString()));
    return texts;
}

// Walks every number of a log in a fixed order: the whole log's, then each
// interval's start and values.
template <typename Visit>
void walkNumbers(clsLog &log, Visit &&visit)
{
    // Band 0 is the broadband value (an empty band string); bands 1 to last are read on channel A
    // only. With last 9, one Leq place yields 10 numbers.
    const int last = log.LastBand();
    const qint16 channels = log.IsChannelBOn ? 2 : 1;
    // Only a Tavera meter's log shows its TWA over 8 hours.
    if (IsTaveraModel(log.InsName))
        visit(Place{0, 1, kTWA8, 0}, std::optional<double>(double(log.TWA8CumA())));
    for (qint16 channel = 1; channel <= channels; ++channel) {
        for (qint16 p = P::eLeq; p <= P::eTWA; ++p) {
            const int bands = channel == 1 && takesBand(p) ? last : 0;
            for (int b = 0; b <= bands; ++b) {
                const ParameterValue v =
                    GetParameterValue(log, nullptr, channel, p, b == 0 ? QString() : log.eStr(qint16(b)));
                visit(Place{0, channel, p, b}, v ? std::optional<double>(double(v->CalcValue())) : std::nullopt);
            }
        }
    }
    // The intervals' levels as the log shows them, as the whole log's are.
    const ShownWeighting shown = log.ShownWeightingA();
    for (qint32 i = 1; i <= log.LogIntervals.Count(); ++i) {
        const LogInterval &r = std::as_const(log.LogIntervals).Record(i);
        // The start becomes one number, the date times 86400 plus the time: date 2 and time 30
        // give 172830.
        visit(Place{i, 1, 0, 0},
              r.NotLoaded ? std::nullopt : std::optional<double>(r.SampleDate * 86400.0 + double(r.SampleTime)));
        for (qint16 channel = 1; channel <= channels; ++channel) {
            for (qint16 p = P::eLeq; p <= P::eTWA; ++p) {
                const int bands = channel == 1 && takesBand(p) ? last : 0;
                for (int b = 0; b <= bands; ++b) {
                    const std::optional<clsValue> v = GetParameterValue(r, channel, p, b, shown);
                    visit(Place{i, channel, p, b}, v ? std::optional<double>(double(v->CalcValue())) : std::nullopt);
                }
            }
        }
    }
}

QString nameOf(clsLog &log, const Place &at)
{
    // Built as, for example, "interval 3's channel B Lmax", with " in band ..." added when the
    // band is above 0.
    QString name = at.interval == 0 ? QStringLiteral("the whole log's") : QStringLiteral("interval %1's").arg(at.interval);
    if (at.parameter == 0)
        return name + QStringLiteral(" start");
    if (at.parameter == kTWA8)
        return name + QStringLiteral(" TWA8");
    name += at.channel == 1 ? QStringLiteral(" channel A ") : QStringLiteral(" channel B ");
    name += QLatin1String(kParameterNames[at.parameter]);
    if (at.band > 0)
        name += QStringLiteral(" in band ") + log.eStr(qint16(at.band));
    return name;
}

QString numberText(const std::optional<double> &n)
{
    return n ? QString::number(*n, 'f', 4) : QStringLiteral("no value");
}

bool sameNumber(const std::optional<double> &a, const std::optional<double> &b)
{
    // Two missing values agree with each other but not with a number, and a NaN agrees only with a
    // NaN.
    if (!a || !b)
        return !a && !b;
    if (std::isnan(*a) || std::isnan(*b))
        return std::isnan(*a) && std::isnan(*b);
    // The tolerance is relative, with a floor of 1: 85.000 against 85.008 allows 0.0085, so the
    // two agree. Below 1 the limit is 0.0001 absolute.
    return std::fabs(*a - *b) <= 1e-4 * std::max({1.0, std::fabs(*a), std::fabs(*b)});
}

} // namespace

LogFigures FiguresOf(clsLog &log)
{
    LogFigures figures;
    figures.texts = textsOf(log, nullptr);
    // Places are dropped, because walking the same log again rebuilds them in the same order.
    walkNumbers(log, [&figures](const Place &, const std::optional<double> &n) { figures.numbers.push_back(n); });
    return figures;
}

QString FirstFigureDifference(clsLog &log, const LogFigures &was, const LogFigures &now)
{
    QStringList names;
    // Only the names are needed here. Texts are compared up to the shorter list, and the first
    // mismatch alone is reported.
    textsOf(log, &names);
    for (qsizetype i = 0; i < now.texts.size() && i < was.texts.size(); ++i)
        if (now.texts.at(i) != was.texts.at(i))
            return QStringLiteral("%1 is \"%2\", was \"%3\"").arg(names.value(i), now.texts.at(i), was.texts.at(i));
    // The counts must match before the walk, which indexes both number lists by one shared
    // position.
    if (now.numbers.size() != was.numbers.size())
        return QStringLiteral("%1 figures, were %2").arg(now.numbers.size()).arg(was.numbers.size());
    std::size_t index = 0;
    QStringList differences;
    int more = 0;
    // Names the first three differing figures and only counts the rest. The result is empty when
    // every figure agrees.
    walkNumbers(log, [&](const Place &at, const std::optional<double> &) {
        if (!sameNumber(now.numbers[index], was.numbers[index])) {
            if (differences.size() < 3)
                differences.append(QStringLiteral("%1 is %2, was %3")
                                       .arg(nameOf(log, at), numberText(now.numbers[index]), numberText(was.numbers[index])));
            else
                ++more;
        }
        ++index;
    });
    if (more > 0)
        differences.append(QStringLiteral("%1 more").arg(more));
    return differences.join(QStringLiteral("; "));
}
