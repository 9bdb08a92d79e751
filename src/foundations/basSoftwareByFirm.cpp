/*
 * Holds the program-wide branding globals and the instrument model names. InitFirm fills every
 * branding global from a company string and title and chooses firm 0 or 1 by matching the
 * lower-cased company string. It then sets the Qt application name to the settings name, so the
 * settings store and data folder follow the firm. Texts loaded before InitFirm get empty names put
 * in, and ResetBranding clears the globals but leaves the Qt application name as it was.
 */
#include "basSoftwareByFirm.h"

#include "basModelRules.h"

#include <QCoreApplication>

qint32 gLngFirm = 0;
QString gStrRegAppName;
qint16 gIntBrandIndex = 0;
QString gStrFirmName;
QString gStrProductFullName;
QString gStrProductTitle;
QString gStrManualFile;
QString gStrCompanyName;
QString gStrAppTitle;
QString gStrAppVersion;

QString BuildCompanyName() { return QStringLiteral(CORVEX_COMPANY); }
QString BuildAppTitle() { return QStringLiteral(CORVEX_TITLE); }

QString BuildVersionText()
{
    // Joins the three compiled-in numbers with dots, e.g. major 2, minor 1, patch 7 gives "2.1.7".
    return QStringLiteral("%1.%2.%3").arg(CORVEX_VERSION_MAJOR).arg(CORVEX_VERSION_MINOR).arg(CORVEX_VERSION_PATCH);
}

void InitFirm()
{
    InitFirm(BuildCompanyName(), BuildAppTitle());
}

void InitFirm(const QString &companyName, const QString &appTitle)
{
    gStrCompanyName = companyName;
    gStrAppTitle = appTitle;
    gStrAppVersion = BuildVersionText();

    const QString c = companyName.toLower();
    // The match is by substring of the lower-cased company string, so any letter case works; a
    // string containing both names falls to the maker's branding below.
    if (c.contains(QLatin1String("ostrander")) && !c.contains(QLatin1String("halwick"))) {
        gLngFirm = 1;
        gStrRegAppName = QStringLiteral("CorvexPro");
        gIntBrandIndex = 1;
        gStrFirmName = QStringLiteral("Ostrander");
        gStrProductFullName = appTitle + QStringLiteral(" Pro");
        gStrManualFile = QStringLiteral("Lumetra.pdf");
    } else {
        // The maker's branding, also for a company string that names neither firm:
        // its settings then go under the maker's name rather than nowhere.
        gLngFirm = 0;
        gStrRegAppName = QStringLiteral("Lumetra");
        gIntBrandIndex = 0;
        gStrFirmName = QStringLiteral("Halwick");
        gStrProductFullName = appTitle;
        gStrManualFile = QStringLiteral("CorvexPro.pdf");
    }
    gStrProductTitle = gStrProductFullName;
    // The user's data folder is named after the settings name too.
    QCoreApplication::setApplicationName(gStrRegAppName);
}

void ResetBranding()
{
    gLngFirm = 0;
    gIntBrandIndex = 0;
    for (QString *s : {&gStrRegAppName, &gStrFirmName, &gStrProductFullName, &gStrProductTitle,
                       &gStrManualFile, &gStrCompanyName, &gStrAppTitle, &gStrAppVersion})
        s->clear();
}

namespace {

struct ModelNames {
    const char *maker;
    const char *distributor;
};
// Each model carries the maker's and the distributor's name; GetModelNameByCode and isModel both
// read these pairs.
constexpr ModelNames kSE{"Tavera SE", "Pelloria Essential SE"};
constexpr ModelNames kE{"Tavera E", "Pelloria Essential E"};
constexpr ModelNames kS{"Tavera S", "Pelloria Essential S"};

QString squeezed(const QString &name) { return RemoveSpaces(name).toUpper(); }

bool isModel(const QString &name, const ModelNames &model)
{
    const QString n = squeezed(name);
    // A name that squeezes to nothing never matches; otherwise equality is exact, so the SE name
    // never counts as the E or S model.
    return !n.isEmpty() && (n == squeezed(QLatin1String(model.maker)) || n == squeezed(QLatin1String(model.distributor)));
}

} // namespace

QString GetModelNameByCode(qint32 typeCode)
{
    switch (typeCode) {
    case 0: return QLatin1String(kSE.maker);
    case 1: return QLatin1String(kE.maker);
    case 2: return QLatin1String(kS.maker);
    case 3: return QLatin1String(kSE.distributor);
    case 4: return QLatin1String(kE.distributor);
    case 5: return QLatin1String(kS.distributor);
    default: return QString();
    }
}

QString GetTaveraModelName(qint32 typeCode) { return GetModelNameByCode(typeCode); }

bool IsModelE(const QString &name) { return isModel(name, kE); }
bool IsModelS(const QString &name) { return isModel(name, kS); }
bool IsModelSE(const QString &name) { return isModel(name, kSE); }
