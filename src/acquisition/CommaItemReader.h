#pragma once
// Reads the comma-separated text of the older sound files, field after field:
// either as an item or as the rest of a line.
//
// Items are separated by commas and line ends (CR LF, CR or LF). Blanks and line
// ends before an item are skipped, so a line that ends with a comma or an empty
// line adds no item. An item that starts with a double quote runs to the next
// double quote (commas inside belong to it); anything after the closing quote up
// to the separator is dropped. An unquoted item loses its trailing blanks.

#include <QString>
#include <QtGlobal>

class CommaItemReader {
public:
    explicit CommaItemReader(const QString &text) : mText(text) {}

    // The next item; false at the end of the text.
    bool next(QString &item);
    // The item read last as the text holds it: an unquoted one with the blanks
    // at its end, which next() drops (where a field stands by its characters, a
    // label's blank is one of them).
    QString asWritten() const { return mText.mid(mWrittenFrom, mWrittenLength); }
    // The next item; error 62 at the end of the text.
    QString item();
    // The rest of the current line; after an item that ended its line, the whole
    // next line. Error 62 at the end of the text.
    QString line();
    // Whether nothing but blanks and line ends is left to read.
    bool restIsBlank() const;
    // The 1-based line on which the item or line read last begins (a CR LF pair
    // is one line end).
    qint32 lineOfLast();
    // The 1-based line of the last empty line (nothing but blanks) passed over on
    // the way to an item since the start or since forgetEmptyLines; 0 when none.
    // An empty line where a line of items belongs moves every later item: a
    // reader that refuses the first item it checks after it names this line as
    // the one at fault. An item that fits its place shows that the empty lines
    // before it moved nothing: the reader forgets them then, and a later fault is
    // its own line's.
    qint32 lastEmptyLine();
    void forgetEmptyLines() { mEmptyLineAt = -1; }

private:
    qint32 lineAt(qsizetype pos);
    bool isBlank(qsizetype pos) const;
    bool isLineEnd(qsizetype pos) const;
    void skipSeparator();

    const QString mText;
    qsizetype mPos = 0;
    qsizetype mLastStart = 0;
    qsizetype mWrittenFrom = 0;
    qsizetype mWrittenLength = 0;
    qsizetype mEmptyLineAt = -1;
    // Line ends counted before mCountedTo.
    qsizetype mCountedTo = 0;
    qsizetype mCountedLines = 0;
};
