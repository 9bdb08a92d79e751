/*
 * Reads and stores the main window's four bounds in the Settings section as locale-formatted float
 * text. A save compares against the values read at start, so only the bounds this copy changed are
 * written. PlaceOnScreens fits a rectangle onto the screen area it overlaps most.
 */
#include "WindowBounds.h"

#include "basRegistry.h"

#include <algorithm>
#include <utility>

namespace {
const QString kSection = QStringLiteral("Settings");

// The field's current value, as text, is the fallback, so a missing or unparsable entry leaves the
// default in place.
void readBound(QSettings &settings, const char *key, float &field)
{
    ReadSetting(settings, kSection, QLatin1String(key), field, LocaleFloatText(field), ReadFloatText);
}

qint64 overlap(const QRect &a, const QRect &b)
{
    // Rectangles that miss each other or only touch give an empty intersection and so count 0.
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}
} // namespace

TwipsBounds ReadMainWindowBounds(QSettings &settings)
{
    TwipsBounds b;
    readBound(settings, "MainLeft", b.left);
    readBound(settings, "MainTop", b.top);
    readBound(settings, "MainWidth", b.width);
    readBound(settings, "MainHeight", b.height);
    return b;
}

void SaveMainWindowBounds(QSettings &settings, const TwipsBounds &b, const TwipsBounds &read)
{
    // Pointers to members let one loop compare and write each bound under its own key.
    const std::pair<const char *, float TwipsBounds::*> bounds[] = {
        {"MainLeft", &TwipsBounds::left}, {"MainTop", &TwipsBounds::top},
        {"MainWidth", &TwipsBounds::width}, {"MainHeight", &TwipsBounds::height}};
    for (const auto &[key, bound] : bounds)
        if (b.*bound != read.*bound)
            SaveSetting(settings, kSection, QLatin1String(key), LocaleFloatText(b.*bound));
}

QRect PlaceOnScreens(const QRect &wanted, const QList<QRect> &available)
{
    if (available.isEmpty())
        return wanted;
    QRect screen = available.first();
    // With 0 as the starting best and the first screen as the default, a rectangle that overlaps
    // no screen goes to the first one. On a tie, the earlier screen stays, since only a strictly
    // larger overlap wins.
    qint64 best = 0;
    for (const QRect &s : available) {
        const qint64 o = overlap(wanted, s);
        if (o > best) {
            best = o;
            screen = s;
        }
    }
    // The size is clamped first, to at least 1 and at most the screen, so the position clamps
    // below always have a valid range. For example, width 2500 on a 1920-wide screen becomes 1920.
    QRect placed(wanted.topLeft(), QSize(std::clamp(wanted.width(), 1, screen.width()),
                                         std::clamp(wanted.height(), 1, screen.height())));
    // right() is left + width - 1, so the highest left that keeps the rectangle inside is right -
    // width + 1. For example, a screen spanning 0..1919 and a width of 800 allow lefts from 0 to
    // 1120.
    placed.moveLeft(std::clamp(placed.left(), screen.left(), screen.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), screen.top(), screen.bottom() - placed.height() + 1));
    return placed;
}
