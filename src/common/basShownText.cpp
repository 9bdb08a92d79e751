/*
 * Cuts a text to a bounded length and marks the cut with an ellipsis.
 */
#include "basShownText.h"

QString ShownText(const QString &text, qsizetype length)
{
    if (length < 1)
        return QString();
    if (text.size() <= length)
        return text;
    qsizetype keep = length - 1;
    // With length 5 and a high surrogate fifth, three characters and "…" remain.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}
