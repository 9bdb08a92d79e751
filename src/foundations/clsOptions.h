#pragma once
// The program-wide settings and the default display options that every new log
// copies. One global instance, gObjOptions, is read from the settings at start-up;
// the settings dialog works on a copy, and each Explorer window keeps its own copy.
// An opened log's display options are the log's own (clsLog::objLogOptions), never
// these: a change to them goes through the log, which is recalculated.

#include "clsLogOptions.h"

#include <QHash>
#include <QSettings>
#include <QVariant>
#include <QString>
#include <QtGlobal>
#include <memory>

class clsOptions {
public:
    static constexpr qint16 eDisplayFilesAsNodes = 0;
    static constexpr qint16 eDisplayFilesBesideLogNames = 1;
    static constexpr qint16 eHideFileNames = 2;
    static constexpr qint16 eHPDModeEUHSE = 0;
    static constexpr qint16 eHPDModeUSOSHA = 1;
    static constexpr qint16 eHPDModeUSNIOSH = 2;
    static constexpr qint16 ePanelBothChannels = 0;
    static constexpr qint16 ePanelMainChannelA = 1;
    static constexpr qint16 ePanelAdvanced = 2;
    static constexpr qint16 ePanelHidden = 3;

    // Initial values; the two web addresses come from the string table, so the
    // branding must be set first.
    clsOptions();
    clsOptions(const clsOptions &) = delete;
    clsOptions &operator=(const clsOptions &) = delete;

    QString CompanyName;                                  // "Company"
    QString CompanyLogoFile;                              // "CompanyLogo"
    QString DefaultDataDirectory;                         // "DataPath"
    qint16 SerialPortNumber = 1;                          // "SerialPort"
    bool blnPrintIntervals = true;                        // "blnPrintIntervals"
    QString HalwickHomePage;                              // "HomePage"
    QString DownloadHPDHMLLocation;                       // "HPD-HML"
    qint16 FilesOnTreeView = eDisplayFilesAsNodes;        // "FilesOnTreeView"
    qint16 DefaultCumulativePanel = ePanelBothChannels;   // "CumulativePanel"
    bool PersistSelectedHP = true;                        // "PersistSelectedHP"
    bool PreventEmptySaving = true;                       // "EmptySaving"
    bool RecalcOnOpen = true;                             // "CalcFileOpen"
    qint16 HPDCalc = eHPDModeEUHSE;                       // "HPDCalc"
    QString HPDCalcMethod = QStringLiteral("Auto");       // "HPDCalcMethod"

    // The default display options of new logs.
    clsLogOptions &objLogOptions() { return mLogOptions; }
    const clsLogOptions &objLogOptions() const { return mLogOptions; }

    bool PrintIntervals() const { return blnPrintIntervals; }
    void setPrintIntervals(bool bNewValue) { blnPrintIntervals = bNewValue; }
    bool IsUSHPDMode() const { return HPDCalc == eHPDModeUSOSHA || HPDCalc == eHPDModeUSNIOSH; }

    // Takes every setting and the display options, chart settings included, and
    // what the source last read from or wrote to the settings.
    void Copy(const clsOptions &objOptions);
    // Reads every key of section "Preferences"; an absent key, or one whose text
    // does not read as the field's type, leaves the field as it was. The values
    // then are what this object's changes are reckoned from.
    void GetFromRegistry();
    void GetFromRegistry(QSettings &settings);
    // Saves the settings whose values differ from those last read or written
    // (every one when this object, or the one it copied, never read them): another
    // copy of the program may have changed others meanwhile, and a save writes
    // only what this copy changed onto what the store holds now. The values
    // written are then what changes are reckoned from; a failed save keeps its
    // changes due for the next.
    void SaveToRegistry();
    // Writes every setting into a store (which is not flushed).
    void SaveToRegistry(QSettings &settings) const;
    // Each setting SaveToRegistry considers: the options' own, then the display options'.
    QList<StoredSetting> StoredSettings() const;
    // Whether a window showing logs with these options must redraw for objOptions:
    // tree display, panel, protector display, chart fonts and style, line width,
    // exposure time and the plotted flags.
    bool DisplayDifferences(const clsOptions &objOptions) const;

private:
    void rememberStoredValues();

    clsLogOptions mLogOptions;
    // Each setting's value as this object last read or wrote it; empty: never.
    QHash<QString, QVariant> mStoredValues;
};

// The program's options: created and read by start-up, or created with defaults
// by the first one to ask.
extern std::unique_ptr<clsOptions> gObjOptions;
clsOptions &Options();
