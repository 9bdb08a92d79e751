#pragma once
// One hearing protector of the protector database: identity, type, and the
// attenuation data of the rating methods (octave bands in a standard and a US
// set, HML, SNR, NRR). A value of exactly 0 means "not given".

#include <QString>
#include <QtGlobal>
#include <array>

class clsHP {
public:
    static constexpr qint16 BandCount = 8;   // 63 Hz (1) to 8 kHz (8)

    qint16 HPDId = 0;      // database key is "~" followed by this number
    QString Name;
    qint16 Tipe = 0;       // 0 earplug, 1 earmuff
    float High = 0;
    float Medium = 0;
    float Low = 0;
    float SNR = 0;
    float NRR = 0;

    // "Earplug" or "Earmuff"; any other type raises error 5.
    QString GetTipeStr() const;
    // Exactly "Earplug" or "Earmuff"; any other text changes nothing.
    void SetTipeFromStr(const QString &sType);

    // Band values 1 to 8; other indexes raise error 9 and store nothing.
    float Mean(qint16 intElement) const { return mMean[index(intElement)]; }
    void setMean(qint16 intElement, float v) { mMean[index(intElement)] = v; }
    float SD(qint16 intElement) const { return mSD[index(intElement)]; }
    void setSD(qint16 intElement, float v) { mSD[index(intElement)] = v; }
    float MeanUS(qint16 intElement) const { return mMeanUS[index(intElement)]; }
    void setMeanUS(qint16 intElement, float v) { mMeanUS[index(intElement)] = v; }
    float SDUS(qint16 intElement) const { return mSDUS[index(intElement)]; }
    void setSDUS(qint16 intElement, float v) { mSDUS[index(intElement)] = v; }

    // The heading of band 1 to 8: "63Hz", "125Hz", ..., "1kHz", ..., "8kHz".
    static QString BandLabel(qint16 intElement);

    bool HasOctaves() const;
    bool HasOctavesUS() const;
    bool HasHML() const { return High != 0 || Medium != 0 || Low != 0; }
    bool HasSNR() const { return SNR != 0; }
    bool HasNRR() const { return NRR != 0; }

    // Whether every value the database holds is the same: the name, the type and
    // the attenuation data (not HPDId, which is only a place in memory).
    bool SameValues(const clsHP &other) const;

private:
    static std::size_t index(qint16 intElement);

    std::array<float, BandCount> mMean{};
    std::array<float, BandCount> mSD{};
    std::array<float, BandCount> mMeanUS{};
    std::array<float, BandCount> mSDUS{};
};
