#include "basRegistry.h"

#include "AppError.h"
#include "basNumbers.h"
#include "basSoftwareByFirm.h"

#include <QVariant>
#include <cmath>

std::unique_ptr<QSettings> OpenSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, gStrRegAppName, gStrRegAppName);
}

QString GetSetting(QSettings &settings, const QString &section, const QString &key, const QString &defaultValue)
{
    const QString path = section + QLatin1Char('/') + key;
    if (!settings.contains(path))
        return defaultValue;
    const QVariant v = settings.value(path);
    // An unquoted value with commas comes back as a list: join it as it stood.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QString GetSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    return GetSetting(*OpenSettings(), section, key, defaultValue);
}

void SaveSetting(QSettings &settings, const QString &section, const QString &key, const QString &value)
{
    settings.setValue(section + QLatin1Char('/') + key, value);
}

void SaveSetting(const QString &section, const QString &key, const QString &value)
{
    auto settings = OpenSettings();
    SaveSetting(*settings, section, key, value);
    FlushSettings(*settings);
}

void FlushSettings(QSettings &settings)
{
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw AppError(ErrPathFileAccess, QStringLiteral("The settings could not be written to ") + settings.fileName());
}

bool ReadBooleanText(const QString &text, bool *value)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    double d = 0;
    if (!ParseNumber(t, &d))
        return false;
    *value = d != 0;
    return true;
}

bool ReadInt16Text(const QString &text, qint16 *value)
{
    double d = 0;
    if (!ParseNumber(text, &d) || !(std::fabs(std::nearbyint(d)) <= 32768.0))
        return false;
    try {
        *value = RoundToInt16(d);
    } catch (const AppError &) {
        return false;
    }
    return true;
}

bool ReadFloatText(const QString &text, float *value)
{
    double d = 0;
    if (!ParseNumber(text, &d) || !(std::fabs(d) <= 3.4028234663852886e38))
        return false;
    *value = float(d);
    return true;
}

QString BooleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString LocaleFloatText(float value)
{
    return LocaleNumberText(double(value), 7);
}
