/*
 * Runs the pdftotext tool with -bbox on a PDF and parses its XML output into words, each with a
 * page number and a box in centimetres. It then answers lookups over those words: the first word
 * with a given text, the text of a page, and a page's words grouped into lines by the height of
 * their middles. Ligatures are written out as each word is read, so every lookup sees plain
 * letters.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// pdftotext gives boxes in points, 72 to the inch, so 72 points times 2.54/72 comes to 2.54 cm.
constexpr double kCmPerPoint = 2.54 / 72.0;
// Words whose middles are this close in height stand on one line.
constexpr double kSameLineCm = 0.12;

} // namespace

// Searches in the order the tool wrote the words and compares whole words exactly. The pointer
// points into words and stays valid only while that list is unchanged.
const PdfWord *PdfText::find(const QString &text) const
{
    for (const PdfWord &word : words) {
        if (word.text == text)
            return &word;
    }
    return nullptr;
}

// Words keep the order the tool wrote them. A page with no words, or a number outside 1..pages,
// gives an empty string.
QString PdfText::pageText(int page) const
{
    QStringList parts;
    for (const PdfWord &word : words) {
        if (word.page == page)
            parts.append(word.text);
    }
    return parts.join(QLatin1Char(' '));
}

QString PdfLine::text() const
{
    QStringList parts;
    for (const PdfWord &w : words)
        parts << w.text;
    return parts.join(QLatin1Char(' '));
}

QList<PdfLine> PdfText::lines(int page) const
{
    QList<PdfWord> onPage;
    for (const PdfWord &w : words)
        if (w.page == page)
            onPage << w;
    // Words whose middles differ by more than kSameLineCm sort top to bottom; closer ones sort by
    // their left edge.
    std::sort(onPage.begin(), onPage.end(), [](const PdfWord &a, const PdfWord &b) {
        return std::abs(a.box.center().y() - b.box.center().y()) > kSameLineCm ? a.box.center().y() < b.box.center().y()
                                                                                : a.box.left() < b.box.left();
    });
    QList<PdfLine> result;
    for (const PdfWord &w : onPage) {
        // A new line starts when a word's middle is more than kSameLineCm from the first word of
        // the current line, not the last one: middles at 3.00 and 3.20 cm give two lines. The
        // line's top is the top of its first word.
        if (result.isEmpty() || std::abs(result.last().words.first().box.center().y() - w.box.center().y()) > kSameLineCm)
            result.append(PdfLine{page, w.box.top(), {}});
        result.last().words << w;
    }
    return result;
}

QStringList PdfText::lineTexts(int page) const
{
    QStringList out;
    for (const PdfLine &l : lines(page))
        out << l.text();
    return out;
}

QString PdfPlainLetters(QString text)
{
    static const struct {
        char16_t ligature;
        const char *letters;
    } kLigatures[] = {
        {u'\uFB00', "ff"}, {u'\uFB01', "fi"}, {u'\uFB02', "fl"}, {u'\uFB03', "ffi"}, {u'\uFB04', "ffl"},
    };
    for (const auto &l : kLigatures)
        text.replace(QChar(l.ligature), QLatin1String(l.letters));
    return text;
}

bool PdfToolsAvailable()
{
    // Looks the tool up on the search path only; without it, ReadPdfText always returns ok false.
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

PdfText ReadPdfText(const QString &path)
{
    PdfText result;
    QProcess tool;
    // The "-" sends the output to standard output, which is read below.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // Any failure, including a missing tool or a run longer than 30 s, returns ok false with no
    // pages and no words.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return result;
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    // One pattern matches both page starts and words, so the matches come in document order and
    // each word can take the count of pages opened so far.
    static const QRegularExpression kItem(
        QStringLiteral("<page [^>]*>|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    auto it = kItem.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            ++result.pages;
            continue;
        }
        PdfWord word;
        // The count already includes this word's <page> tag, so words on the first page get 1.
        word.page = result.pages;
        // The tool writes XML: its entities stand for the characters printed.
        word.text = PdfPlainLetters(match.captured(5)
                                        .replace(QLatin1String("&apos;"), QLatin1String("'"))
                                        .replace(QLatin1String("&quot;"), QLatin1String("\""))
                                        .replace(QLatin1String("&lt;"), QLatin1String("<"))
                                        .replace(QLatin1String("&gt;"), QLatin1String(">"))
                                        .replace(QLatin1String("&amp;"), QLatin1String("&")));
        word.box = QRectF(QPointF(match.captured(1).toDouble() * kCmPerPoint, match.captured(2).toDouble() * kCmPerPoint),
                          QPointF(match.captured(3).toDouble() * kCmPerPoint, match.captured(4).toDouble() * kCmPerPoint));
        result.words.append(word);
    }
    // ok is true even when the PDF holds no words at all.
    result.ok = true;
    return result;
}
