#include "basShared.h"

#include "InputField.h"
#include "basNumbers.h"

#include <QDate>
#include <QLocale>
#include <cmath>

QString gStrDecimalSep;
QString gStrDateSep;

namespace {

// The first character of the short date format that is not part of a day, month
// or year field; "/" when there is none.
QString dateSeparatorOf(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    for (QChar c : format)
        if (!c.isLetter() && c != '\'' && !c.isSpace())
            return QString(c);
    return QStringLiteral("/");
}

} // namespace

void GetLocaleSeparators()
{
    const QLocale locale;
    gStrDecimalSep = locale.decimalPoint();
    gStrDateSep = dateSeparatorOf(locale);
}

LocaleSeparators CurrentSeparators()
{
    LocaleSeparators s;
    if (!gStrDecimalSep.isEmpty())
        s.decimal = gStrDecimalSep.at(0);
    s.date = gStrDateSep.isEmpty() ? dateSeparatorOf(QLocale()) : gStrDateSep;
    return s;
}

QString GetTagValue(const QString &tagName, QString &buffer, bool longEndOnly)
{
    QString value;
    const QString start = QLatin1Char('<') + tagName + QLatin1Char('>');
    const qsizetype p = buffer.indexOf(start);
    if (p >= 0) {
        const qsizetype s = p + start.size();
        // The element ends at its own full end tag or at a short one, whichever
        // comes first (files mix both forms); a container, whose value holds
        // short end tags of its own, ends only at its full end tag.
        QString end = QStringLiteral("</") + tagName + QLatin1Char('>');
        qsizetype q = -1;
        const qsizetype shortEnd = longEndOnly ? -1 : buffer.indexOf(QStringLiteral("</>"), s);
        if (shortEnd >= 0) {
            // A full end tag counts only when it starts before the short one.
            q = QStringView(buffer).left(shortEnd + end.size() - 1).indexOf(end, s);
            if (q < 0) {
                end = QStringLiteral("</>");
                q = shortEnd;
            }
        } else {
            q = buffer.indexOf(end, s);
        }
        if (q >= 0) {
            value = buffer.mid(s, q - s);
            buffer.remove(p, q + end.size() - p);
        }
    }
    return value;
}

QStringList TakeTagValues(const QString &tagName, QString &buffer)
{
    const QString start = QLatin1Char('<') + tagName + QLatin1Char('>');
    const QString end = QStringLiteral("</") + tagName + QLatin1Char('>');
    QStringList values;
    QString kept;
    qsizetype from = 0;
    while (true) {
        const qsizetype p = buffer.indexOf(start, from);
        if (p < 0)
            break;
        const qsizetype s = p + start.size();
        const qsizetype q = buffer.indexOf(end, s);
        if (q < 0)
            break;
        kept += QStringView(buffer).mid(from, p - from);
        values.append(buffer.mid(s, q - s));
        from = q + end.size();
    }
    if (!values.isEmpty()) {
        kept += QStringView(buffer).mid(from);
        buffer = kept;
    }
    return values;
}

double GetTagNumber(const QString &tagName, QString &buffer)
{
    // The element's whole text is its number, read once for its check and its
    // value: blanks and line ends around it (an earlier writer put the number on
    // a line of its own), and a decimal comma, which a Windows program writing
    // in a comma locale put in place of the point. Held to the 15 digits its text
    // carries (as GetTagValue's numeric text reads back in any locale), without
    // reading the locale: the background worker reads its blocks with this.
    const double number = NumberField(GetTagValue(tagName, buffer), DecimalComma::Read);
    double value = 0;
    if (!ParseNumber(NumberText(number, 15), &value, QLatin1Char('.')))
        value = 0;
    return value;
}

double LogBase(double x, double base)
{
    if (x == 0 || !(x > 0) || !(base > 0))
        return 0;
    const double lb = std::log(base);
    if (lb == 0 || !std::isfinite(lb))
        return 0;
    const double r = std::log(x) / lb;
    return std::isfinite(r) ? r : 0;
}

double Log10(double x)
{
    return LogBase(x, 10);
}
