/*
 * Implements one protector record's checked 1-based band access, the type text conversion, and the
 * tests for which rating data are present.
 */
#include "clsHP.h"

#include "AppError.h"

namespace {

bool anyNonZero(const std::array<float, clsHP::BandCount> &a, const std::array<float, clsHP::BandCount> &b)
{
    // Looks at mean and standard deviation together: a set counts as given if any single band
    // value in either is non-zero.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != 0 || b[i] != 0)
            return true;
    return false;
}

} // namespace

std::size_t clsHP::index(qint16 intElement)
{
    if (intElement < 1 || intElement > BandCount)
        throw AppError(ErrSubscript);
    // Maps the 1-based band number to the array position, e.g. band 5 (1 kHz) to 4.
    return std::size_t(intElement - 1);
}

QString clsHP::GetTipeStr() const
{
    switch (Tipe) {
    case 0: return QStringLiteral("Earplug");
    case 1: return QStringLiteral("Earmuff");
    default: throw AppError(ErrInvalidCall, QStringLiteral("Unknown hearing protector type %1").arg(Tipe));
    }
}

void clsHP::SetTipeFromStr(const QString &sType)
{
    if (sType == QLatin1String("Earplug"))
        Tipe = 0;
    else if (sType == QLatin1String("Earmuff"))
        Tipe = 1;
}

QString clsHP::BandLabel(qint16 intElement)
{
    static const char *const labels[BandCount] = {"63Hz", "125Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz", "8kHz"};
    return QString::fromLatin1(labels[index(intElement)]);
}

bool clsHP::HasOctaves() const { return anyNonZero(mMean, mSD); }
bool clsHP::HasOctavesUS() const { return anyNonZero(mMeanUS, mSDUS); }

bool clsHP::SameValues(const clsHP &other) const
{
    // Floats are compared exactly, so values that differ only by rounding count as different.
    return Name == other.Name && Tipe == other.Tipe && High == other.High && Medium == other.Medium
        && Low == other.Low && SNR == other.SNR && NRR == other.NRR && mMean == other.mMean && mSD == other.mSD
        && mMeanUS == other.mMeanUS && mSDUS == other.mSDUS;
}
