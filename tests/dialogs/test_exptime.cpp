// The exposure-time dialog: the proposed time, the checks of an entry against the
// day and the log's length, and the answer it gives (no log takes it here).

#include "DialogTesting.h"

#include "basStrings.h"
#include "frmExpTime.h"

#include <QPushButton>

using namespace dlgtest;

namespace {

class ExpTimeTest : public DialogTest {};

QLineEdit *timeBox(frmExpTime &dlg) { return control<QLineEdit>(dlg, QStringLiteral("txtExposureTime")); }
void clickButton(frmExpTime &dlg, const char *name)
{
    QTest::mouseClick(control<QPushButton>(dlg, QString::fromLatin1(name)), Qt::LeftButton);
}

TEST_F(ExpTimeTest, TheProposedTimeIsShownAsHoursMinutesAndSeconds)
{
    const struct {
        float hours;
        const char *shown;
    } cases[] = {{8.0f, "08:00:00"}, {8.5f, "08:30:00"}, {0.25f, "00:15:00"}, {24.0f, "24:00:00"}, {30.0f, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hours);
        whenShown<frmExpTime>([&](frmExpTime &dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Exposure Time"));
            EXPECT_EQ(timeBox(dlg)->text(), QString::fromLatin1(c.shown));
            clickButton(dlg, "cmdCancel");
        });
        EXPECT_EQ(frmExpTime::getExpTime(c.hours, 0), 0.0f) << "Cancel answers 0";
    }
}

// An entry on the dialog of a log 8.5 hours long (or of no length).
struct EntryCase {
    const char *typed;
    float measured;
    qint32 refusedWith;   // string id of the message, 0 when accepted
    float answer;
};

const EntryCase kEntryCases[] = {
    {"08:00:00", 8.5f, 5070, 0},
    {"00:00:00", 8.5f, 5069, 0},
    {"", 8.5f, 5069, 0},
    {"abc", 8.5f, 5069, 0},
    {"25", 8.5f, 5069, 0},
    {"08:30:00", 8.5f, 0, 8.5f},   // as long as the log is accepted
    {"24:00:00", 8.5f, 0, 24.0f},
    {"9", 8.5f, 0, 9.0f},
    {"00:00:01", 0, 0, 1.0f / 3600.0f},   // no lower bound
};

TEST_F(ExpTimeTest, AnEntryMustLieWithinTheDayAndCoverTheLog)
{
    for (const EntryCase &c : kEntryCases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.typed << "\" on a log of " << c.measured << " h");
        shell.messages.clear();
        whenShown<frmExpTime>([&](frmExpTime &dlg) {
            typeInto(timeBox(dlg), QString::fromLatin1(c.typed), false);
            clickButton(dlg, "cmdOK");
            if (c.refusedWith) {
                ASSERT_EQ(shell.messages.size(), 1);
                EXPECT_EQ(shell.messages[0].prompt, LoadResStringEx(c.refusedWith));
                EXPECT_EQ(shell.messages[0].title, QStringLiteral("Error"));
                EXPECT_EQ(shell.messages[0].style, MsgInformation);
                EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open";
                clickButton(dlg, "cmdCancel");
            } else {
                EXPECT_TRUE(shell.messages.isEmpty());
            }
        });
        EXPECT_FLOAT_EQ(frmExpTime::getExpTime(8, c.measured), c.answer);
    }
    EXPECT_EQ(LoadResStringEx(5070), QStringLiteral("Exposure Time must be greater than the log length"));
    EXPECT_TRUE(LoadResStringEx(5069).contains(QStringLiteral("between 0 and 24 hours")));
}

TEST_F(ExpTimeTest, TextThatIsNoTimeIsEmptiedOnLeavingTheBox)
{
    whenShown<frmExpTime>([&](frmExpTime &dlg) {
        typeInto(timeBox(dlg), QStringLiteral("half past"));
        EXPECT_EQ(timeBox(dlg)->text(), QString());
        typeInto(timeBox(dlg), QStringLiteral("9"));
        EXPECT_EQ(timeBox(dlg)->text(), QStringLiteral("09:00:00"));
        clickButton(dlg, "cmdCancel");
    });
    frmExpTime::getExpTime(8, 0);
}

// The dialog answers the time and gives it to no log: the command that opened
// it gives it to the log, every meter alike, once. OK on the time proposed, left
// as it was or typed again, is no change: the dialog answers 0 as for Cancel.
TEST_F(ExpTimeTest, TheDialogAnswersTheTimeAndChangesNoLog)
{
    const struct {
        const char *what;
        bool tavera;
        const char *typed;   // "" leaves the time proposed
        bool cancel;
        float answer;
    } cases[] = {
        {"a Tavera log", true, "10", false, 10.0f},
        {"another family", false, "10", false, 10.0f},
        {"Tavera, cancelled", true, "10", true, 0.0f},
        {"Tavera, the time proposed", true, "", false, 0.0f},
        {"Tavera, the time proposed typed again", true, "08:00:00", false, 0.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto log = makeLog(c.tavera);
        ChangeCounter changes(*log);
        whenShown<frmExpTime>([&](frmExpTime &dlg) {
            if (*c.typed)
                typeInto(timeBox(dlg), QString::fromLatin1(c.typed), false);
            clickButton(dlg, c.cancel ? "cmdCancel" : "cmdOK");
        });
        EXPECT_FLOAT_EQ(frmExpTime::getExpTime(log->objLogOptions.ExposureTime, 0), c.answer);
        EXPECT_FLOAT_EQ(log->objLogOptions.ExposureTime, 8.0f);
        EXPECT_EQ(changes.count, 0);
    }
}

} // namespace
