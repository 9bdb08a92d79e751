#pragma once
// A message's marks filled in one pass over its own text: a name or a reply
// that holds "^" or "*" (or "#") itself is shown as it is, never taken for a mark.

#include <QString>

namespace markedtext {

inline QString fill(const QString &text, const QString &caret, const QString &star, const QString *hash)
{
    QString filled;
    filled.reserve(text.size() + caret.size() + star.size() + (hash ? hash->size() : 0));
    for (const QChar c : text) {
        if (c == u'^')
            filled += caret;
        else if (c == u'*')
            filled += star;
        else if (c == u'#' && hash)
            filled += *hash;
        else
            filled += c;
    }
    return filled;
}

} // namespace markedtext

inline QString FillMarks(const QString &text, const QString &caret, const QString &star = QString())
{
    return markedtext::fill(text, caret, star, nullptr);
}

// The same for a message of three marks: "#" is filled too.
inline QString FillMarks(const QString &text, const QString &caret, const QString &star, const QString &hash)
{
    return markedtext::fill(text, caret, star, &hash);
}
