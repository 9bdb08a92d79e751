#pragma once
// Texts that come from files and instruments (names of logs, data sets,
// instruments and protectors, serial numbers, notes) as windows, messages and
// printed reports show them. A file can hold a name of any length, but a tree
// row, a caption, a chart title or a message line has room for a line or a few:
// a name of megabytes takes seconds to lay out at every repaint and squeezes out
// whatever stands beside it. What is shown is cut to a bounded length and ends
// with "…"; the objects keep the whole text, so a save writes it back as it was.

#include <QString>

inline constexpr qsizetype kShownNameLength = 200;
inline constexpr qsizetype kShownNoteLength = 2000;

// The text cut to at most `length` characters, the last of them "…" when it was
// cut (never between the two halves of a surrogate pair).
QString ShownText(const QString &text, qsizetype length);
// A name, a serial number or any other one-line text.
inline QString ShownName(const QString &text) { return ShownText(text, kShownNameLength); }
// A note of some lines.
inline QString ShownNote(const QString &text) { return ShownText(text, kShownNoteLength); }
