#include "basNumbers.h"

#include "AppError.h"
#include "basShared.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

QChar decimalSeparator()
{
    return gStrDecimalSep.isEmpty() ? QChar('.') : gStrDecimalSep.at(0);
}

enum class Parsed { Number, NoNumber, TooLarge };

// For a number in C notation whose value a double cannot take: whether it is too
// large (rather than too close to 0). The order of magnitude of its first
// significant digit and its exponent decide.
bool tooLarge(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    long long order = 0;   // the power of ten of the first significant digit
    bool significant = false;
    long long integerDigits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (significant)
            ++integerDigits;
        else if (s[i] != '0')
            significant = true;
    }
    if (significant)
        order = integerDigits;
    if (i < s.size() && s[i] == '.') {
        long long position = 0;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            --position;
            if (!significant && s[i] != '0') {
                significant = true;
                order = position;
            }
        }
    }
    if (!significant)
        return false;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool negative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            exponent = std::min<long long>(exponent * 10 + (s[i] - '0'), 1000000000LL);
        if (negative)
            exponent = -exponent;
    }
    return order + exponent > 0;
}

// Parses an ASCII number in C notation; the whole text must be used. A null
// value only checks.
Parsed parseAsciiNumber(std::string_view s, double *value)
{
    if (s.empty())
        return Parsed::NoNumber;
    const char *first = s.data();
    const char *last = first + s.size();
    // One sign: the parser below takes a "-" of its own, which after a "+"
    // would be a second.
    if (*first == '+' && ++first != last && *first == '-')
        return Parsed::NoNumber;
    double v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range && ptr == last)
        return tooLarge(s) ? Parsed::TooLarge : Parsed::NoNumber;
    if (ec != std::errc() || ptr != last)
        return Parsed::NoNumber;
    if (value)
        *value = v;
    return Parsed::Number;
}

Parsed parseText(std::string_view text, double *value, QChar sep)
{
    // Whitespace around the number is allowed, blanks inside it are not.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    const char localeSep = sep.unicode() < 128 ? char(sep.unicode()) : '.';
    char buf[64];
    if (text.empty())
        return Parsed::NoNumber;
    if (text.size() >= sizeof buf) {
        // Too long for any number a file writes; but a long run of digits is a
        // number too large for anything.
        std::string copy(text);
        for (char &c : copy)
            if (c == localeSep)
                c = '.';
        const bool numeric = copy.find_first_not_of("0123456789+-.eE") == std::string::npos;
        if (numeric && parseAsciiNumber(copy, nullptr) == Parsed::TooLarge)
            return Parsed::TooLarge;
        return Parsed::NoNumber;
    }
    bool digit = false;
    std::size_t n = 0;
    for (char c : text) {
        if (c == localeSep || c == '.')
            c = '.';
        else if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E'))
            return Parsed::NoNumber;   // only plain decimal notation: no "inf", "nan", hexadecimal or blanks
        digit = digit || (c >= '0' && c <= '9');
        buf[n++] = c;
    }
    if (!digit)
        return Parsed::NoNumber;
    return parseAsciiNumber(std::string_view(buf, n), value);
}

unsigned codeOf(char c) { return static_cast<unsigned char>(c); }
unsigned codeOf(QChar c) { return c.unicode(); }

// Infinity or NaN as the runtime of Windows programs wrote them, after the
// sign: a digit, a point, "#" and a word, with digits after it for decimals
// asked for ("1.#INF", "1.#IND", "1.#QNAN", "1.#SNAN", "1.#INF00"), blanks
// after it; none for any other text.
template <typename Char>
std::optional<NumberFault> windowsNonFinite(const Char *p, const Char *end)
{
    const auto at = [&p, end](char c) { return p < end && codeOf(*p) == unsigned(c); };
    if (!(p < end && codeOf(*p) >= '0' && codeOf(*p) <= '9'))
        return std::nullopt;
    ++p;
    if (!at('.'))
        return std::nullopt;
    ++p;
    if (!at('#'))
        return std::nullopt;
    ++p;
    std::string word;
    for (; p < end && ((codeOf(*p) >= 'A' && codeOf(*p) <= 'Z') || (codeOf(*p) >= 'a' && codeOf(*p) <= 'z')); ++p)
        word.push_back(char(codeOf(*p) & ~0x20u));
    while (p < end && codeOf(*p) >= '0' && codeOf(*p) <= '9')
        ++p;
    while (p < end && (codeOf(*p) == ' ' || codeOf(*p) == '\t' || codeOf(*p) == '\r' || codeOf(*p) == '\n'))
        ++p;
    if (p != end)
        return std::nullopt;
    if (word == "INF")
        return NumberFault::Infinite;
    if (word == "IND" || word == "QNAN" || word == "SNAN" || word == "NAN")
        return NumberFault::NotANumber;
    return std::nullopt;
}

// Infinity or NaN as C libraries and spreadsheets write them, in any letter case,
// with or without a sign and with blanks around: "inf", "-Infinity", "NaN",
// "∞"; none for any other text.
template <typename Char>
std::optional<NumberFault> spellsNonFinite(const Char *p, const Char *end)
{
    auto lower = [](Char ch) {
        const unsigned c = codeOf(ch);
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c < 128 ? char(c) : '\x7f';
    };
    auto isSpace = [](Char ch) {
        const unsigned c = codeOf(ch);
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (p < end && isSpace(*p))
        ++p;
    if (p < end && (codeOf(*p) == '+' || codeOf(*p) == '-'))
        ++p;
    if (const auto fault = windowsNonFinite(p, end))
        return fault;
    // "∞": one character of text, or its three bytes of UTF-8.
    std::size_t sign = 0;
    if (p < end && codeOf(*p) == 0x221E)
        sign = 1;
    else if (end - p >= 3 && codeOf(p[0]) == 0xE2 && codeOf(p[1]) == 0x88 && codeOf(p[2]) == 0x9E)
        sign = 3;
    if (sign > 0) {
        const Char *q = p + sign;
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return NumberFault::Infinite;
    }
    for (const char *word : {"infinity", "inf", "nan"}) {
        const NumberFault fault = word[0] == 'n' ? NumberFault::NotANumber : NumberFault::Infinite;
        const Char *q = p;
        const char *w = word;
        while (*w && q < end && lower(*q) == *w) {
            ++q;
            ++w;
        }
        if (*w)
            continue;
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return fault;
    }
    return std::nullopt;
}

std::string asciiWithPoint(const QString &text, QChar sep, bool *ascii)
{
    std::string out;
    out.reserve(std::size_t(text.size()));
    *ascii = true;
    for (QChar c : text) {
        if (c == sep) {
            out.push_back('.');
        } else if (c.unicode() < 128) {
            out.push_back(char(c.unicode()));
        } else {
            *ascii = false;
            break;
        }
    }
    return out;
}

} // namespace

bool ParseNumber(std::string_view text, double *value)
{
    return ParseNumber(text, value, decimalSeparator());
}

bool ParseNumber(std::string_view text, double *value, QChar sep)
{
    return parseText(text, value, sep) == Parsed::Number;
}

bool ParseFileNumber(std::string_view text, double *value, QChar sep)
{
    switch (parseText(text, value, sep)) {
    case Parsed::Number: return true;
    case Parsed::TooLarge: throw NumberFaultError(NumberFault::TooLarge);
    case Parsed::NoNumber: break;
    }
    if (const auto fault = spellsNonFinite(text.data(), text.data() + text.size()))
        throw NumberFaultError(*fault);
    return false;
}

bool ParseFileNumber(std::string_view text, double *value)
{
    return ParseFileNumber(text, value, decimalSeparator());
}

bool ParseFileNumber(const QString &text, double *value, QChar sep)
{
    bool ascii = true;
    const std::string s = asciiWithPoint(text, sep, &ascii);
    if (ascii)
        return ParseFileNumber(std::string_view(s), value, sep);
    if (const auto fault = spellsNonFinite(text.constData(), text.constData() + text.size()))
        throw NumberFaultError(*fault);
    return false;
}

bool ParseFileNumber(const QString &text, double *value)
{
    return ParseFileNumber(text, value, decimalSeparator());
}

bool ParseNumber(const QString &text, double *value)
{
    return ParseNumber(text, value, decimalSeparator());
}

bool ParseNumber(const QString &text, double *value, QChar sep)
{
    bool ascii = true;
    const std::string s = asciiWithPoint(text, sep, &ascii);
    return ascii && ParseNumber(std::string_view(s), value, sep);
}

bool IsNumeric(const QString &text)
{
    return ParseNumber(text, nullptr);
}

double ValLeading(const QString &text)
{
    std::string s;
    for (QChar c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c.unicode() >= 128)
            break;
        s.push_back(char(c.unicode()));
    }
    // Longest prefix of the form [sign] digits [. digits] [e [sign] digits].
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; ++digits; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; ++digits; }
    }
    if (digits == 0)
        return 0;
    std::size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
                ++j;
            end = j;
        }
    }
    double v = 0;
    std::string number = s.substr(0, end);
    if (number.back() == '.')
        number.pop_back();
    // Digits alone spell no infinity: a number a double cannot take is too large,
    // or too close to 0, which is 0.
    switch (parseAsciiNumber(number, &v)) {
    case Parsed::Number: return v;
    case Parsed::TooLarge: throw NumberFaultError(NumberFault::TooLarge);
    case Parsed::NoNumber: return 0;
    }
    return 0;
}

float SingleOf(double value)
{
    if (!(std::fabs(value) <= double(std::numeric_limits<float>::max())))
        throw NumberFaultError(value);
    return float(value);
}

namespace {

NumberFault FaultOfNumber(double value)
{
    if (std::isnan(value))
        return NumberFault::NotANumber;
    return std::isinf(value) ? NumberFault::Infinite : NumberFault::TooLarge;
}

QString NumberFaultText(NumberFault fault)
{
    switch (fault) {
    case NumberFault::NotANumber: return QStringLiteral("Not a number");
    case NumberFault::Infinite: return QStringLiteral("Infinite number");
    case NumberFault::TooLarge: break;
    }
    return QStringLiteral("Number too large");
}

} // namespace

AppError NumberFaultError(NumberFault fault)
{
    return AppError(ErrOverflow, NumberFaultText(fault));
}

AppError NumberFaultError(double value)
{
    return NumberFaultError(FaultOfNumber(value));
}

qint16 RoundToInt16(double value)
{
    const double r = std::nearbyint(value);   // the default rounding mode: halves to even
    if (!(r >= -32768.0 && r <= 32767.0))
        throw NumberFaultError(value);
    return qint16(r);
}

qint32 RoundToInt32(double value)
{
    const double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw NumberFaultError(value);
    return qint32(r);
}

double RoundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    char buf[64];
    // 15 significant digits: d.dddddddddddddde±XX
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    *res.ptr = '\0';
    const char *e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    std::string digits;
    for (const char *p = buf; p < e; ++p)
        if (*p != '.')
            digits.push_back(*p);
    // Digits to keep: those before the decimal point plus the decimals.
    const int keep = exponent + 1 + decimals;
    if (keep >= int(digits.size()))
        return value;
    if (keep < 0)
        return 0.0;
    const bool up = digits[std::size_t(keep)] >= '5';
    std::string kept = digits.substr(0, std::size_t(keep));
    if (kept.empty())
        kept.push_back('0');
    if (up) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[std::size_t(i)] == '9')
            kept[std::size_t(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[std::size_t(i)];
    }
    // The kept digits are units of 10^-decimals.
    std::string text = kept + "e" + std::to_string(-decimals);
    double r = 0;
    std::from_chars(text.data(), text.data() + text.size(), r);
    return value < 0 ? -r : r;
}

namespace {

// The general form in fixed notation by integer arithmetic, for up to 9 digits and
// magnitudes that the general form writes without an exponent. Answers 0 where
// it cannot be sure of the same characters as the exact conversion: a value that
// rounds up to the next power of ten, or one too near a rounding tie for the
// scaling's rounding error (at most 1e-9 of a unit here) to be ruled out.
std::size_t fixedGeneralChars(double value, int digits, char *out)
{
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
    if (digits < 1 || digits > 9)
        return 0;
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4) || !(magnitude < kPow10[digits]))
        return 0;
    int exponent = -4;   // decimal exponent of the leading digit
    while (exponent + 1 < digits && magnitude >= (exponent + 1 >= 0 ? kPow10[exponent + 1] : 1.0 / kPow10[-(exponent + 1)]))
        ++exponent;
    const int scale = digits - 1 - exponent;   // 0 to digits + 3
    const double scaled = magnitude * kPow10[scale];
    const double fraction = scaled - std::floor(scaled);
    if (std::fabs(fraction - 0.5) < 1e-6)
        return 0;
    const auto whole = static_cast<std::uint64_t>(std::nearbyint(scaled));
    if (whole >= static_cast<std::uint64_t>(kPow10[digits]))
        return 0;
    char digitsText[16];
    int n = 0;
    for (std::uint64_t v = whole; n < digits; v /= 10)
        digitsText[digits - 1 - n++] = char('0' + v % 10);
    // Trailing zeros of the fraction are dropped; the leading digit stands at `exponent`.
    int last = digits - 1;
    const int pointAfter = exponent;   // digit index after which the point stands
    while (last > pointAfter && last > 0 && digitsText[last] == '0')
        --last;
    std::size_t length = 0;
    if (value < 0)
        out[length++] = '-';
    if (exponent < 0) {
        out[length++] = '0';
        out[length++] = '.';
        for (int z = -1; z > exponent; --z)
            out[length++] = '0';
        for (int i = 0; i <= last; ++i)
            out[length++] = digitsText[i];
    } else {
        for (int i = 0; i <= exponent; ++i)
            out[length++] = digitsText[i];
        if (last > exponent) {
            out[length++] = '.';
            for (int i = exponent + 1; i <= last; ++i)
                out[length++] = digitsText[i];
        }
    }
    return length;
}

} // namespace

std::size_t GeneralNumberChars(double value, int digits, char *out)
{
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    if (const std::size_t length = fixedGeneralChars(value, digits, out))
        return length;
    // The general form with this many significant digits: fixed notation unless
    // the exponent is below -4 or reaches the digits, trailing zeros dropped.
    auto res = std::to_chars(out, out + 32, value, std::chars_format::general, digits);
    for (char *p = out; p < res.ptr; ++p)
        if (*p == 'e')
            *p = 'E';
    return std::size_t(res.ptr - out);
}

QString NumberText(double value, int digits)
{
    if (!std::isfinite(value))
        throw AppError(ErrOverflow);
    char buf[64];
    const std::size_t length = GeneralNumberChars(value, digits, buf);
    return QString::fromLatin1(buf, qsizetype(length));
}

float AsFileHolds(float value)
{
    if (value == 0 || !std::isfinite(value))
        return value;
    char buf[64];
    const std::size_t length = GeneralNumberChars(double(value), 7, buf);
    double read = 0;
    const std::from_chars_result r = std::from_chars(buf, buf + length, read);
    if (r.ec != std::errc() || std::fabs(read) > double(std::numeric_limits<float>::max()))
        return value;
    return float(read);
}

QString LocaleNumberText(double value, int digits)
{
    QString text = NumberText(value, digits);
    const QChar sep = decimalSeparator();
    if (sep != '.')
        text.replace(QChar('.'), sep);
    return text;
}

QString FormatPattern(double value, const QString &pattern)
{
    // The number section is the first run of "0", "#" and "."; before and after it
    // stand literal texts.
    qsizetype start = -1, end = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        const bool placeholder = c == '0' || c == '#' || c == '.';
        if (placeholder && start < 0)
            start = i;
        if (start >= 0) {
            if (!placeholder)
                break;
            end = i + 1;
        }
    }
    if (start < 0)
        return pattern;
    const QString prefix = pattern.left(start);
    const QString suffix = pattern.mid(end);
    const QString section = pattern.mid(start, end - start);
    const qsizetype point = section.indexOf('.');
    const QString intPart = point < 0 ? section : section.left(point);
    const QString decPart = point < 0 ? QString() : section.mid(point + 1).remove('.');

    const qsizetype firstZero = intPart.indexOf('0');
    const int minInt = firstZero < 0 ? 0 : int(intPart.size() - firstZero);
    const int maxDec = int(decPart.size());
    const int minDec = int(decPart.lastIndexOf('0') + 1);

    double x = value;
    const int percents = int(prefix.count('%') + suffix.count('%'));
    for (int i = 0; i < percents; ++i)
        x *= 100.0;
    x = RoundHalfAway(x, maxDec);

    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed, maxDec);
    std::string fixed(buf, res.ptr);
    const std::size_t dot = fixed.find('.');
    std::string intDigits = dot == std::string::npos ? fixed : fixed.substr(0, dot);
    std::string decDigits = dot == std::string::npos ? std::string() : fixed.substr(dot + 1);
    const bool allZero = fixed.find_first_not_of("0.") == std::string::npos;

    while (int(decDigits.size()) > minDec && decDigits.back() == '0')
        decDigits.pop_back();
    if (intDigits == "0")
        intDigits.clear();
    if (int(intDigits.size()) < minInt)
        intDigits.insert(0, std::size_t(minInt) - intDigits.size(), '0');

    QString number = QString::fromLatin1(intDigits.c_str());
    if (point >= 0)
        number += decimalSeparator() + QString::fromLatin1(decDigits.c_str());
    const QString sign = (x < 0 && !allZero) ? QStringLiteral("-") : QString();
    return sign + prefix + number + suffix;
}
