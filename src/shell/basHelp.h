#pragma once
// The Help menu's help files, the PDF manual and web pages. Other programs show
// them: the desktop opens web addresses in the user's browser and the files
// shipped in the program's data folder with the program it has for their type.
// Only http and https addresses reach the desktop, and only files of the data
// folder; nothing here ever builds a command line.

#include <QString>
#include <QUrl>
#include <functional>

// What opens an address or a local file; answers whether the desktop took it.
// Tests install a recording one. An empty function goes back to the desktop.
using UrlOpener = std::function<bool(const QUrl &url)>;
void SetUrlOpener(UrlOpener opener);

// Whether a PDF reader is installed. Tests install their own answer; an empty
// function goes back to asking the desktop (DesktopHasPdfReader).
using PdfReaderCheck = std::function<bool()>;
void SetPdfReaderCheck(PdfReaderCheck check);

// Asks the desktop which program opens PDF files ("<program> query default
// application/pdf"): True when it names one. A program that is missing, fails,
// or has not answered within timeoutMs counts as no reader.
bool DesktopHasPdfReader(const QString &program = QStringLiteral("xdg-mime"), int timeoutMs = 5000);

// True when the text is an absolute http or https address with a host.
bool IsWebAddress(const QString &address);

// Opens a web address in the user's browser; an empty address opens the home
// page of the options. Anything but an http or https address (a file, a
// command, another scheme) is refused with a message.
void GetWebBrowser(const QString &strAddress = QString());

// Opens the PDF manual of the branding. Without a PDF reader the user is first
// offered the reader's download page; declining opens the manual anyway.
void GetManual();

bool IsPdfReaderInstalled();

// Help menu: the program's help file, and the acoustic terms and references.
// A file that is missing, or that the desktop cannot open, is reported.
void ShowHelpFile();
void ShowAcousticTerms();

// The help files and the manuals' folder inside the program's data folder.
QString HelpFileName();            // "CorvexPro.chm"
QString AcousticTermsFileName();   // "AcousticTerms.chm"
QString ManualPath();              // <data folder>/manuals/<the branding's manual>
