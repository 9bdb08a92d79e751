/*
 * Builds the clipboard formats for a copy. A text table with TAB between cells and CR LF between
 * rows is split into rows and turned into a bordered HTML table. That table is packed with any
 * image into one QMimeData and handed to the system clipboard. PutTableOnClipboard chains these
 * steps in that order.
 */
#include "ViewClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

QList<QStringList> SplitTextTable(const QString &text, int columns)
{
    // Static, so the pattern is compiled once; the CR is optional, so text with LF line ends
    // splits too.
    static const QRegularExpression kLineEnd(QStringLiteral("\r?\n"));
    QStringList lines = text.split(kLineEnd);
    // "a\tb\r\n" splits to ["a\tb", ""], and the empty piece at the end is dropped. An empty line
    // in the middle stays as a row of one empty cell.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();   // the piece after the last line end
    QList<QStringList> rows;
    for (const QString &line : lines) {
        QStringList cells = line.split(QLatin1Char('\t'));
        // "a\tb\t" gives [a, b, ""], and the empty cell is dropped; a lone "\t" gives ["", ""] and
        // becomes [""].
        if (cells.size() > 1 && line.endsWith(QLatin1Char('\t')))
            cells.removeLast();
        if (columns <= 0) {
            rows.append(cells);
            continue;
        }
        // With columns 3, five cells give the rows [c1, c2, c3] and [c4, c5, ""].
        for (qsizetype start = 0; start < cells.size(); start += columns) {
            QStringList row = cells.mid(start, columns);
            while (row.size() < columns)
                row.append(QString());
            rows.append(row);
        }
    }
    return rows;
}

QString HtmlTable(const QList<QStringList> &rows)
{
    QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"></head><body>"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"border-collapse:collapse\">");
    for (const QStringList &row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : row)
            html += QStringLiteral("<td style=\"border:1px solid #000000\">") + cell.trimmed().toHtmlEscaped() +
                    QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}

QMimeData *MakeClipboardData(const QString &text, const QString &html, const QImage &image)
{
    auto *data = new QMimeData;
    if (!text.isEmpty())
        data->setText(text);
    if (!html.isEmpty())
        data->setHtml(html);
    if (!image.isNull()) {
        data->setImageData(image);
        // PNG bytes are added under image/png, besides the image data set above, for receivers
        // that read that type directly.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        data->setData(QStringLiteral("image/png"), png);
    }
    return data;
}

void PutOnClipboard(const QString &text, const QString &html, const QImage &image)
{
    // Without a clipboard the QMimeData is never built and nothing is copied.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(MakeClipboardData(text, html, image));
}

void PutTableOnClipboard(const QString &text, int columns)
{
    PutOnClipboard(text, HtmlTable(SplitTextTable(text, columns)));
}
