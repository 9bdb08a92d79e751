/*
 * Formats the texts of the cumulative summaries and the instrument caption. PlottableValueText is
 * the one plottability test: CumulativeValueText builds on it and the summary table uses it too.
 * ValueWithUnitText splits a pattern at its first space into a number pattern and a unit, and
 * FigureText wraps a bare float in a clsValue to reach it. The model and firmware helpers take the
 * log's own value, falling back to the data set's.
 */
#include "basValueText.h"

#include "basNumbers.h"
#include "basPlotRules.h"
#include "basStrings.h"
#include "clsInsData.h"
#include "clsLog.h"

std::optional<QString> PlottableValueText(const clsLogOptions &options, qint16 channel, qint16 parameter,
                                          const clsValue &value)
{
    if (!options.Plottable(channel, 1, parameter))
        return std::nullopt;
    return value.Format(true, false, QString());
}

QString ValueWithUnitText(const clsValue &value, const QString &pattern)
{
    // The number is formatted as a value without a pattern is, and the unit put
    // after it as text: a percent sign in the pattern would have the number
    // divided by 100 and multiplied back, which can round its last digit
    // differently from the panels.
    const qsizetype space = pattern.indexOf(QLatin1Char(' '));
    QString number = space < 0 ? pattern : pattern.left(space);
    const QString unit = space < 0 ? QString() : pattern.mid(space);
    // Only the exact "##0.0" part is changed. With "##0.0 dB" and 1234.5, the number pattern
    // becomes "####" and " dB" is appended to its text.
    if (value.CalcValue() > 1000.0f)
        number.replace(QStringLiteral("##0.0"), QStringLiteral("####"));
    const QString text = value.Format(true, false, number);
    // An empty number text gets no unit, so a 0 shows as nothing rather than a bare unit.
    return text.isEmpty() ? text : text + unit;
}

QString CumulativeValueText(const clsLog &log, qint16 channel, qint16 parameter, const clsValue &value)
{
    // Channel 2 is empty without channel B, before the options are consulted.
    if (channel == 2 && !log.IsChannelBOn)
        return {};
    return PlottableValueText(ViewOptions(log), channel, parameter, value).value_or(QString());
}

QString CumulativeLnText(const clsLog &log, qint16 slot, qint16 band, bool taveraFamily)
{
    const qint16 key = qint16(clsLogOptions::eLn1 + slot - 1);
    // Slot n maps to key eLn1 + n - 1. For the Tavera family both the validity and the
    // plottability tests are skipped.
    if (!taveraFamily && !(log.IsLnCumulativeValid(1, slot) && ViewOptions(log).Plottable(1, 1, key)))
        return {};
    return QStringLiteral("(L") + QString::number(log.LnNumberA(slot)) + QStringLiteral(") ")
        + log.ShownLnCumA(slot, band).Format(true, false, QString());
}

QString FigureText(float figure, const QString &pattern)
{
    clsValue value;
    value.setValue(figure);
    return ValueWithUnitText(value, pattern);
}

QString TWA8Text(float twa8)
{
    return FigureText(twa8);
}

QString LocationModeText(const QString &locationType)
{
    if (locationType == clsLogShared::NoiseAtWorkLocation())
        return QStringLiteral("N@W");
    if (locationType == clsLogShared::EnvironmentLocation())
        return QStringLiteral("Env");
    return locationType;
}

QString InstrumentCaption(const QString &insName, const QString &insSerial, float firmwareVersion)
{
    QString caption = LoadResStringEx(4531) + QStringLiteral(": ") + LoadResStringEx(4710) + QLatin1Char(' ')
        + insName + QStringLiteral(", ") + LoadResStringEx(4713) + QLatin1Char(' ') + insSerial;
    // A version of 0 adds no firmware part; any other is written with two decimals, such as 1.06
    // as "1.06".
    if (firmwareVersion != 0.0f)
        caption += QStringLiteral(", ") + LoadResStringEx(4711) + QLatin1Char(' ')
            + FormatPattern(double(firmwareVersion), QStringLiteral("0.00"));
    return caption;
}

QString LogModelName(const clsLog &log, const clsInsData &dataSet)
{
    // An empty model name on the log falls back to the data set's.
    return log.InsName.isEmpty() ? dataSet.InsName() : log.InsName;
}

float LogFirmwareVersion(const clsLog &log, const clsInsData &dataSet)
{
    // A firmware version of 0 on the log falls back to the data set's.
    return log.FirmwareVersion != 0 ? log.FirmwareVersion : dataSet.FirmwareVersion;
}
