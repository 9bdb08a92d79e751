#pragma once
// The settings a log shares with all its intervals (mode, location, octave type)
// and the band tables: index 0 is the overall value, 1 up to the last band of the
// mode are the frequency bands in rising order.

#include <QString>
#include <QtGlobal>
#include <string>
#include <variant>
#include <vector>

class clsLogShared {
public:
    QString LocationType;   // "ENV", "IND", or empty while unknown
    QString OctaveType;     // "Auto", "Manual", "Leq", or empty

    static constexpr qint16 modeBroadband() { return 0; }
    static constexpr qint16 modeFullOctave() { return 1; }
    static constexpr qint16 modeThirdOctave() { return 2; }
    static constexpr qint16 NumberOfLns() { return 10; }
    static QString EnvironmentLocation() { return QStringLiteral("ENV"); }
    static QString NoiseAtWorkLocation() { return QStringLiteral("IND"); }
    static QString AutoOctave() { return QStringLiteral("Auto"); }
    static QString ManualOctave() { return QStringLiteral("Manual"); }
    static QString LeqOctave() { return QStringLiteral("Leq"); }

    qint16 Mode() const { return mMode; }
    // Accepts 0, 1 or 2; anything else raises error 0x80040001 and keeps the mode.
    void setMode(qint16 mode);

    // Takes the other object's mode as it stands, then its location and octave type.
    void Copy(const clsLogShared &objPrevLogShared);

    // Band index of a label in the current mode ("Last" is the last band); a text
    // that is no label gives 0. Labels compare exactly ("1k", not "1K" or "1000").
    qint16 e(const QString &Frq) const;
    // Label of a band index in the current mode; empty for 0 and for unknown indexes.
    QString eStr(qint16 index) const;
    // The last band index of the current mode (0, 11 or 33).
    qint16 LastBand() const { return LastBandOfMode(mMode); }
    static qint16 LastBandOfMode(qint16 mode);
    // The names of the band elements of data files for the current mode: "f" for
    // the overall value, then "f" and the upper-cased label ("f16", "f1K").
    const std::vector<std::string> &BandElementNames() const;

private:
    qint16 mMode = 0;
};

// A band given as an index or as a label of the owning log's mode. A text is always
// a label: "20" is the 20 Hz band in third octave, and band 0 where it is no label.
class BandKey {
public:
    BandKey(int index) : mKey(index) {}
    BandKey(const QString &label) : mKey(label) {}
    BandKey(const char *label) : mKey(QString::fromUtf8(label)) {}

    // The band index; a number keeps its full value, so one beyond the bands stays
    // out of range rather than wrapping onto a real band.
    int index(const clsLogShared &shared) const;

private:
    std::variant<int, QString> mKey;
};
