/*
 * Holds which log parameters are shown for each channel (1 or 2) and each chart index (1 or 2),
 * plus the shift length, chart style, line width and four chart fonts. It moves these between the
 * settings store, an XML node and an older tagged text, and writes the "<disp>" block. kParameters
 * is the table behind everything: its entry at position key-1 gives a parameter's caption source,
 * file prefixes, settings stem and default place masks. Each flag lives in a flat array slot per
 * channel, chart and key, and a parameter is shown only where both its stored and its plottable
 * flag are set. The settings store and Copy see only that combined value, while the file code
 * keeps the raw stored flag so a hidden choice survives a round trip.
 */
#include "clsLogOptions.h"

#include "AppError.h"
#include "InputField.h"
#include "basCaptions.h"
#include "basRegistry.h"
#include "basShared.h"
#include "basXML.h"
#include "clsStringBuffer.h"

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("Preferences");

constexpr quint8 kACAI = PlaceAC | PlaceAI;
constexpr quint8 kACBC = PlaceAC | PlaceBC;

// The entry at position k-1 must have value k, because ParameterInfo indexes by key while the
// constructor places defaults by each entry's value.
const std::array<LogParameter, 26> kParameters = {{
    {1, &gStrLeq, nullptr, "leq-", "PLOT-LEQ-", "ShowLeq", PlaceAll, PlaceAll},
    {2, &gStrLmin, nullptr, "lmin-", "PLOT-LMIN-", "ShowLmin", PlaceAll, PlaceAll},
    {3, &gStrLmax, nullptr, "lmax-", "PLOT-LMAX-", "ShowLmax", PlaceAll, PlaceAll},
    {4, &gStrPeak, nullptr, "peak-", "PLOT-PEAK-", "ShowPeak", PlaceAll, PlaceAll},
    {5, &gStrLepdET, nullptr, "lex-", "PLOT-LEX-", "ShowLex", PlaceAll, PlaceAll},
    {6, &gStrLepdMT, nullptr, nullptr, nullptr, "ShowLepdMT", kACBC, 0},
    {7, &gStrDoseET, nullptr, "dose-", "PLOT-DOSE-", "ShowDose", PlaceAll, PlaceAll},
    {8, &gStrDoseMT, nullptr, "pdose-", "PLOT-PDOSE-", "ShowProjDose", kACBC, 0},
    {9, &gStrDosePerHour, nullptr, "dose-hour-", "PLOT-DOSEHR-", "ShowDoseHour", kACBC, kACBC},
    {10, &gStrLtm3, nullptr, "ltm3-", "PLOT-LTM3-", "ShowLtm3", kACAI, 0},
    {11, &gStrLtm5, nullptr, "ltm5-", "PLOT-LTM5-", "ShowLtm5", kACAI, 0},
    {12, &gStrLE, nullptr, "le-", "PLOT-LE-", "ShowLe", PlaceAll, 0},
    {13, &gStrPa2Hr, nullptr, "pa2h-", "PLOT-PA2H-", "ShowPa2Hr", PlaceAll, 0},
    {14, &gStrOverload, nullptr, "overload-", "PLOT-NNO-", "ShowOverload", PlaceAll, 0},
    {15, nullptr, nullptr, "ln1-", "PLOT-LN1-", "ShowLn1", kACAI, kACAI},
    {16, nullptr, nullptr, "ln2-", "PLOT-LN2-", "ShowLn2", kACAI, kACAI},
    {17, nullptr, nullptr, "ln3-", "PLOT-LN3-", "ShowLn3", kACAI, kACAI},
    {18, nullptr, nullptr, "ln4-", "PLOT-LN4-", "ShowLn4", kACAI, 0},
    {19, nullptr, nullptr, "ln5-", "PLOT-LN5-", "ShowLn5", kACAI, 0},
    {20, nullptr, nullptr, "ln6-", "PLOT-LN6-", "ShowLn6", kACAI, 0},
    {21, nullptr, nullptr, "ln7-", "PLOT-LN7-", "ShowLn7", kACAI, 0},
    {22, nullptr, nullptr, "ln8-", "PLOT-LN8-", "ShowLn8", kACAI, 0},
    {23, nullptr, nullptr, "ln9-", "PLOT-LN9-", "ShowLn9", kACAI, 0},
    {24, nullptr, nullptr, "ln10-", "PLOT-LN10-", "ShowLn10", kACAI, 0},
    {25, nullptr, "LAvg", "lavg-", "PLOT-LAVG-", "ShowLAvg", PlaceAC, 0},
    {26, nullptr, "TWA", "twa-", "PLOT-TWA-", "ShowTWA", PlaceAC, 0},
}};

// Bit number is 2*(channel-1) + (chart-1): channel 1 chart 1 is bit 0, channel 1 chart 2 bit 1,
// channel 2 chart 1 bit 2, channel 2 chart 2 bit 3.
quint8 placeBit(qint16 intChn, qint16 intCumInt)
{
    return quint8(1u << ((intChn - 1) * 2 + (intCumInt - 1)));
}

struct FontKey {
    const char *stem;
    clsFont clsLogOptions::*font;
};
// Settings stems for the four chart fonts; each font is stored under the stem plus "Name" and
// "Size", e.g. "CTFSize" for the title font's size.
const FontKey kFontKeys[] = {
    {"CNF", &clsLogOptions::ChartNoteFont},
    {"CLF", &clsLogOptions::ChartLegendFont},
    {"CAF", &clsLogOptions::ChartAxisTitleFont},
    {"CTF", &clsLogOptions::ChartTitleFont},
};

// The font sizes a chart can sensibly use, in points.
constexpr float kMinFontSize = 1;
constexpr float kMaxFontSize = 144;

// Text settings need no parsing, so this reader copies the text and always reports success.
bool readText(const QString &text, QString *value)
{
    *value = text;
    return true;
}

} // namespace

const LogParameter &clsLogOptions::ParameterInfo(qint16 intKey)
{
    // Keys run from 1 to ParameterCount(); the lookup then relies on ParameterCount() not
    // exceeding the table's 26 entries.
    if (intKey < 1 || intKey > ParameterCount())
        throw AppError(ErrSubscript);
    return kParameters[std::size_t(intKey - 1)];
}

clsLogOptions::clsLogOptions()
{
    // Starts every place from the table's default masks; the fonts set below are the values
    // GetFromRegistry passes on as default texts.
    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            for (const LogParameter &p : kParameters) {
                const quint8 bit = placeBit(chn, chart);
                mBlnPlottable[slot(chn, chart, p.value)] = (p.plottable & bit) != 0;
                mBlnIsPlotted[slot(chn, chart, p.value)] = (p.plotted & bit) != 0;
            }
    ChartNoteFont = {QStringLiteral("Courier New"), 8};
    ChartLegendFont = {QStringLiteral("Arial"), 8};
    ChartAxisTitleFont = {QStringLiteral("Arial"), 9};
    ChartTitleFont = {QStringLiteral("Arial"), 10};
}

std::size_t clsLogOptions::slot(qint16 intChn, qint16 intCumInt, qint16 intKey)
{
    if (intChn < 1 || intChn > 2 || intCumInt < 1 || intCumInt > 2 || intKey < 1 || intKey > ParameterCount())
        throw AppError(ErrSubscript);
    // Flat layout of four blocks of ParameterCount() flags, one per channel and chart in bit
    // order, e.g. channel 2, chart 1, key 3 is slot 2*ParameterCount()+2.
    return std::size_t(((intChn - 1) * 2 + (intCumInt - 1)) * ParameterCount() + (intKey - 1));
}

bool clsLogOptions::Plottable(qint16 intChn, qint16 intCumInt, qint16 intKey) const
{
    return mBlnPlottable[slot(intChn, intCumInt, intKey)];
}

void clsLogOptions::setPlottable(qint16 intChn, qint16 intCumInt, qint16 intKey, bool blnNewValue)
{
    mBlnPlottable[slot(intChn, intCumInt, intKey)] = blnNewValue;
}

bool clsLogOptions::IsPlotted(qint16 intChn, qint16 intCumInt, qint16 intKey) const
{
    const std::size_t i = slot(intChn, intCumInt, intKey);
    // A stored True counts only where the parameter is plottable, so switching plottable off hides
    // a flag without losing it.
    return mBlnIsPlotted[i] && mBlnPlottable[i];
}

void clsLogOptions::setIsPlotted(qint16 intChn, qint16 intCumInt, qint16 intKey, bool blnNewValue)
{
    const std::size_t i = slot(intChn, intCumInt, intKey);
    // Setting True where not plottable is ignored, while False is always stored.
    if (blnNewValue && !mBlnPlottable[i])
        return;
    mBlnIsPlotted[i] = blnNewValue;
}

bool clsLogOptions::StoredPlotted(qint16 intChn, qint16 intCumInt, qint16 intKey) const
{
    // Raw stored flag, plottable or not; the file code reads and writes this pair so hidden
    // choices survive.
    return mBlnIsPlotted[slot(intChn, intCumInt, intKey)];
}

void clsLogOptions::setStoredPlotted(qint16 intChn, qint16 intCumInt, qint16 intKey, bool blnNewValue)
{
    mBlnIsPlotted[slot(intChn, intCumInt, intKey)] = blnNewValue;
}

void clsLogOptions::Copy(const clsLogOptions &objLogOptions, bool blnWithChart)
{
    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            for (qint16 key = 1; key <= ParameterCount(); ++key) {
                const std::size_t i = slot(chn, chart, key);
                mBlnPlottable[i] = objLogOptions.Plottable(chn, chart, key);
                // Copies the combined value, so a flag stored at a place the source cannot plot
                // arrives as False.
                mBlnIsPlotted[i] = objLogOptions.IsPlotted(chn, chart, key);
            }
    ExposureTime = objLogOptions.ExposureTime;
    // Exposure time is always copied; the chart style, line width and fonts only with
    // blnWithChart.
    if (blnWithChart) {
        ChartStyle = objLogOptions.ChartStyle;
        ChartLineWidth = objLogOptions.ChartLineWidth;
        ChartNoteFont.Copy(objLogOptions.ChartNoteFont);
        ChartLegendFont.Copy(objLogOptions.ChartLegendFont);
        ChartAxisTitleFont.Copy(objLogOptions.ChartAxisTitleFont);
        ChartTitleFont.Copy(objLogOptions.ChartTitleFont);
    }
}

QString clsLogOptions::RegistryKey(qint16 intChn, qint16 intCumInt, qint16 intKey)
{
    const LogParameter &p = ParameterInfo(intKey);
    // Example: key 1, channel 2, chart 1 gives "ShowLeqB-C"; any channel other than 1 gives "B"
    // and any chart other than 1 gives "I".
    return QLatin1String(p.registryStem) + QLatin1Char(intChn == 1 ? 'A' : 'B') + QLatin1Char('-')
        + QLatin1Char(intCumInt == 1 ? 'C' : 'I');
}

void clsLogOptions::GetFromRegistry(QSettings &settings)
{
    ReadSetting(settings, kSection, QStringLiteral("ShiftLength"), ExposureTime, LocaleFloatText(ExposureTime), ReadFloatText);
    ReadSetting(settings, kSection, QStringLiteral("ChartStyle"), ChartStyle, QString::number(ChartStyle), ReadInt16Text);
    ReadSetting(settings, kSection, QStringLiteral("LineWidth"), ChartLineWidth, QString::number(ChartLineWidth), ReadInt16Text);
    // A stored width outside 10 to 60 is pulled to the nearest end, e.g. 5 becomes 10 and 100
    // becomes 60.
    ChartLineWidth = std::clamp<qint16>(ChartLineWidth, 10, 60);

    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            for (qint16 key = 1; key <= ParameterCount(); ++key) {
                // The visible flag is the default: an absent key clears a stored True
                // at a place that is not plottable.
                bool flag = IsPlotted(chn, chart, key);
                ReadSetting(settings, kSection, RegistryKey(chn, chart, key), flag, BooleanText(flag), ReadBooleanText);
                // Goes through setIsPlotted, so a True read for a place that is not plottable is
                // dropped.
                setIsPlotted(chn, chart, key, flag);
            }

    for (const FontKey &f : kFontKeys) {
        clsFont &font = this->*(f.font);
        const QString stem = QLatin1String(f.stem);
        ReadSetting(settings, kSection, stem + QStringLiteral("Name"), font.Name, font.Name, readText);
        ReadSetting(settings, kSection, stem + QStringLiteral("Size"), font.Size, LocaleFloatText(font.Size), ReadFloatText);
        // A hand-edited or damaged size (0, negative, thousands of points) would
        // leave a chart unreadable or make drawing it allocate without bound.
        font.Size = std::clamp(font.Size, kMinFontSize, kMaxFontSize);
    }
}

void clsLogOptions::GetFromRegistry()
{
    GetFromRegistry(*OpenSettings());
}

QList<StoredSetting> clsLogOptions::StoredSettings() const
{
    QList<StoredSetting> out;
    // Lists the same keys GetFromRegistry reads, in the same order, each with its value and the
    // text to store.
    out.append({QStringLiteral("ShiftLength"), ExposureTime, LocaleFloatText(ExposureTime)});
    out.append({QStringLiteral("ChartStyle"), ChartStyle, QString::number(ChartStyle)});
    out.append({QStringLiteral("LineWidth"), ChartLineWidth, QString::number(ChartLineWidth)});
    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            for (qint16 key = 1; key <= ParameterCount(); ++key) {
                // Stores the combined value, so a flag hidden by plottable is saved as False and
                // lost from the settings store.
                const bool plotted = IsPlotted(chn, chart, key);
                out.append({RegistryKey(chn, chart, key), plotted, BooleanText(plotted)});
            }
    for (const FontKey &f : kFontKeys) {
        const clsFont &font = this->*(f.font);
        const QString stem = QLatin1String(f.stem);
        out.append({stem + QStringLiteral("Name"), font.Name, font.Name});
        out.append({stem + QStringLiteral("Size"), font.Size, LocaleFloatText(font.Size)});
    }
    return out;
}

void clsLogOptions::SaveToRegistry(QSettings &settings) const
{
    for (const StoredSetting &setting : StoredSettings())
        SaveSetting(settings, kSection, setting.key, setting.text);
}

void clsLogOptions::SaveToRegistry() const
{
    auto settings = OpenSettings();
    SaveToRegistry(*settings);
    // The QSettings overload does not flush; this one flushes once after writing all keys.
    FlushSettings(*settings);
}

QString clsLogOptions::VariableCaption(qint16 intVar, qint16 intChn, const QString &strFrq,
                                       const LogCaptionSource *objLog, bool bDisplayChnlText)
{
    QString caption;
    if (intVar >= eLeq && intVar <= ePeak) {
        // With a log and a real channel the log supplies that channel's own text; channel -1 or no
        // log falls back to the global caption.
        if (objLog && intChn != -1) {
            using Getter = QString (LogCaptionSource::*)() const;
            static const Getter channelA[] = {&LogCaptionSource::LeqTextA, &LogCaptionSource::LminTextA,
                                              &LogCaptionSource::LmaxTextA, &LogCaptionSource::PeakTextA};
            static const Getter channelB[] = {&LogCaptionSource::LeqTextB, &LogCaptionSource::LminTextB,
                                              &LogCaptionSource::LmaxTextB, &LogCaptionSource::PeakTextB};
            // Any channel other than 1, 2 or -1 raises ErrInvalidCall here.
            if (intChn != 1 && intChn != 2)
                throw AppError(ErrInvalidCall, QStringLiteral("No caption for channel %1").arg(intChn));
            // Indexes the four getters by offset from eLeq, so eLeq to ePeak must be consecutive
            // and in this order.
            const Getter getter = (intChn == 1 ? channelA : channelB)[intVar - eLeq];
            caption = (objLog->*getter)();
        } else {
            caption = *ParameterInfo(intVar).captionGlobal;
        }
    } else if (intVar >= eLepdET && intVar <= eOverload) {
        // The table entries of these keys must carry a caption pointer, since it is dereferenced
        // here.
        caption = *ParameterInfo(intVar).captionGlobal;
    } else if (intVar >= eLn1 && intVar <= eLn10) {
        const qint16 n = qint16(intVar - eLn1 + 1);
        // With a log the number comes from LnNumberA(n) for both channels; without one, e.g. eLn3
        // gives "Ln3".
        caption = objLog ? QStringLiteral("L") + QString::number(objLog->LnNumberA(n))
                         : QStringLiteral("Ln") + QString::number(n);
    } else if (intVar == eLAvg || intVar == eTWA) {
        caption = QLatin1String(ParameterInfo(intVar).fixedCaption);
    }

    const bool takesBand = intVar == eLeq || intVar == eLmin || intVar == eLmax || (intVar >= eLn1 && intVar <= eLn10);
    // The band suffix applies only to Leq, Lmin, Lmax and Ln: "¬" means no band, an empty strFrq
    // still adds a blank, and e.g. "500" gives " 500 Hz".
    if (strFrq != QStringLiteral("\u00ac") && takesBand) {
        caption += QLatin1Char(' ') + strFrq;
        if (!strFrq.isEmpty())
            caption += QStringLiteral(" Hz");
    }

    // The channel tag is left off for a log that has channel A only.
    if (bDisplayChnlText && intChn != -1 && (!objLog || objLog->HasChannelB())) {
        if (intChn == 1)
            caption += QStringLiteral(" (CHA)");
        else if (intChn == 2)
            caption += QStringLiteral(" (CHB)");
    }
    return caption;
}

const std::array<qint16, 25> &clsLogOptions::FileOrder()
{
    // Element order of the file data; it differs from key order (ePa2Hr comes after eOverload) and
    // leaves out eLepdMT, whose flags are thus never written to or read from a file.
    static const std::array<qint16, 25> order = {eLeq, eLmin, eLmax, ePeak, eLepdET, eDoseET, eDoseMT, eDoseHour,
                                                 eLtm3, eLtm5, eLe_Sel, eOverload, ePa2Hr, eLn1, eLn2, eLn3, eLn4,
                                                 eLn5, eLn6, eLn7, eLn8, eLn9, eLn10, eLAvg, eTWA};
    return order;
}

namespace {

QString placeName(const char *prefix, qint16 chn, qint16 chart)
{
    return QLatin1String(prefix) + QString::number(chn) + QLatin1Char('-') + QString::number(chart);
}

} // namespace

QString clsLogOptions::SetTagData() const
{
    // Writes the raw stored flags, one element per channel, chart and key, named like "leq-1-2"
    // for channel 1, chart 2.
    clsStringBuffer buffer;
    buffer.append(QStringLiteral("<disp>"));
    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            for (qint16 key : FileOrder())
                buffer.append(SetTagBoolean(placeName(ParameterInfo(key).elementPrefix, chn, chart),
                                            StoredPlotted(chn, chart, key)));
    buffer.append(QStringLiteral("</disp>"));
    return buffer.getString();
}

void clsLogOptions::GetData(pugi::xml_node node, const std::array<qint16, 10> &intLnNumberA)
{
    // Only Ln plottability is changed here; the other parameters keep whatever plottable flags
    // they had.
    for (qint16 chn = 1; chn <= 2; ++chn) {
        for (qint16 chart = 1; chart <= 2; ++chart) {
            for (qint16 key : FileOrder()) {
                const QString name = placeName(ParameterInfo(key).elementPrefix, chn, chart);
                if (key >= eLn1 && key <= eLn10) {
                    // Whether an Ln can be shown follows the log, not the file; the
                    // flag the file holds is kept (hidden where not plottable) so the
                    // file saved again holds it too.
                    setPlottable(chn, chart, key, intLnNumberA[std::size_t(key - eLn1)] != 0);
                }
                setStoredPlotted(chn, chart, key, GetTagBoolean(node, name, XmlScope::Children));
            }
        }
    }
}

void clsLogOptions::GetTagData(QString &strData)
{
    for (qint16 chn = 1; chn <= 2; ++chn) {
        for (qint16 chart = 1; chart <= 2; ++chart) {
            for (qint16 key : FileOrder()) {
                // Reads the older tagged text, where names look like "PLOT-LEQ-1-1".
                const QString value = GetTagValue(placeName(ParameterInfo(key).oldTagPrefix, chn, chart), strData);
                if (key == eOverload) {
                    // Old files never showed the overload flag as a plotted parameter.
                    setStoredPlotted(chn, chart, key, false);
                    continue;
                }
                // An absent or empty tag, or a place that is not plottable, keeps the flag as it
                // was.
                if (value.isEmpty() || !Plottable(chn, chart, key))
                    continue;
                setStoredPlotted(chn, chart, key, TruthField(value, DecimalComma::Read));
            }
        }
    }
}
