// The label grid of the Cumultv (Data) panels. The panels' labels are designed
// for the narrowest tab set; a wider one widens the frames and spreads every
// value label over the width in proportion, while the captions follow their
// values with limits that keep each caption left of its value.

#include "ExplorerLayout.h"

#include "Twips.h"

#include <QHash>

#include <algorithm>

namespace {

using LP = LayoutProperty;

// The frames of the panels, by their index in fraDefaultData.
enum Frame { ChannelA = 4, Advanced = 6, ChannelB = 7 };

struct ValueControl {
    const char *name;
    int index;   // -1 for a control that is no array
    Frame frame;
};

// In the order they are placed.
const ValueControl kValueControls[] = {
    {"lblLeq", 0, ChannelA},        {"lblLmin", 0, ChannelA},      {"lblLmax", 0, ChannelA},
    {"lblPeak", 0, ChannelA},       {"lblLepdETA", 0, ChannelA},   {"lblLepdMTA", 0, ChannelA},
    {"lblDoseETA", 0, ChannelA},    {"lblDoseMTA", 0, ChannelA},   {"lblDoseHour", 0, ChannelA},
    {"lblLtm3", 0, ChannelA},       {"lblLtm5", 0, ChannelA},      {"lblLE", 0, ChannelA},
    {"lblExpTime", 0, ChannelA},    {"lblPA2hr", 0, ChannelA},     {"lblFrqWgt", 0, ChannelA},
    {"lblTimeWgt", 0, ChannelA},
    {"lblLeq", 1, ChannelB},        {"lblLmin", 1, ChannelB},      {"lblLmax", 1, ChannelB},
    {"lblPeak", 1, ChannelB},       {"lblLepdETB", 0, ChannelB},   {"lblLepdMTB", 0, ChannelB},
    {"lblDoseETB", 0, ChannelB},    {"lblDoseMTB", 0, ChannelB},   {"lblDoseHour", 1, ChannelB},
    {"lblLE", 1, ChannelB},         {"lblPA2hr", 1, ChannelB},     {"lblFrqWgt", 1, ChannelB},
    {"lblTimeWgt", 1, ChannelB},
    {"cboCriterion", -1, Advanced}, {"cboExchRate", -1, Advanced}, {"lblOverloaded", 1, Advanced},
    {"lblLogInterval", 0, Advanced}, {"lblStart", 1, Advanced},    {"lblEnd", 1, Advanced},
    {"lblLength", 0, Advanced},     {"txtUserCal", -1, Advanced},  {"lblFactoryCal", 0, Advanced},
    {"lblThreshold", 1, Advanced},  {"lblRange", 1, Advanced},     {"lblMode", 1, Advanced},
    {"lblStartT", 1, Advanced},     {"lblEndT", 1, Advanced},
    {"lblLAvg", 0, ChannelA},       {"lblTWA", 0, ChannelA},
};

// Design widths and lefts by name (every element of an array alike); the first
// row that names a control applies.
struct NamedValue {
    std::initializer_list<const char *> names;
    double value;
    double limit;   // 0: none
};

const NamedValue kWidths[] = {
    {{"lblStartT", "lblEndT"}, 515, 0},
    {{"lblStart", "lblEnd"}, 615, 0},
    {{"lblLength"}, 1225, 0},
    {{"txtUserCal", "lblFactoryCal", "lblOverloaded"}, 975, 0},
    {{"cboCriterion", "cboExchRate", "lblLogInterval"}, 855, 0},
};
constexpr double kOtherWidth = 615;

const NamedValue kLefts[] = {
    {{"lblLeq", "lblLmin", "lblLmax", "lblPeak", "lblTWA", "lblLAvg"}, 600, 0},
    // The dose and LEP,d values stop at 2380 however wide the panel grows.
    {{"lblLepdETA", "lblLepdMTA", "lblDoseETA", "lblDoseMTA", "lblLepdETB", "lblLepdMTB", "lblDoseETB",
      "lblDoseMTB"},
     2460, 2380},
    {{"lblDoseHour", "lblLtm3", "lblLtm5", "lblLE"}, 4020, 0},
    {{"lblExpTime", "lblPA2hr", "lblFrqWgt", "lblTimeWgt"}, 5520, 0},
    {{"cboCriterion", "cboExchRate", "lblLogInterval"}, 800, 0},
    {{"lblStartT", "lblEndT", "lblLength"}, 2340, 0},
    {{"lblStart", "lblEnd"}, 2940, 0},
    {{"txtUserCal", "lblFactoryCal", "lblOverloaded"}, 4200, 0},
    {{"lblThreshold", "lblRange", "lblMode"}, 5800, 0},
};

const NamedValue *findByName(const NamedValue *table, std::size_t count, const char *name)
{
    for (std::size_t i = 0; i < count; ++i)
        for (const char *n : table[i].names)
            if (qstrcmp(n, name) == 0)
                return &table[i];
    return nullptr;
}

// The captions, group by group. A group places its captions at a position and
// holds them at a limit read from the value controls just placed.
enum class CaptionPosition {
    Scaled,            // the design value, scaled by the caption's frame
    LeftOfStartTime,   // lblStartT(1) Left - 1200
    LeftOfUserCal,     // txtUserCal Left - 1200
    LeftOfRange,       // lblRange(1) Left - 860
};
enum class CaptionLimit {
    LeftOfLeq,          // lblLeq(0) Left - 480
    LeftOfCriterion,    // cboCriterion Left - 1000
    LeftOfLepd,         // lblLepdETA(0) Left - 1120
    RightOfCriterion,   // cboCriterion Left + Width + 60, rounded
    LeftOfDoseHour,     // lblDoseHour(0) Left - 1040
    RightOfStart,       // lblStart(1) Left + Width + 60, rounded
    LeftOfExpTime,      // lblExpTime(0) Left - 1020
    RightOfUserCal,     // txtUserCal Left + Width + 60, rounded
};
struct CaptionGroup {
    std::initializer_list<std::pair<int, Frame>> captions;   // lblText index and frame
    CaptionPosition position;
    double design;   // for CaptionPosition::Scaled
    CaptionLimit limit;
};

const CaptionGroup kCaptionGroups[] = {
    {{{43, ChannelA}, {42, ChannelA}, {40, ChannelA}, {39, ChannelA},
      {59, ChannelB}, {60, ChannelB}, {62, ChannelB}, {63, ChannelB}},
     CaptionPosition::Scaled, 120, CaptionLimit::LeftOfLeq},
    {{{52, Advanced}, {53, Advanced}, {54, Advanced}}, CaptionPosition::Scaled, 120, CaptionLimit::LeftOfCriterion},
    {{{38, ChannelA}, {36, ChannelA}, {31, ChannelA}, {30, ChannelA},
      {64, ChannelB}, {66, ChannelB}, {68, ChannelB}, {69, ChannelB}},
     CaptionPosition::Scaled, 1440, CaptionLimit::LeftOfLepd},
    {{{57, Advanced}, {55, Advanced}, {26, Advanced}}, CaptionPosition::LeftOfStartTime, 0,
     CaptionLimit::RightOfCriterion},
    {{{45, ChannelA}, {37, ChannelA}, {32, ChannelA}, {58, ChannelA}, {70, ChannelB}, {49, ChannelB}},
     CaptionPosition::Scaled, 3180, CaptionLimit::LeftOfDoseHour},
    {{{56, Advanced}, {51, Advanced}, {48, Advanced}}, CaptionPosition::LeftOfUserCal, 0, CaptionLimit::RightOfStart},
    {{{46, ChannelA}, {47, ChannelA}, {44, ChannelA}, {41, ChannelA},
      {72, ChannelB}, {50, ChannelB}, {61, ChannelB}},
     CaptionPosition::Scaled, 4800, CaptionLimit::LeftOfExpTime},
    {{{75, Advanced}, {76, Advanced}, {74, Advanced}}, CaptionPosition::LeftOfRange, 0, CaptionLimit::RightOfUserCal},
    {{{19, ChannelA}, {78, ChannelA}}, CaptionPosition::Scaled, 120, CaptionLimit::LeftOfLeq},
};

// The scale of a frame's controls: the advanced frame was designed 6335 + 285
// wide, the channel frames 6335.
struct Scale {
    double num, den;
    // The product is taken as a whole twip, the division exactly.
    double operator()(double design) const { return double(RoundTwips(design * num)) / den; }
};

} // namespace

void LayOutCumulativePanelsAcross(ExplorerLayout &out, double A, double bar, bool zoomPanel)
{
    // Beside the zoom panel the page takes the width left of it, less 120, as
    // if the tab set ended there.
    if (zoomPanel)
        A -= kSideFrameFromRight - 120;
    const double W0 = std::clamp(A - bar, 7100.0, 11500.0) - 480;
    const double W1 = W0 - 285;
    const Scale advanced{W0, 6335 + 285};
    const Scale channel{W1, 6335};
    const auto scaleOf = [&](Frame frame) { return frame == Advanced ? advanced : channel; };
    const auto set = [&out](const QString &control, int index, LayoutProperty property, double value) {
        out.steps.push_back({control, index, property, value});
    };

    // The page spans the tab set; its content is sized to the panels by the window.
    set(QStringLiteral("scrCumulativeData"), -1, LP::Left, 0);
    set(QStringLiteral("scrCumulativeData"), -1, LP::Width, RoundTwips(A - 240));
    set(QStringLiteral("fraDefaultData"), 5, LP::Width, W0);
    set(QStringLiteral("fraDefaultData"), 6, LP::Width, W0);
    set(QStringLiteral("fraDefaultData"), 6, LP::Left, 120);
    set(QStringLiteral("chkChannelB"), -1, LP::Left, W0 - 1620);
    set(QStringLiteral("fraDefaultData"), 4, LP::Width, W1);
    set(QStringLiteral("fraDefaultData"), 7, LP::Width, W1);
    // The buttons stand at the panels' right end; beside the zoom panel, a page
    // narrower than its panels keeps them on it, where the panels' end is not.
    double applyLeft = W1 - 495;
    if (zoomPanel)
        applyLeft = std::min(applyLeft, double(RoundTwips(A - 240)) - 1020);
    set(QStringLiteral("cmdApplyChanges"), -1, LP::Left, applyLeft);
    set(QStringLiteral("cmdRevertChanges"), -1, LP::Left, applyLeft - 1000);

    // The value controls, remembered for the captions' limits.
    struct Placed {
        double left, width;
    };
    QHash<QString, Placed> placed;
    const auto key = [](const char *name, int index) { return QString::fromLatin1(name) + QString::number(index); };
    for (const ValueControl &c : kValueControls) {
        const Scale scale = scaleOf(c.frame);
        const NamedValue *w = findByName(kWidths, std::size(kWidths), c.name);
        const double width = scale(w ? w->value : kOtherWidth);
        const NamedValue *l = findByName(kLefts, std::size(kLefts), c.name);
        double left = scale(l->value);
        if (l->limit > 0 && left > l->limit)
            left = l->limit;
        const QString name = QString::fromLatin1(c.name);
        set(name, c.index, LP::Width, width);
        set(name, c.index, LP::Left, left);
        placed.insert(key(c.name, c.index), {left, width});
    }
    const auto at = [&](const char *name, int index) { return placed.value(key(name, index)); };
    const auto rightOf = [&](const char *name, int index) {
        const Placed p = at(name, index);
        return double(RoundTwips(p.left + p.width + 60));
    };

    for (const CaptionGroup &group : kCaptionGroups) {
        double limit = 0;
        switch (group.limit) {
        case CaptionLimit::LeftOfLeq: limit = at("lblLeq", 0).left - 480; break;
        case CaptionLimit::LeftOfCriterion: limit = at("cboCriterion", -1).left - 1000; break;
        case CaptionLimit::LeftOfLepd: limit = at("lblLepdETA", 0).left - 1120; break;
        case CaptionLimit::RightOfCriterion: limit = rightOf("cboCriterion", -1); break;
        case CaptionLimit::LeftOfDoseHour: limit = at("lblDoseHour", 0).left - 1040; break;
        case CaptionLimit::RightOfStart: limit = rightOf("lblStart", 1); break;
        case CaptionLimit::LeftOfExpTime: limit = at("lblExpTime", 0).left - 1020; break;
        case CaptionLimit::RightOfUserCal: limit = rightOf("txtUserCal", -1); break;
        }
        for (const auto &[k, frame] : group.captions) {
            double left = 0;
            switch (group.position) {
            case CaptionPosition::Scaled: left = scaleOf(frame)(group.design); break;
            case CaptionPosition::LeftOfStartTime: left = at("lblStartT", 1).left - 1200; break;
            case CaptionPosition::LeftOfUserCal: left = at("txtUserCal", -1).left - 1200; break;
            case CaptionPosition::LeftOfRange: left = at("lblRange", 1).left - 860; break;
            }
            set(QStringLiteral("lblText"), k, LP::Left, std::min(left, limit));
        }
    }

    // The ten percentile levels in two rows of five, the "Lns:" caption 480 left of the first.
    static const double kLnLefts[] = {600, 1800, 2880, 3960, 5130};
    for (int j = 0; j <= 9; ++j)
        set(QStringLiteral("lblLn"), j, LP::Width, channel(1005));
    for (int j = 0; j <= 4; ++j) {
        const double left = channel(kLnLefts[j]);
        set(QStringLiteral("lblLn"), j, LP::Left, left);
        set(QStringLiteral("lblLn"), j + 5, LP::Left, left);
    }
    set(QStringLiteral("lblLns"), 0, LP::Left, channel(kLnLefts[0]) - 480);
}

void LayOutCumulativePanelsDown(ExplorerLayout &out, qint32 T)
{
    // The page ends 60 above the buttons, which stay in sight below it.
    out.steps.push_back({QStringLiteral("scrCumulativeData"), -1, LP::Top, 0});
    out.steps.push_back({QStringLiteral("scrCumulativeData"), -1, LP::Height, double(T - 855)});
    out.steps.push_back({QStringLiteral("cmdApplyChanges"), -1, LP::Top, double(T - 795)});
    out.steps.push_back({QStringLiteral("cmdRevertChanges"), -1, LP::Top, double(T - 795)});
}
