#pragma once
// What several of the program's dialogs share: placing a dialog where its opener
// asks (in twips) or in the middle of the screen, and the exposure-time text box.

#include <QString>

class QLineEdit;
class QWidget;

// Moves the dialog's top-left corner to the screen position in twips. In each
// direction where that would put part of the dialog off the screen (or the
// position is negative), the dialog is centred in that direction instead.
void PlaceDialog(QWidget *dialog, int lngLeft, int lngTop);
// Puts the dialog in the middle of its screen.
void CentreDialog(QWidget *dialog);

// An exposure-time box: entering it selects the whole text, so typing replaces
// it; leaving it puts the text in the form "hh:mm:ss" ("8" becomes "08:00:00"),
// and a text that is no time becomes empty.
void WatchExposureTimeBox(QLineEdit *box);
// The box's time in hours, 0 when it holds no valid time. A valid text is shown
// in its normalised form; anything else is left as the user typed it.
float ExposureHoursOf(QLineEdit *box);
// Hours as the box shows them; empty for a value outside 0 to 24 hours.
QString ExposureTimeText(float hours);
