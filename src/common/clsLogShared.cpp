/*
 * Maps band labels to 1-based band indexes and back, using one label table per octave mode;
 * broadband has no bands. setMode guards the mode that e, eStr, LastBand and BandElementNames all
 * read, and BandKey resolves a label through e.
 */
#include "clsLogShared.h"

#include "AppError.h"

#include <array>

namespace {

// A band's index is its position here plus one, so "16" is band 1 and "16k" band 11.
const std::array<const char *, 11> kFullOctave = {
    "16", "31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};

const std::array<const char *, 33> kThirdOctave = {
    "12.5", "16", "20", "25", "31.5", "40", "50", "63", "80", "100", "125",
    "160", "200", "250", "315", "400", "500", "630", "800", "1k", "1.25k", "1.6k",
    "2k", "2.5k", "3.15k", "4k", "5k", "6.3k", "8k", "10k", "12.5k", "16k", "20k"};

// Linear search giving the 1-based position of the first exact match, or 0 when none matches; "63"
// in the full-octave table gives 3.
template <std::size_t N>
qint16 findLabel(const std::array<const char *, N> &labels, const QString &label)
{
    for (std::size_t i = 0; i < N; ++i)
        if (label == QLatin1String(labels[i]))
            return qint16(i + 1);
    return 0;
}

} // namespace

void clsLogShared::setMode(qint16 mode)
{
    // The range test works because the three modes are the consecutive values 0 to 2.
    if (mode < modeBroadband() || mode > modeThirdOctave())
        throw AppError(ErrInvalidMode);
    mMode = mode;
}

void clsLogShared::Copy(const clsLogShared &objPrevLogShared)
{
    mMode = objPrevLogShared.mMode;
    LocationType = objPrevLogShared.LocationType;
    OctaveType = objPrevLogShared.OctaveType;
}

qint16 clsLogShared::LastBandOfMode(qint16 mode)
{
    switch (mode) {
    // Any other mode, broadband included, has no bands and gives 0.
    case 1: return qint16(kFullOctave.size());
    case 2: return qint16(kThirdOctave.size());
    default: return 0;
    }
}

qint16 clsLogShared::e(const QString &Frq) const
{
    if (mMode == modeBroadband())
        return 0;
    if (Frq == QLatin1String("Last"))
        return LastBand();
    // Any mode other than full octave reads the third-octave table; only mode 2 reaches this line.
    return mMode == modeFullOctave() ? findLabel(kFullOctave, Frq) : findLabel(kThirdOctave, Frq);
}

QString clsLogShared::eStr(qint16 index) const
{
    if (mMode == modeFullOctave() && index >= 1 && index <= qint16(kFullOctave.size()))
        return QLatin1String(kFullOctave[std::size_t(index - 1)]);
    if (mMode == modeThirdOctave() && index >= 1 && index <= qint16(kThirdOctave.size()))
        return QLatin1String(kThirdOctave[std::size_t(index - 1)]);
    return QString();
}

int BandKey::index(const clsLogShared &shared) const
{
    if (const QString *label = std::get_if<QString>(&mKey))
        return shared.e(*label);
    return std::get<int>(mKey);
}

const std::vector<std::string> &clsLogShared::BandElementNames() const
{
    // Built once on the first call and indexed by mode. Each entry keeps "f" at index 0 for the
    // overall value, so a name's position matches its band index; "1.25k" becomes "f1.25K".
    static const std::vector<std::string> names[3] = {
        std::vector<std::string>{"f"},
        [] {
            std::vector<std::string> v{"f"};
            for (const char *label : kFullOctave)
                v.push_back(std::string(1, 'f').append(QString::fromLatin1(label).toUpper().toStdString()));
            return v;
        }(),
        [] {
            std::vector<std::string> v{"f"};
            for (const char *label : kThirdOctave)
                v.push_back(std::string(1, 'f').append(QString::fromLatin1(label).toUpper().toStdString()));
            return v;
        }(),
    };
    // A mode outside 0 to 2 falls back to the broadband names.
    return names[std::size_t(mMode >= 0 && mMode <= 2 ? mMode : 0)];
}
