#include "basTypedDate.h"

#include "basShared.h"

#include <QStringList>

std::optional<clsDate> ReadTypedDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    QStringList parts = trimmed.split(QLatin1Char('/'));
    if (parts.size() != 3 && !gStrDateSep.isEmpty())
        parts = trimmed.split(gStrDateSep);
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString part = parts[i].trimmed();
        // At most four digits: no part of a date is longer, and nothing overflows.
        if (part.isEmpty() || part.size() > 4)
            return std::nullopt;
        for (QChar ch : part)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return std::nullopt;
        numbers[i] = part.toInt();
    }
    clsDate date;
    date.Day = qint16(numbers[0]);
    date.Month = qint16(numbers[1]);
    date.Year = qint16(numbers[2]);
    // The stored form has a four-digit year; "01/01/1900" stands for no date.
    clsDate stored;
    stored.setDate(date.FileText());
    if (!date.IsDate() || stored.FileText().isEmpty())
        return std::nullopt;
    return stored;
}
