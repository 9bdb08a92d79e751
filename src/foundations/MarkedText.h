#pragma once
// A message's marks filled in one pass over its own text: a name or a reply
// that holds "^" or "*" itself is shown as it is, never taken for a mark.

#include <QString>

inline QString FillMarks(const QString &text, const QString &caret, const QString &star = QString())
{
    QString filled;
    filled.reserve(text.size() + caret.size() + star.size());
    for (const QChar c : text) {
        if (c == u'^')
            filled += caret;
        else if (c == u'*')
            filled += star;
        else
            filled += c;
    }
    return filled;
}
