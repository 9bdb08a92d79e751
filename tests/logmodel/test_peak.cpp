#include <gtest/gtest.h>

#include "AppError.h"
#include "basShared.h"
#include "QtPrinters.h"
#include "basXML.h"
#include "clsPeak.h"

#include <ostream>

namespace {

clsTime makeTime(qint32 hours, qint32 mins, qint32 secs)
{
    clsTime t;
    t.Hours = hours;
    t.Mins = mins;
    t.Secs = secs;
    return t;
}

// Peaks read and write numbers; each test states the decimal separator it runs
// under and gets the previous one back.
class PeakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedSep = gStrDecimalSep;
        gStrDecimalSep = QStringLiteral(".");
    }
    void TearDown() override { gStrDecimalSep = mSavedSep; }

    // Writes the peak, parses the element and reads it into a fresh peak.
    static clsPeak roundTrip(const clsPeak &peak)
    {
        const XmlDocumentPtr doc = LoadXmlDocumentFromText(peak.SetTagData());
        EXPECT_TRUE(doc->ok()) << doc->outcome().description.toStdString();
        clsPeak read;
        read.GetData(doc->documentElement());
        return read;
    }

private:
    QString mSavedSep;
};

TEST_F(PeakTest, ElementIsWrittenAndReadBack)
{
    struct Case {
        const char *name;
        clsTime time;
        float duration;
        const char *xml;
    };
    const Case cases[] = {
        {"afternoon peak", makeTime(14, 3, 27), 1.5f,
         "<peak-intvl><peaktm>14:03:27</peaktm><duration>1.5</duration></peak-intvl>"},
        // Midnight is a real peak time and must not be dropped like an empty time.
        {"midnight, no duration", makeTime(0, 0, 0), 0.0f, "<peak-intvl><peaktm>00:00:00</peaktm></peak-intvl>"},
        {"small duration", makeTime(23, 59, 59), 0.125f,
         "<peak-intvl><peaktm>23:59:59</peaktm><duration>0.125</duration></peak-intvl>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsPeak peak;
        peak.PeakTime = c.time;
        peak.SampleDuration = c.duration;
        EXPECT_EQ(peak.SetTagData(), QString::fromLatin1(c.xml));

        const clsPeak read = roundTrip(peak);
        EXPECT_EQ(read.PeakTime.hh_mm_ss(), c.time.hh_mm_ss());
        EXPECT_FLOAT_EQ(read.SampleDuration, c.duration);
    }
}

TEST_F(PeakTest, DurationKeepsItsPointUnderACommaLocale)
{
    gStrDecimalSep = QStringLiteral(",");
    clsPeak peak;
    peak.PeakTime = makeTime(9, 15, 0);
    peak.SampleDuration = 2.25f;
    EXPECT_TRUE(peak.SetTagData().contains(QStringLiteral("<duration>2.25</duration>")));
    EXPECT_FLOAT_EQ(roundTrip(peak).SampleDuration, 2.25f);

    // The old block's numeric reading comes back with the comma; it must still
    // give 2.25, not 2 or 0.
    QString block = QStringLiteral("<PEAKTIME>09:15:00</><DURATION>2.25</>");
    clsPeak old;
    old.GetTagData(block);
    EXPECT_FLOAT_EQ(old.SampleDuration, 2.25f);
}

TEST_F(PeakTest, ElementWithMissingOrBadChildren)
{
    struct Case {
        const char *xml;
        const char *time;   // expected; the peak starts at 08:00:00
        float duration;     // expected; the peak starts at 9
        qint64 refused;     // the error of a time that is none (a save would leave it out)
    };
    const Case cases[] = {
        {"<peak-intvl/>", "08:00:00", 0.0f, 0},
        {"<peak-intvl><peaktm>10:20:30</peaktm></peak-intvl>", "10:20:30", 0.0f, 0},
        {"<peak-intvl><peaktm>10:20:30</peaktm><duration></duration></peak-intvl>", "10:20:30", 0.0f, 0},
        // A duration that is no number was read as 0.
        {"<peak-intvl><peaktm>10:20:30</peaktm><duration>abc</duration></peak-intvl>", "10:20:30", 9.0f,
         ErrTypeMismatch},
        {"<peak-intvl><peaktm>not a time</peaktm><duration>abc</duration></peak-intvl>", "08:00:00", 9.0f,
         ErrTypeMismatch},
        {"<peak-intvl><peaktm>99:99:99</peaktm></peak-intvl>", "08:00:00", 9.0f, ErrTypeMismatch},
        {"<peak-intvl><peaktm>10:00:00</peaktm><peaktm>11:00:00</peaktm></peak-intvl>", "08:00:00", 9.0f,
         ErrRepeated},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        const XmlDocumentPtr doc = LoadXmlDocumentFromText(QString::fromLatin1(c.xml));
        ASSERT_TRUE(doc->ok());
        clsPeak peak;
        peak.PeakTime = makeTime(8, 0, 0);
        peak.SampleDuration = 9;
        qint64 refused = 0;
        try {
            peak.GetData(doc->documentElement());
        } catch (const AppError &e) {
            refused = e.number();
        }
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(peak.PeakTime.hh_mm_ss(), QString::fromLatin1(c.time));
        EXPECT_FLOAT_EQ(peak.SampleDuration, c.duration);
    }
}

TEST_F(PeakTest, OldBlockIsReadAndCutOut)
{
    struct Case {
        const char *block;
        const char *time;   // expected; the peak starts at 08:00:00
        float duration;     // expected; the peak starts at 9
        const char *rest;   // what is left of the block
    };
    const Case cases[] = {
        {"<PEAKTIME>14:03:27</><DURATION>1.5</>", "14:03:27", 1.5f, ""},
        {"<PEAKTIME>14:03:27</PEAKTIME>x<DURATION>1.5</DURATION>y", "14:03:27", 1.5f, "xy"},
        {"<PEAKTIME>14:03:27</>", "14:03:27", 0.0f, ""},
        {"<DURATION>3</>", "08:00:00", 3.0f, ""},
        // A number on a line of its own, with a decimal comma.
        {"<PEAKTIME>6:05:04</><DURATION>\r\n3,75\r\n</>", "06:05:04", 3.75f, ""},
        {"<DURATION></>", "08:00:00", 0.0f, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block);
        QString block = QString::fromLatin1(c.block);
        clsPeak peak;
        peak.PeakTime = makeTime(8, 0, 0);
        peak.SampleDuration = 9;
        peak.GetTagData(block);
        EXPECT_EQ(peak.PeakTime.hh_mm_ss(), QString::fromLatin1(c.time));
        EXPECT_FLOAT_EQ(peak.SampleDuration, c.duration);
        EXPECT_EQ(block, QString::fromLatin1(c.rest));
    }
    // A duration with more after its number was read as the number alone.
    QString unit = QStringLiteral("<DURATION>3.75 s</>");
    clsPeak peak;
    EXPECT_THROW(peak.GetTagData(unit), AppError);
}

TEST_F(PeakTest, CopyIsIndependent)
{
    clsPeak original;
    original.PeakTime = makeTime(8, 0, 0);
    original.SampleDuration = 3;

    clsPeak copy;
    copy.Copy(original);
    EXPECT_EQ(copy.PeakTime.hh_mm_ss(), QStringLiteral("08:00:00"));
    EXPECT_FLOAT_EQ(copy.SampleDuration, 3.0f);

    copy.PeakTime.setTime(QStringLiteral("09:30:00"));
    copy.SampleDuration = 4;
    EXPECT_EQ(original.PeakTime.hh_mm_ss(), QStringLiteral("08:00:00"));
    EXPECT_FLOAT_EQ(original.SampleDuration, 3.0f);
}

} // namespace
