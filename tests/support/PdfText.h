#pragma once
// Reading a printed PDF back: the words on each page with their boxes, in
// centimetres from the page's top left corner (pdftotext -bbox of poppler-utils).
// Every test that compares printed text reads it through here, so that the
// letters a font joins into one glyph compare as the letters typed.

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

struct PdfWord {
    int page = 0;          // 1-based
    QString text;
    QRectF box;            // centimetres from the page's top left corner
};

// One printed line: the words whose boxes share a height, left to right.
struct PdfLine {
    int page = 0;
    double top = 0;
    QList<PdfWord> words;
    // The words joined by blanks.
    QString text() const;
};

struct PdfText {
    bool ok = false;       // false when the PDF could not be read
    int pages = 0;
    QList<PdfWord> words;

    // The first word with this text, or nullptr.
    const PdfWord *find(const QString &text) const;
    // All words of a page joined by blanks, in reading order.
    QString pageText(int page) const;
    // The lines of a page, top to bottom, as a reader sees them.
    QList<PdfLine> lines(int page) const;
    QStringList lineTexts(int page) const;
};

bool PdfToolsAvailable();
// The words of the PDF, ligatures written out (see PdfPlainLetters).
PdfText ReadPdfText(const QString &path);
// The text with the Latin ligatures a font may print for "ff", "fi", "fl", "ffi"
// and "ffl" (U+FB00 to U+FB04) written out as their letters: whether a word comes
// back with them depends on the fonts of the machine that printed it.
QString PdfPlainLetters(QString text);
