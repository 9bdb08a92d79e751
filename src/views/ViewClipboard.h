#pragma once
// Copying views: whatever one copy offers goes onto the clipboard as one set of
// formats, so a paste picks the richest the receiving program understands:
//   text/plain  the text table as built (cells by TAB, rows by CR LF),
//   text/html   the same table with a border round every cell, for word processors
//               and spreadsheets,
//   image/png   a picture of a chart or a window.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

// Rows and cells of a text table. A line ends with CR LF (or LF); a TAB that ends a
// line closes its last cell rather than opening an empty one. With columns above 0
// a line of more cells is wrapped into rows of that many (a table written as one
// long line) and shorter rows are filled with empty cells.
QList<QStringList> SplitTextTable(const QString &text, int columns = 0);
// An HTML table of the rows, every cell bordered.
QString HtmlTable(const QList<QStringList> &rows);
// The clipboard data for a copy; empty arguments offer no such format.
QMimeData *MakeClipboardData(const QString &text, const QString &html, const QImage &image);
// Replaces the clipboard's content in one step.
void PutOnClipboard(const QString &text, const QString &html = QString(), const QImage &image = QImage());
// A text table as plain text and as an HTML table of the given number of columns.
void PutTableOnClipboard(const QString &text, int columns);
