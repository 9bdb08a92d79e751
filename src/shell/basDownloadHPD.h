#pragma once
// Replacing the hearing-protector database with the copy on the maker's web
// server. The download goes over https only, is bounded in time and size, and
// is read by the database loader before anything is replaced: a page that is
// not a database (an error page, a login page of a public network) changes
// nothing. The user's copy in the data folder is then replaced in one step,
// with the previous copy kept beside it as "hpd_hml_db.txt.bak".

#include <QByteArray>
#include <QSslConfiguration>
#include <QtGlobal>
#include <chrono>
#include <optional>

// How the database is fetched. Tests shorten the time limit and trust their own
// server's certificate.
struct HPDDownloadSettings {
    // The whole transfer, from asking to the last byte.
    std::chrono::milliseconds timeout{60000};
    // A protector database is a few hundred kilobytes; more is not one.
    qint64 maxBytes = 16 * 1024 * 1024;
    // The TLS settings of the request; none: the system's.
    std::optional<QSslConfiguration> sslConfiguration;
};
void SetHPDDownloadSettings(const HPDDownloadSettings &settings);

// Asks the user, downloads the database from the address of the options, checks
// it and replaces the user's copy, then reloads gColHPDs. bFromModalForm: the
// caller is a modal window; no progress window and no "Download Complete" then
// (the question and the failures are still shown). True only when the database
// was replaced and reloaded; every failure is reported here and leaves the
// database file and gColHPDs as they were.
bool DownloadHPDDatabase(bool bFromModalForm);

// Makes DownloadHPDDatabase the download the protector dialog's button runs.
void InstallDownloadHPD();

// The downloaded bytes as the database file holds them: every CR, LF, CR LF and
// LF CR one CR LF (CR CR and LF LF keep their empty line), the other control
// characters dropped, trailing line ends removed and one CR LF added.
QByteArray NormaliseHPDText(const QByteArray &bytes);

// A download shorter than this is refused without being read.
constexpr qsizetype kHPDMinimumBytes = 1001;
