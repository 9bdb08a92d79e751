#pragma once
// The program's serial link opened on the slave side of a simulated instrument's
// pseudo-terminal (port 1 at 19200,n,8,2), and everything put back afterwards;
// and a silence interval that waits for a late instrument.

#include "SerialLink.h"
#include "SimulatedInstrument.h"
#include "basSoftwareByFirm.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

inline void OpenTestLink(const QString &slavePath, int silenceMs)
{
    InitFirm(QStringLiteral("Halwick Group Ltd"), QStringLiteral("CorvexPro"));
    gBlnAbort = false;
    SetSilenceInterval(silenceMs);
    SetSerialPortTable({{1, slavePath}});
    Comm().close();
    Comm().setPortNumber(1);
    Comm().setSettings(QStringLiteral("19200,n,8,2"));
    Comm().open();
}

inline void CloseTestLink()
{
    Comm().close();
    ResetSerialPortTable();
    SetSilenceInterval(1500);
    gBlnAbort = false;
    ResetBranding();
}

// Keeps the program's silence interval long while a simulated instrument owes a
// reply and short otherwise. A reply then never counts as missing because a
// loaded machine (a sanitizer build, a busy CI runner) let the instrument start
// it late; the short silence still ends every reply and every silent attempt.
// The interval is checked whenever the program lets events run. Several
// instruments (a scan of several ports) are watched through one condition.
class PatientSilence {
public:
    PatientSilence(const SimulatedInstrument &sim, int shortMs, int longMs = 30000)
        : PatientSilence([&sim] { return sim.owesReply(); }, shortMs, longMs)
    {
    }
    PatientSilence(std::function<bool()> owed, int shortMs, int longMs = 30000)
        : mOwed(std::move(owed)), mShortMs(shortMs), mLongMs(longMs), mSaved(SilenceInterval())
    {
        update();
        QObject::connect(&mTimer, &QTimer::timeout, [this] { update(); });
        mTimer.start(1);
    }
    ~PatientSilence() { SetSilenceInterval(mSaved); }
    PatientSilence(const PatientSilence &) = delete;
    PatientSilence &operator=(const PatientSilence &) = delete;

    // Checks at once (after the test itself gave the instrument something to send).
    void update() { SetSilenceInterval(mOwed() ? mLongMs : mShortMs); }

private:
    std::function<bool()> mOwed;
    int mShortMs;
    int mLongMs;
    int mSaved;
    QTimer mTimer;
};
