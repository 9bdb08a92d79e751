#include "basHPD.h"

#include "AppError.h"
#include "ShellServices.h"
#include "basNumbers.h"
#include "basPaths.h"
#include "basStrings.h"
#include "basSoftwareByFirm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

HPDCollection gColHPDs;

namespace {

constexpr int kFieldCount = 42;

// A number field; an empty field is 0 unless the field must hold a value.
float numberField(const QStringList &f, int i, bool required = false)
{
    const QString &text = f.at(i);
    if (text.isEmpty() && !required)
        return 0;
    double v = 0;
    if (!ParseNumber(text, &v))
        throw AppError(ErrTypeMismatch);
    if (!(std::fabs(v) <= 3.4028234663852886e38))
        throw AppError(ErrOverflow);
    return float(v);
}

std::shared_ptr<clsHP> parseLine(const QString &line, qint16 id)
{
    QStringList f = line.split(QLatin1Char(','));
    if (f.size() > kFieldCount) {
        // A name with commas: everything before the last 41 fields is the name.
        const qsizetype nameParts = f.size() - (kFieldCount - 1);
        const QString name = f.mid(0, nameParts).join(QLatin1Char(','));
        f = QStringList{name} + f.mid(nameParts);
    }
    if (f.size() != kFieldCount)
        throw AppError(ErrInvalidCall, LoadResStringEx(8802));

    auto hp = std::make_shared<clsHP>();
    hp->HPDId = id;
    hp->Name = f.at(0);
    hp->Tipe = f.at(1).isEmpty() ? 0 : RoundToInt16(numberField(f, 1));
    // Only earplugs and earmuffs exist: any other type would make every list and
    // calculation that names the type fail long after the database was taken.
    if (hp->Tipe != 0 && hp->Tipe != 1)
        throw AppError(ErrTypeMismatch);
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        hp->setMean(k, numberField(f, 2 * k));
        hp->setSD(k, numberField(f, 2 * k + 1));
    }
    if (f.at(18) == QLatin1String("1")) {
        hp->High = numberField(f, 19, true);
        hp->Medium = numberField(f, 20, true);
        hp->Low = numberField(f, 21, true);
    }
    if (f.at(22) == QLatin1String("1"))
        hp->SNR = numberField(f, 23, true);
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        hp->setMeanUS(k, numberField(f, 22 + 2 * k));
        hp->setSDUS(k, numberField(f, 23 + 2 * k));
    }
    if (f.at(40) == QLatin1String("1"))
        hp->NRR = numberField(f, 41, true);
    return hp;
}

} // namespace

QString HPDDatabaseFileName()
{
    return QStringLiteral("hpd_hml_db.txt");
}

QString HPDDatabasePath()
{
    const QString user = QDir(UserDataFolder()).filePath(HPDDatabaseFileName());
    if (QFileInfo::exists(user))
        return user;
    return QDir(ProgramDataFolder()).filePath(HPDDatabaseFileName());
}

bool ReadHPDDatabase(const QString &path, HPDCollection &result, QString *message)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists())
            *message = ReplaceIfPresent(LoadResStringEx(8801), QStringLiteral("^"), QFileInfo(path).fileName());
        else
            *message = QStringLiteral("Error - ") + file.errorString();
        return false;
    }
    // The database is a Windows text file: decode it as such.
    QStringDecoder decoder("windows-1252");
    const QString text = decoder.decode(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        *message = QStringLiteral("Error - ") + file.errorString();
        return false;
    }

    result.clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    qint32 lineNumber = 0;
    try {
        for (QString line : lines) {
            ++lineNumber;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.trimmed().isEmpty())
                continue;   // blank lines (a trailing one above all) separate nothing
            if (result.count() >= 32767)
                throw AppError(ErrOverflow);
            const qint16 id = qint16(result.count() + 1);
            result.add(parseLine(line, id), QStringLiteral("~") + QString::number(id));
        }
    } catch (const AppError &e) {
        *message = QStringLiteral("Error - ") + e.description()
            + QStringLiteral(" (line %1)").arg(lineNumber);
        result.clear();
        return false;
    }
    return true;
}

bool LoadHPDDatabaseFrom(const QString &path, bool bShowErrors)
{
    HPDCollection loaded;
    QString message;
    if (!ReadHPDDatabase(path, loaded, &message)) {
        if (bShowErrors)
            ShowMessage(message, MsgExclamation, gStrAppTitle);
        return false;
    }
    gColHPDs = std::move(loaded);
    return true;
}

bool LoadHPDDatabase(bool bShowErrors)
{
    return LoadHPDDatabaseFrom(HPDDatabasePath(), bShowErrors);
}

bool AnyHPDHasHML()
{
    for (const auto &entry : gColHPDs)
        if (entry.item->HasHML())
            return true;
    return false;
}
