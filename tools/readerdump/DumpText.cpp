#include "DumpText.h"

#include <charconv>
#include <cmath>

namespace readerdump {

QString Escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\')
            out += QStringLiteral("\\\\");
        else if (u == '\t')
            out += QStringLiteral("\\t");
        else if (u == '\n')
            out += QStringLiteral("\\n");
        else if (u == '\r')
            out += QStringLiteral("\\r");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0xa0)
            // The no-break space too: it looks like a blank and is not one.
            out += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

namespace {

template <typename T>
QString shortest(T value)
{
    if (std::isnan(value))
        return std::signbit(value) ? QStringLiteral("-nan") : QStringLiteral("nan");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

QString FloatText(float value)
{
    return shortest(value);
}

QString DoubleText(double value)
{
    const float asFloat = float(value);
    if (!std::isnan(value) && double(asFloat) == value)
        return shortest(asFloat);
    return shortest(value);
}

void Record::put(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), mOut);
    std::fputc('\n', mOut);
}

void Record::begin(const QString &label)
{
    put(QStringLiteral("@@ ") + Escaped(label));
    // On the disk before the input is read: should reading it end the process,
    // the record it began tells which input did.
    std::fflush(mOut);
}

void Record::field(const QString &name, const QString &value)
{
    put(name + QLatin1Char('\t') + Escaped(value));
}

void Record::end()
{
    put(QStringLiteral("@@."));
    std::fflush(mOut);
}

} // namespace readerdump
