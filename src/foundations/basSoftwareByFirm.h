#pragma once
// Branding. The same program carries the maker's branding (firm 0) and a
// distributor's (firm 1); the company string of the build chooses between them.

#include <QString>
#include <QtGlobal>

extern qint32 gLngFirm;              // 0 maker, 1 distributor
extern QString gStrRegAppName;       // name under which the settings are stored
extern qint16 gIntBrandIndex;        // index of the firm's pictures
extern QString gStrFirmName;         // "{}" in string-table texts
extern QString gStrProductFullName;  // "$$$"
extern QString gStrProductTitle;     // "$$", the main window's caption
extern QString gStrManualFile;       // the user manual's file name
extern QString gStrCompanyName;      // "{{}}": the company string of the build
extern QString gStrAppTitle;         // "$": the application title
extern QString gStrAppVersion;       // "%.%": major.minor.revision

// The values compiled into this build.
QString BuildCompanyName();
QString BuildAppTitle();
QString BuildVersionText();

// Sets every branding global from the build's company string and title.
void InitFirm();
// The same for a given company string and title (tests cover both firms).
void InitFirm(const QString &companyName, const QString &appTitle);
// Back to the state before InitFirm (empty texts, 0).
void ResetBranding();

// The Tavera family's model name for the type code the instrument reports;
// empty for an unknown code. Codes 0-2 are the maker's names, 3-5 the distributor's.
QString GetModelNameByCode(qint32 typeCode);
QString GetTaveraModelName(qint32 typeCode);
// Whether a name is the E, S or SE model under either firm's name (blanks and
// letter case ignored).
bool IsModelE(const QString &name);
bool IsModelS(const QString &name);
bool IsModelSE(const QString &name);
