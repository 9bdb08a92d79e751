/*
 * Tests locale separator detection, reading tagged fields out of a text buffer, and the logarithm
 * helpers. GetTagValue returns the content of the first element of a name and cuts that element
 * out of the buffer, leaving the text around it. TakeTagValues must match repeated GetTagValue
 * calls in container mode. LocaleScope changes the Qt default locale, so it restores the C locale
 * and the saved separators when it ends.
 */
#include "basShared.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Sets the Qt default locale and rereads the separators from it. The saved values are taken by the
// member initializers before that happens.
struct LocaleScope {
    QString dec = gStrDecimalSep, date = gStrDateSep;
    explicit LocaleScope(const QLocale &locale)
    {
        QLocale::setDefault(locale);
        GetLocaleSeparators();
    }
    ~LocaleScope()
    {
        QLocale::setDefault(QLocale::c());
        gStrDecimalSep = dec;
        gStrDateSep = date;
    }
};

} // namespace

TEST(LocaleSeparators, FromTheLocale)
{
    // Each locale has its own pair: United Kingdom "." and "/", Germany "," and ".", Netherlands
    // "," and "-".
    struct Case { QLocale locale; const char *dec, *date; } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), ".", "/"},
        {QLocale(QLocale::German, QLocale::Germany), ",", "."},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), ",", "-"},
    };
    for (const Case &c : cases) {
        LocaleScope scope(c.locale);
        EXPECT_EQ(gStrDecimalSep, QLatin1String(c.dec)) << c.locale.name().toStdString();
        EXPECT_EQ(gStrDateSep, QLatin1String(c.date)) << c.locale.name().toStdString();
    }
}

// The short end "</>" closes a field. Each read element is removed, so after both reads the buffer
// is empty.
TEST(TagValue, ReadsAndCutsElements)
{
    QString buffer = QStringLiteral("<NAME>Log 1</><MODE>2</>");
    EXPECT_EQ(GetTagValue(QStringLiteral("NAME"), buffer), QStringLiteral("Log 1"));
    EXPECT_EQ(buffer, QStringLiteral("<MODE>2</>"));
    EXPECT_EQ(GetTagValue(QStringLiteral("MODE"), buffer), QStringLiteral("2"));
    EXPECT_EQ(buffer, QString());
}

// With the container switch set, the value runs to "</LOG>", so the inner "</>" does not end it.
// Without the switch, the value stops at that inner "</>", and "</LOG>rest" is left behind.
TEST(TagValue, ContainersNeedTheLongEnd)
{
    const QString text = QStringLiteral("<LOG><NAME>x</></LOG>rest");
    QString withSwitch = text;
    EXPECT_EQ(GetTagValue(QStringLiteral("LOG"), withSwitch, true), QStringLiteral("<NAME>x</>"));
    EXPECT_EQ(withSwitch, QStringLiteral("rest"));
    QString without = text;
    EXPECT_EQ(GetTagValue(QStringLiteral("LOG"), without), QStringLiteral("<NAME>x"));
    EXPECT_EQ(without, QStringLiteral("</LOG>rest"));
}

// Repeated names are taken in the order they appear, and the text between elements stays where it
// was ("abcd"). An element closed by its full end tag reads the same as one closed by "</>".
TEST(TagValue, FieldsInAnyOrderAndRepeated)
{
    QString buffer = QStringLiteral("a<X>1</X>b<Y>2</>c<Y>3</>d");
    EXPECT_EQ(GetTagValue(QStringLiteral("Y"), buffer), QStringLiteral("2"));
    EXPECT_EQ(GetTagValue(QStringLiteral("Y"), buffer), QStringLiteral("3"));
    EXPECT_EQ(GetTagValue(QStringLiteral("X"), buffer), QStringLiteral("1"));   // full end tag
    EXPECT_EQ(buffer, QStringLiteral("abcd"));
    EXPECT_EQ(GetTagValue(QStringLiteral("y"), buffer), QString());            // names are case-sensitive
}

// An element with no end and a name that is absent both give empty text and leave the buffer as it
// was.
TEST(TagValue, MissingAndUnendedElements)
{
    QString buffer = QStringLiteral("<A>open but never closed");
    const QString before = buffer;
    EXPECT_EQ(GetTagValue(QStringLiteral("A"), buffer), QString());
    EXPECT_EQ(GetTagValue(QStringLiteral("B"), buffer), QString());
    EXPECT_EQ(buffer, before);
}

// Taking every container out in one pass gives what taking them out one by one does.
TEST(TagValue, AllContainersTakenOutAtOnce)
{
    const char *texts[] = {
        "",
        "<N>x</N>",
        "<N>x</N><S>1</S><S>2</S>",
        "a<S>1</>one</S>b<S></S>c<S>3</S>d",
        "<S>1</S><S>2</S><S>unended",
        "<S>a<S>b</S>c</S>",
        "<s>lower case is another tag</s><S>x</S>",
    };
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        QString oneByOne = QString::fromLatin1(t);
        QStringList expected;
        // A miss is detected by the buffer not shrinking, not by an empty result, because
        // "<S></S>" is found and also gives empty text.
        while (true) {
            const qsizetype before = oneByOne.size();
            const QString value = GetTagValue(QStringLiteral("S"), oneByOne, true);
            if (oneByOne.size() == before)
                break;
            expected.append(value);
        }
        QString atOnce = QString::fromLatin1(t);
        EXPECT_EQ(TakeTagValues(QStringLiteral("S"), atOnce), expected);
        EXPECT_EQ(atOnce, oneByOne);
    }
}

// LogBase gives 0 when x or the base is zero or negative, and when the base is 1, whose logarithm
// is zero. Otherwise 8 in base 2 gives 3 and 1e-3 in base 10 gives -3.
TEST(Logarithms, ZeroForWhatCannotBeFormed)
{
    struct Case { double x, base, out; } cases[] = {
        {0, 10, 0}, {-5, 10, 0}, {100, 10, 2}, {1e-3, 10, -3}, {8, 2, 3}, {8, -2, 0}, {8, 0, 0}, {8, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(LogBase(c.x, c.base), c.out, 1e-12) << c.x << " base " << c.base;
    EXPECT_NEAR(Log10(100), 2, 1e-12);
    EXPECT_EQ(Log10(0), 0);
    EXPECT_EQ(Log10(-5), 0);
}

// For A, the nearest end is its own "</A>", which comes before B's "</>". This leaves B's field
// whole for the next read.
TEST(TagValue, NearestEndTagWins)
{
    // A field closed by its own end tag, followed by one closed the short way.
    QString buffer = QStringLiteral("<A>1</A><B>2</>");
    EXPECT_EQ(GetTagValue(QStringLiteral("A"), buffer), QStringLiteral("1"));
    EXPECT_EQ(buffer, QStringLiteral("<B>2</>"));
    EXPECT_EQ(GetTagValue(QStringLiteral("B"), buffer), QStringLiteral("2"));
    EXPECT_EQ(buffer, QString());
}
