#include "clsDoseLogSample.h"

#include "AppError.h"
#include "ShellServices.h"
#include "basAcoustics.h"
#include "basCaptions.h"
#include "InputField.h"
#include "basNumbers.h"
#include "basRegistry.h"
#include "basShared.h"
#include "basShownText.h"
#include "basTimeText.h"
#include "basXML.h"
#include "clsStringBuffer.h"

#include <cfloat>
#include <cmath>

namespace {

const QChar kTab = QLatin1Char('\t');

float toSingle(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
        throw NumberFaultError(value);
    return float(value);
}

} // namespace

void clsDoseLogSample::Copy(const clsDoseLogSample &objPrevDoseLogSample)
{
    Criterion = objPrevDoseLogSample.Criterion;
    Exchange = objPrevDoseLogSample.Exchange;
    SampleDate.Copy(objPrevDoseLogSample.SampleDate, 0);
    SampleTime.Copy(objPrevDoseLogSample.SampleTime);
    Note = objPrevDoseLogSample.Note;
    Leq.Copy(objPrevDoseLogSample.Leq);
    DoseLeq = objPrevDoseLogSample.DoseLeq;
    Duration.Copy(objPrevDoseLogSample.Duration);
    OfLog = objPrevDoseLogSample.OfLog;
    IsIncluded = objPrevDoseLogSample.IsIncluded;
}

QString clsDoseLogSample::SetTagData(bool ofLogUnmarked) const
{
    clsStringBuffer buffer;
    const QString mark = OfLog == ofLogUnmarked ? QString() : OfLog ? QStringLiteral("-1") : QStringLiteral("0");
    buffer.append(QStringLiteral("<dl-intvl") + SetAttrSingle(QStringLiteral("dose-leq"), DoseLeq)
                  + SetAttrString(QStringLiteral("of-log"), mark) + QStringLiteral(">"));
    buffer.append(SetTagInteger(QStringLiteral("cri"), Criterion));
    buffer.append(SetTagInteger(QStringLiteral("ex"), Exchange));
    // Written with "/" whatever the locale, so the file reads back anywhere.
    buffer.append(SetTagString(QStringLiteral("date"), SampleDate.FileText()));
    // A name containing "time" leaves out 00:00:00, which reads back as the default.
    buffer.append(SetTagString(QStringLiteral("time"), SampleTime.hh_mm_ss()));
    buffer.append(SetTagString(QStringLiteral("note"), Note));
    buffer.append(SetTagSingle(QStringLiteral("leq"), Leq.Value()));
    // "duration" has no "time" in its name, so 00:00:00 is written too.
    buffer.append(SetTagString(QStringLiteral("duration"), Duration.hh_mm_ss()));
    buffer.append(SetTagBoolean(QStringLiteral("is-included"), IsIncluded));
    buffer.append(QStringLiteral("</dl-intvl>"));
    return buffer.getString();
}

void clsDoseLogSample::GetTagData(QString &strData)
{
    Criterion = WholeField16(GetTagValue(QStringLiteral("DOSECRITERION"), strData), DecimalComma::Read);
    Exchange = WholeField16(GetTagValue(QStringLiteral("DOSEEXCHANGE"), strData), DecimalComma::Read);
    SampleDate.setDateOrNone(GetTagValue(QStringLiteral("DOSESAMPLEDATE"), strData));
    // When the row began: a time of day (its duration may be longer than a day).
    TimeField(GetTagValue(QStringLiteral("DOSESAMPLETIME"), strData), SampleTime, TimeKind::TimeOfDay);
    Note = GetTagValue(QStringLiteral("DOSENOTE"), strData);
    Leq.setValue(toSingle(GetTagNumber(QStringLiteral("DOSELEQ"), strData)));
    Duration.setFileTime(GetTagValue(QStringLiteral("DOSEDURN"), strData));
    // Older files may leave the flag out or empty: the row is then not included,
    // as the log's own flags read. Any other text must be a truth value or a number.
    IsIncluded = TruthField(GetTagValue(QStringLiteral("DOSEINC"), strData), DecimalComma::Read);
}

bool clsDoseLogSample::ReadsAsLogsRow(float rowLeq, qint16 criterion, qint16 exchange, float leq, float hours) const
{
    if (Criterion != criterion || Exchange != exchange || rowLeq != leq || leq == 0)
        return false;
    try {
        return Duration.hh_mm_ss() == FormatHHMMSS(hours);
    } catch (const AppError &) {
        return false;
    }
}

bool clsDoseLogSample::GetData(pugi::xml_node objDoseLogSampleNode)
{
    // A field given twice would be kept half.
    for (const char *name : {"cri", "ex", "date", "time", "note", "leq", "duration", "is-included"})
        RefuseRepeatedElement(objDoseLogSampleNode, name);
    Criterion = GetTagInteger(objDoseLogSampleNode, QStringLiteral("cri"));
    Exchange = GetTagInteger(objDoseLogSampleNode, QStringLiteral("ex"));
    SampleDate.setDateOrNone(GetTagString(objDoseLogSampleNode, QStringLiteral("date")));
    // When the row began: a time of day (its duration may be longer than a day).
    TimeField(GetTagString(objDoseLogSampleNode, QStringLiteral("time")), SampleTime, TimeKind::TimeOfDay);
    Note = GetTagString(objDoseLogSampleNode, QStringLiteral("note"));
    Leq.setValue(GetTagSingle(objDoseLogSampleNode, QStringLiteral("leq")));
    Duration.setFileTime(GetTagString(objDoseLogSampleNode, QStringLiteral("duration")));
    IsIncluded = GetTagBoolean(objDoseLogSampleNode, QStringLiteral("is-included"));
    DoseLeq = GetAttrSingle(objDoseLogSampleNode, QString(), QStringLiteral("dose-leq"));
    OfLog = GetTagBoolean(objDoseLogSampleNode, QStringLiteral("@of-log"));
    return bool(objDoseLogSampleNode.attribute("of-log"));
}

clsValue clsDoseLogSample::getLex() const
{
    clsValue lex;
    lex.setValue(DailyExposureOfLeq(Leq.Value(), double(Duration.getTimeAsHours())));
    return lex;
}

clsValue clsDoseLogSample::getDose() const
{
    clsValue dose;
    // Without a level of its own the row has no dose, whatever its dose level;
    // nor has a row made from a log that showed none.
    if (Leq.Value() == 0 || DoseLeq < 0)
        return dose;
    const float leq = DoseLeq != 0 ? DoseLeq : Leq.Value();
    // No exchange rate (an old dose meter's log) is the energy rule, as the
    // log's own dose takes it.
    const float percent = DoseFromLeq(leq, Criterion, Exchange, Duration.getTimeAsHours());
    // A dose too large for a float is no dose worth showing: leave it at 0.
    if (std::isfinite(percent))
        dose.setValue(percent);
    return dose;
}

QString clsDoseLogSample::getLine(qint16 intLineNo) const
{
    const QString fields[] = {
        intLineNo == -1 ? QStringLiteral(" ") : QString::number(intLineNo),
        QString::number(Criterion),
        QString::number(Exchange),
        SampleDate.Format(),
        SampleTime.hh_mm_ss(),
        // One cell of the row: a tab would start the next.
        ShownName(Note).replace(kTab, QLatin1Char(' ')),
        Leq.Format(false, true),
        Duration.hh_mm_ss(),
        getLex().Format(true, true),
        getDose().Format(true, true),
        IsIncluded ? gStrY : gStrN,
    };
    QString line;
    for (const QString &field : fields)
        line += field + kTab;
    return line;
}

void RecalcDoseTotals(const DoseLogSamples &samples, DoseLogTotals &totals)
{
    try {
        totals.TotalLeq.setValue(0);
        totals.TotalLex.setValue(0);
        totals.TotalDose.setValue(0);
        totals.TotalDuration = clsTime();

        // Everything is summed in locals and the totals set only at the end, so an
        // error leaves them reset rather than half computed.
        double leqEnergySeconds = 0;   // Σ T·10^(L/10), T in seconds
        double leqSeconds = 0;         // Σ T over the rows that carry energy
        bool leqUnavailable = false;
        double lexEnergy = 0;          // Σ 10^(LEP,d/10)
        bool lexUnavailable = false;
        clsTime duration;
        float dose = 0;
        bool anyIncluded = false;

        for (const auto &entry : samples) {
            const clsDoseLogSample *sample = entry.item.get();
            if (!sample || !sample->IsIncluded)
                continue;
            const qint32 seconds = sample->Duration.getTimeAsSeconds();

            // Rows of different lengths: each row's energy counts for its duration.
            // A row without a Leq means the total cannot be known.
            if (!leqUnavailable) {
                const float leq = sample->Leq.Value();
                if (leq == 0) {
                    leqUnavailable = true;
                } else if (seconds > 0) {
                    leqEnergySeconds += double(seconds) * std::pow(10.0, double(leq) / 10.0);
                    leqSeconds += seconds;
                }
            }

            // LEP,d values are already normalised to eight hours: they add as energies.
            if (!lexUnavailable) {
                const float lex = sample->getLex().Value();
                if (lex == 0)
                    lexUnavailable = true;
                else
                    lexEnergy += std::pow(10.0, double(lex) / 10.0);
            }

            // A day's exposure may exceed 24 hours in total: the hours are not wrapped.
            duration.Add(duration, seconds, false);
            dose = toSingle(double(dose) + double(sample->getDose().Value()));
            anyIncluded = true;
        }

        if (!anyIncluded)
            return;
        const qint32 totalSeconds = duration.getTimeAsSeconds();
        if (!leqUnavailable && leqSeconds > 0 && leqEnergySeconds > 0)
            totals.TotalLeq.setValue(toSingle(10.0 * Log10(leqEnergySeconds / leqSeconds)));
        if (!lexUnavailable && lexEnergy > 0)
            totals.TotalLex.setValue(toSingle(10.0 * Log10(lexEnergy)));
        if (totalSeconds != 0)
            totals.TotalDuration.setTimeFromSeconds(totalSeconds);
        totals.TotalDose.setValue(dose);
    } catch (const AppError &error) {
        ShowMessage(QString::number(error.number()) + QStringLiteral(": ") + error.description(),
                    MsgExclamation, QString());
    }
}

DoseLogSamples CopyDoseLogSamples(const DoseLogSamples &source)
{
    DoseLogSamples copies;
    for (const auto &entry : source) {
        std::shared_ptr<clsDoseLogSample> copy;
        if (entry.item) {
            copy = std::make_shared<clsDoseLogSample>();
            copy->Copy(*entry.item);
        }
        copies.add(copy);
    }
    return copies;
}
