#include "basComparisonTexts.h"

#include "MarkedText.h"
#include "basCaptions.h"
#include "basHPDComparison.h"
#include "basNumbers.h"
#include "basStrings.h"
#include "basValueText.h"
#include "clsLog.h"
#include "clsOptions.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A fixed-width column: the text filled with blanks, or cut, to the width.
QString column(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

// A caption column of 10 and its value, together a column of `width`.
QString labelled(const QString &caption, const QString &value, int width)
{
    return column(column(caption + QLatin1Char(':'), 10) + value, width);
}

// A protector's rating or a protected level, as given or worked out.
QString decibels(double value)
{
    return FormatPattern(value, QStringLiteral("##0.0 dB"));
}

// A level of the log: none (no text) where it has none.
QString logDecibels(double value)
{
    return FigureText(float(value), QStringLiteral("##0.0 dB"));
}

QString warning(std::optional<float> level)
{
    return ExceedsLimitValue(level) ? QStringLiteral("   ") + LoadResStringEx(4581) : QString();
}

} // namespace

QString ProtectedLevelName(qint16 hpdCalc)
{
    switch (hpdCalc) {
    case clsOptions::eHPDModeEUHSE:
        return LoadResStringEx(4833);
    case clsOptions::eHPDModeUSOSHA:
        return LoadResStringEx(4823);
    case clsOptions::eHPDModeUSNIOSH:
        return LoadResStringEx(4824);
    default:
        return QString();
    }
}

QString ProtectedLevelText(std::optional<float> level)
{
    return level ? decibels(double(*level)) : QString();
}

QString WeightedLeqCaption(const QString &letter)
{
    return ReplaceIfPresent(gStrLeqTemplate, QStringLiteral("^"), letter);
}

QString CorrectionFootnoteLine(qint32 iCorrectionFactor)
{
    switch (iCorrectionFactor) {
    case 0:
        return LoadResStringEx(4587);
    case 1:
        return LoadResStringEx(4583);
    case 2:
        return LoadResStringEx(4576);
    case 3:
        return LoadResStringEx(4586);
    default:
        return QString();
    }
}

QString OctaveComparisonFootnote(const clsLog &log, double unprotected, qint32 iCorrectionFactor)
{
    // The overall level given here is the unweighted one, whatever the log was
    // measured in, and its caption says so (LZeq); the frequency weighting named
    // is the spectra's, in which the method works (dB(A), as the axis says).
    QString note = labelled(WeightedLeqCaption(QStringLiteral("Z")), logDecibels(unprotected), 20)
        + column(log.OctaveType(), 30) + kCrLf;
    note += labelled(LoadResStringEx(4529), QStringLiteral("A"), 20) + labelled(LoadResStringEx(4530), log.TimeWeightA(), 20)
        + kCrLf;
    note += FillMarks(LoadResStringEx(4571), log.StartTime.hh_mm_ss(), log.StartDate.Format()) + kCrLf;
    note += CorrectionFootnoteLine(iCorrectionFactor) + kCrLf;
    return note;
}

QString OctaveComparisonAxisTitle(const QString &resultName, std::optional<float> level)
{
    const QString result = resultName + QStringLiteral(": ") + ProtectedLevelText(level);
    if (ExceedsLimitValue(level))
        return LoadResStringEx(4549) + QStringLiteral("   ") + result + warning(level);
    return LoadResStringEx(4549) + QString(20, QLatin1Char(' ')) + result;
}

QString SingleNumberAxisTitle(const SingleNumberComparison &c, const QString &resultName)
{
    if (c.Method.isEmpty())
        return QString();
    const QString method = ReplaceIfPresent(LoadResStringEx(4582), QStringLiteral("^"), c.Method);
    const QString result = resultName + QLatin1Char('=') + ProtectedLevelText(c.Protected);
    const QString laeq = WeightedLeqCaption(QStringLiteral("A")) + QLatin1Char('=') + logDecibels(double(c.LeqA));
    const QString lceq = WeightedLeqCaption(QStringLiteral("C")) + QLatin1Char('=') + logDecibels(double(c.LeqC));
    if (c.Method == QLatin1String("HML")) {
        const QString h = decibels(double(c.High)), m = decibels(double(c.Medium)), l = decibels(double(c.Low));
        // With the warning the line is long: it is set closer.
        if (ExceedsLimitValue(c.Protected))
            return method + QStringLiteral(" (H=") + h + QStringLiteral(", M=") + m + QStringLiteral(", L=") + l
                + QStringLiteral("), ") + laeq + QStringLiteral(", ") + lceq + QStringLiteral(": ") + result
                + warning(c.Protected);
        return method + QStringLiteral("  (H=") + h + QStringLiteral(",  M=") + m + QStringLiteral(",  L=") + l
            + QStringLiteral("),   ") + laeq + QStringLiteral(",  ") + lceq + QStringLiteral("   :   ") + result;
    }
    if (c.Method == QLatin1String("SNR"))
        return method + QStringLiteral("  ") + lceq + QStringLiteral("   :   ") + result + warning(c.Protected);
    if (c.Method == QLatin1String("NRR"))
        return method + QStringLiteral("  Dose(MT)=") + FigureText(c.DoseNRR)
            + QStringLiteral("   :   ") + result + warning(c.Protected);
    return QString();
}

QString NoiseRatingFootnote(std::optional<qint32> level, const QString &convertedFrom)
{
    const QString gap = QStringLiteral("    ");
    QString note = ReplaceIfPresent(LoadResStringEx(4547), QStringLiteral("^"),
                                    level ? QString::number(*level) : QString())
        + gap;
    if (!convertedFrom.isEmpty())
        note += ReplaceIfPresent(LoadResStringEx(4552), QStringLiteral("^"), convertedFrom) + gap;
    return note;
}
