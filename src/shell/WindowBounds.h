#pragma once
// Where the main window goes: its stored bounds (in twips, as the settings keep
// them) and a placement that is always on a screen the user can see.

#include <QList>
#include <QRect>
#include <QSettings>

struct TwipsBounds {
    float left = 1000;
    float top = 1000;
    float width = 6500;
    float height = 6500;
};

// The stored bounds of the main window. A value that is missing or is not a
// number keeps its default.
TwipsBounds ReadMainWindowBounds(QSettings &settings);
// Stores the bounds that differ from `read`, those this copy of the program read
// at its start: another copy's stored bounds stay where this one kept its own.
void SaveMainWindowBounds(QSettings &settings, const TwipsBounds &bounds, const TwipsBounds &read);

// The rectangle moved (and, when larger, shrunk) so that it lies wholly on one of
// the available screen areas: the one it overlaps most, or the first when it
// overlaps none. Unchanged when there is no screen at all.
QRect PlaceOnScreens(const QRect &wanted, const QList<QRect> &available);
