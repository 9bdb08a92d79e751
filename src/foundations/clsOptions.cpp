/*
 * Keeps the program-wide preferences and reads, writes, copies and compares them through one list
 * of keyed fields, forEachSetting, which Copy, StoredSettings and GetFromRegistry all walk in the
 * same order. StoredSettings turns each field into a key, a value and a text, then appends the
 * display options' own settings, and both SaveToRegistry forms write from that list. mStoredValues
 * holds the values as last read or written. It is rebuilt after each read and each remembered
 * save, and Copy takes it from the source, so the parameterless save writes only the keys whose
 * values changed.
 */
#include "clsOptions.h"

#include "basRegistry.h"
#include "basStrings.h"

#include <QDir>
#include <QStandardPaths>

std::unique_ptr<clsOptions> gObjOptions;

// The object is made on the first call when start-up has not made it already; every later call
// returns that same object.
clsOptions &Options()
{
    if (!gObjOptions)
        gObjOptions = std::make_unique<clsOptions>();
    return *gObjOptions;
}

namespace {

const QString kSection = QStringLiteral("Preferences");

// The fields stored as settings (which are also what Copy copies), with their
// keys, in storage order.
template <typename Visitor>
void forEachSetting(Visitor &&visit)
{
    // The order here is the storage order. Each field's type needs a toText and a fromText
    // overload below, or the generic lambdas cannot pick one.
    visit("Company", &clsOptions::CompanyName);
    visit("CompanyLogo", &clsOptions::CompanyLogoFile);
    visit("DataPath", &clsOptions::DefaultDataDirectory);
    visit("SerialPort", &clsOptions::SerialPortNumber);
    visit("blnPrintIntervals", &clsOptions::blnPrintIntervals);
    visit("HomePage", &clsOptions::HalwickHomePage);
    visit("HPD-HML", &clsOptions::DownloadHPDHMLLocation);
    visit("FilesOnTreeView", &clsOptions::FilesOnTreeView);
    visit("CumulativePanel", &clsOptions::DefaultCumulativePanel);
    visit("PersistSelectedHP", &clsOptions::PersistSelectedHP);
    visit("EmptySaving", &clsOptions::PreventEmptySaving);
    visit("CalcFileOpen", &clsOptions::RecalcOnOpen);
    visit("HPDCalc", &clsOptions::HPDCalc);
    visit("HPDCalcMethod", &clsOptions::HPDCalcMethod);
}

// The text a value is written as; a bool goes through BooleanText.
QString toText(const QString &v) { return v; }
QString toText(qint16 v) { return QString::number(v); }
QString toText(bool v) { return BooleanText(v); }

// Each returns whether the text read as the type. The pointer form lets the reading lambda pick
// the overload by the field's type.
bool fromText(const QString &text, QString *v) { *v = text; return true; }
bool fromText(const QString &text, qint16 *v) { return ReadInt16Text(text, v); }
bool fromText(const QString &text, bool *v) { return ReadBooleanText(text, v); }

} // namespace

clsOptions::clsOptions()
{
    // Data files go to the user's documents folder: the program's own folder is
    // not the user's to write.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty documents location falls back to the home folder.
    if (documents.isEmpty())
        documents = QDir::homePath();
    // cleanPath drops any trailing slash, so exactly one "/" ends the path: "/home/u/Documents/"
    // becomes "/home/u/Documents", then "/home/u/Documents/" again.
    DefaultDataDirectory = QDir::cleanPath(documents) + QLatin1Char('/');
    HalwickHomePage = LoadResStringEx(10001);
    DownloadHPDHMLLocation = LoadResStringEx(10002);
}

void clsOptions::Copy(const clsOptions &objOptions)
{
    // Member pointers let one generic lambda copy fields of three types; the key is not needed
    // here.
    forEachSetting([this, &objOptions](const char *, auto member) { this->*member = objOptions.*member; });
    // The true argument also takes the chart style, line width and fonts.
    objLogOptions().Copy(objOptions.objLogOptions(), true);
    // Taking the source's base means a later save of this copy writes only what differs from what
    // the source last read or wrote.
    mStoredValues = objOptions.mStoredValues;
}

void clsOptions::rememberStoredValues()
{
    // The current values become the base that the parameterless SaveToRegistry compares against.
    mStoredValues.clear();
    for (const StoredSetting &setting : StoredSettings())
        mStoredValues.insert(setting.key, setting.value);
}

QList<StoredSetting> clsOptions::StoredSettings() const
{
    QList<StoredSetting> out;
    forEachSetting([this, &out](const char *key, auto member) {
        const auto &value = this->*member;
        // The QVariant is what changes are compared by; the text is what gets written.
        out.append({QLatin1String(key), QVariant::fromValue(value), toText(value)});
    });
    out.append(objLogOptions().StoredSettings());
    return out;
}

void clsOptions::GetFromRegistry(QSettings &settings)
{
    forEachSetting([this, &settings](const char *key, auto member) {
        auto &field = this->*member;
        // The field is passed with its current text, and the lambda picks the fromText overload by
        // the field's pointer type.
        ReadSetting(settings, kSection, QLatin1String(key), field, toText(field),
                    [](const QString &text, auto *value) { return fromText(text, value); });
    });
    objLogOptions().GetFromRegistry(settings);
    // The base is remembered only after the display options are read too, so it covers their keys
    // as well.
    rememberStoredValues();
}

void clsOptions::GetFromRegistry()
{
    GetFromRegistry(*OpenSettings());
}

void clsOptions::SaveToRegistry(QSettings &settings) const
{
    // This form writes every key whatever the base holds, and leaves mStoredValues unchanged.
    for (const StoredSetting &setting : StoredSettings())
        SaveSetting(settings, kSection, setting.key, setting.text);
}

void clsOptions::SaveToRegistry()
{
    auto settings = OpenSettings();
    // An empty base (never read, or copied from an object that never read) means every key is
    // written.
    const bool everything = mStoredValues.isEmpty();
    for (const StoredSetting &setting : StoredSettings()) {
        const auto stored = mStoredValues.constFind(setting.key);
        // A key that is missing from the base, or whose value differs, is written. After reading
        // SerialPort 1 and changing it to 3, only "SerialPort" is written.
        if (everything || stored == mStoredValues.constEnd() || *stored != setting.value)
            SaveSetting(*settings, kSection, setting.key, setting.text);
    }
    // The base is refreshed only once the flush has returned, which is how a failed save keeps its
    // changes due for the next one.
    FlushSettings(*settings);
    rememberStoredValues();
}

bool clsOptions::DisplayDifferences(const clsOptions &objOptions) const
{
    // Only the fields that affect display are compared; company, paths, port and the HPD settings
    // are not.
    bool differ = FilesOnTreeView != objOptions.FilesOnTreeView
        || DefaultCumulativePanel != objOptions.DefaultCumulativePanel
        || PersistSelectedHP != objOptions.PersistSelectedHP;

    const clsLogOptions &a = objLogOptions();
    const clsLogOptions &b = objOptions.objLogOptions();
    // Fonts compare by name and size only.
    for (clsFont clsLogOptions::*font : {&clsLogOptions::ChartNoteFont, &clsLogOptions::ChartLegendFont,
                                         &clsLogOptions::ChartAxisTitleFont, &clsLogOptions::ChartTitleFont})
        differ = differ || (a.*font).Name != (b.*font).Name || (a.*font).Size != (b.*font).Size;
    differ = differ || a.ChartStyle != b.ChartStyle || a.ChartLineWidth != b.ChartLineWidth
        || a.ExposureTime != b.ExposureTime;
    // IsPlotted combines the stored flag with the plottable one, so a stored True at a place that
    // is not plottable counts as not plotted.
    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            for (qint16 key = 1; key <= clsLogOptions::ParameterCount(); ++key)
                differ = differ || a.IsPlotted(chn, chart, key) != b.IsPlotted(chn, chart, key);
    return differ;
}
