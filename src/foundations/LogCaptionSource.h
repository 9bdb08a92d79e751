#pragma once
// What a parameter caption needs to know of a log: its own wording of the level
// captions (with the frequency weighting), its Ln percentiles and its channels.

#include <QString>
#include <QtGlobal>

class LogCaptionSource {
public:
    virtual ~LogCaptionSource() = default;
    virtual QString LeqTextA() const = 0;
    virtual QString LeqTextB() const = 0;
    virtual QString LminTextA() const = 0;
    virtual QString LminTextB() const = 0;
    virtual QString LmaxTextA() const = 0;
    virtual QString LmaxTextB() const = 0;
    virtual QString PeakTextA() const = 0;
    virtual QString PeakTextB() const = 0;
    // The percentile number of Ln position 1 to 10 (0: not in use).
    virtual qint16 LnNumberA(qint16 intNumber) const = 0;
    virtual bool HasChannelB() const = 0;
};
