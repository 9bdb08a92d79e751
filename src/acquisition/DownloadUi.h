#pragma once
// What a download needs of its windows: the progress window, shown while it
// talks to the instrument, and the download options dialog in which the user
// picks the logs. The program installs its windows; tests install a fake.
// Without windows a download shows no progress and takes every log.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct AcquireRequest {
    enum Mode : qint16 { OldNimbet = 0, Gradwell = 1, LogListOnly = 2, ExchangeRateOnly = 100, CriterionOnly = 101 };
    qint16 mode = LogListOnly;
    bool octaves = false;       // the instrument can deliver octave data (Gradwell mode)
    QString insName;
    QString insSerial;
    QStringList entries;        // one per log of the instrument, in its order
};

struct AcquireResult {
    bool gBlnCancel = false;
    QList<int> selected;        // indexes into entries, from 0, in order
    bool octaves = false;       // "Download Octave Data" ticked
    qint16 gIntExchange = 3;
    qint16 gIntCriterion = 90;
};

class DownloadUi {
public:
    virtual ~DownloadUi() = default;
    // Loads and shows the progress window (clearing the abort flag), centred when asked.
    virtual void ShowProgress(bool centre) = 0;
    virtual void HideProgress() = 0;
    virtual void SetProgressText(const QString &text) = 0;
    // Unloads the progress window (leaves the abort flag as it is).
    virtual void CloseProgress() = 0;
    // Shows the download options dialog modally and answers the user's choices.
    virtual AcquireResult RunAcquireDialog(const AcquireRequest &request) = 0;
};

void SetDownloadUi(DownloadUi *ui);
DownloadUi *GetDownloadUi();
