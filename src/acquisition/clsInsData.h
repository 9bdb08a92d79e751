#pragma once
// One instrument data set: the identity of an instrument and the logs read from
// a file or downloaded from it, kept by mode (broadband, full octave, third octave).

#include "KeyedCollection.h"
#include "basXML.h"
#include "clsLog.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

using LogCollection = KeyedCollection<std::shared_ptr<clsLog>>;

class clsInsData {
public:
    // Where reading an XML data set stopped at a log that reported failure.
    qint32 LastSuccessful = 0;
    qint16 InsDataId = 0;   // 0 until the open files are numbered; key "<id>~"
    bool Expanded = false;
    bool ExpandedL = false;
    bool ExpandedO = false;
    bool ExpandedT = false;
    float FirmwareVersion = 0;
    QString InsSerial;
    qint16 InsType = 0;
    QString NameX;
    LogCollection Locations;      // broadband logs
    LogCollection Octaves;        // full-octave logs
    LogCollection ThirdOctaves;   // third-octave logs

    bool IsTaveraS = false;
    bool IsTaveraE = false;
    bool IsTaveraSE = false;

    QString InsName() const { return mStrInsName; }
    // Stored as a data file holds it: without the characters XML cannot hold,
    // then without leading and trailing blanks.
    void setInsName(const QString &name);

    bool IsTaveraMeter() const;
    bool IsValidInstrument() const;
    bool IsMarlet() const;
    bool IsGradwell() const;
    bool IsOldNimbet() const;
    bool IsOldDoseMeter() const;
    bool IsBrevanMeter() const;
    bool IsBrevanMeter116X() const;
    bool IsBrevanDoseMeter() const;

    // The logs of all three modes, in order: broadband, full octave, third octave.
    int LogCount() const { return Locations.count() + Octaves.count() + ThirdOctaves.count(); }
    // The collection of a mode (nullptr for another mode).
    LogCollection *CollectionForMode(qint16 mode);
    template <typename F>
    void forEachLog(F f) const
    {
        for (const LogCollection *c : {&Locations, &Octaves, &ThirdOctaves})
            for (const auto &entry : *c)
                f(*entry.item);
    }
    // Adds a log to the collection of its mode; a log of another mode is dropped.
    void AddLog(const std::shared_ptr<clsLog> &log);

    // Takes the identity of another data set (not its firmware version) and, with
    // bCopyLogs, a deep copy of each of its logs.
    void Copy(const clsInsData &objPrevInsData, bool bCopyLogs);
    // Inserts a pasted log (a copy, or with blnCut the log itself) after the log
    // with id intAfter (0: before the first numbered log).
    void append(const std::shared_ptr<clsLog> &objPrevLog, bool blnCut, qint16 intAfter);

    // The data set's element of an XML data file.
    QString SetTagData(bool blnIncludeIntervals);
    // The same text appended to a buffer (which may stream it to a file).
    void WriteTagData(bool blnIncludeIntervals, clsStringBuffer &buffer);
    // Reads an "instrument-data" element; the document keeps the interval nodes alive.
    bool GetData(pugi::xml_node objInsDataNode, const XmlDocumentPtr &document = nullptr);
    // Reads the content of an old project file's INSDATA block.
    void GetTagData(QString &strData);

    // Decides per log whether to recalculate after a download (always) or after a
    // file was opened (by the options, asking first for long logs).
    void RecalcValues(bool bFromAcquire);

    // Finds the instrument on the serial ports, downloads its logs into this data
    // set by its family's protocol and tells the user the outcome. True when the
    // download ended without failing (logs it had to leave out are told about),
    // and when it failed part-way after some logs came whole: those are kept, and
    // the user learns at which log it stopped. False when it failed before any log
    // came whole, was cancelled, or brought no log (none listed, none chosen that
    // could be read): the data set is then no download to keep, and the user is
    // told. A box is titled "Download function aborted" only where the user
    // stopped the download, else "Error Downloading Data".
    // Refused, answering false, while another download or a file open runs.
    bool DownloadData();
    // Sets the clock of an old hand-held meter to the computer's time (refused
    // like a download while one runs).
    void SynchronizeClock();

    // The fields of a probe's reply (exposed for the tests of the protocols).
    bool ReadProbe1(const QByteArray &reply);
    bool ReadProbe2(const QByteArray &reply);
    bool ReadProbe3(const QByteArray &reply);

    // A new log of this data set's instrument, with the user's log options.
    std::shared_ptr<clsLog> newLog() const;

private:
    void IdentifyInstrument(QString &strStatus, bool &bFound);
    // Closes the progress window and the port, then shows a status that is not
    // empty in an error box of that title.
    void FinishComms(const QString &strStatus, const QString &title);
    // The families' downloads; each answers a status text ("" when all went well).
    QString DownloadMarletLogs();
    QString DownloadTaveraLogs();
    QString DownloadTaveraLogsV1();
    QString DownloadBrevanLogs();
    QString DownloadGradwellLogs();
    QString DownloadOldNimbetLogs();

    QString mStrInsName;
    // What a download left out without failing (a log it could not read), told
    // to the user when the download has ended.
    QStringList mDownloadNotes;
    // What the user is told should the download stop now: the log it is
    // fetching (families set it as each log starts, and clear it when one ends).
    QString mLogInHand;
};
