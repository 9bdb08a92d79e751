#pragma once
// The windows' font. Every window's twips layout was drawn for an 8-point
// sans-serif face; the metric-compatible Liberation Sans measures as that face
// did, so captions, list lines and panels fit whatever font the desktop uses.
// Reports, charts and the graph note keep the fonts their options name.

#include <QFont>

// Liberation Sans at 8 points (another sans-serif face when it is not installed).
QFont LayoutFont();

// Makes LayoutFont the application's font, and keeps it: a font the desktop's
// theme sets later is replaced by it again. Start-up calls it before any window
// is made, so that every window gets it.
void ApplyLayoutFont();
