#pragma once
// The program's serial link opened on the slave side of a simulated instrument's
// pseudo-terminal (port 1 at 19200,n,8,2), and everything put back afterwards.

#include "SerialLink.h"
#include "basSoftwareByFirm.h"

#include <QString>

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
