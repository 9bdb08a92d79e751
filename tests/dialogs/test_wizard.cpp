// The interval-selection wizard, page by page as a user goes through it, and its
// result carried into the log, its recalculation and the saved file.

#include "DialogTesting.h"

#include "FakeIntervalWorker.h"
#include "basStrings.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "frmCutIntervals.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace dlgtest;

namespace {

const QString kWelcomeSeen = QStringLiteral("DoNotShowAgain");

class WizardTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Six one-minute intervals from 09:15 on 5 March 2024.
        log.setMode(clsLog::modeBroadband());
        // The records are addressed 1-based through Record(i), and the "from~to" ranges in
        // CutIntervals use the same numbers, while list rows are 0-based: row 0 is interval 1, row
        // 5 is interval 6.
        log.LogIntervals.setArraySize(6);
        // SampleDate is a day count from a fixed base day, the serial form the lists turn back
        // into the day/month shown after each start time.
        const double day = double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5)));
        for (int i = 1; i <= 6; ++i) {
            LogInterval &r = log.LogIntervals.Record(i);
            r.SampleDate = day;
            // SampleTime counts seconds from midnight: interval 1 starts at 9*3600 + 15*60 =
            // 33300, and interval 6 at 33300 + 5*60 = 33600, which is the 09:20:00 the first test
            // expects on the last row.
            r.SampleTime = 9 * 3600 + 15 * 60 + (i - 1) * 60;
            // Each interval is 60 seconds long, matching the one-minute step between start times.
            r.mLngInterval = 60;
        }
    }

    // Writes the Wizards/CutIntervals key that the wizard reads to decide whether its welcome page
    // is shown; it is flushed before the wizard is opened.
    static void storeWizardSetting(const QString &value)
    {
        auto settings = OpenSettings();
        SaveSetting(*settings, QStringLiteral("Wizards"), QStringLiteral("CutIntervals"), value);
        FlushSettings(*settings);
    }
    static QString wizardSetting()
    {
        auto settings = OpenSettings();
        return GetSetting(*settings, QStringLiteral("Wizards"), QStringLiteral("CutIntervals"), QStringLiteral("<none>"));
    }

    // The log that each test runs the wizard on; tests preset CutIntervals and
    // IntervalsToBeIncluded to control how the wizard opens, and check them afterwards.
    clsLog log;
};

// List 0 is the "from" list and list 1 is the "to" list; one interval picked on each makes a
// range.
QListView *list(frmCutIntervals &w, int i) { return control<QListView>(w, QStringLiteral("lstIntervals_%1").arg(i)); }
// Returns QAbstractButton so radio buttons, the check box and push buttons all go through the same
// click helper.
QAbstractButton *button(frmCutIntervals &w, const char *name) { return control<QAbstractButton>(w, QString::fromLatin1(name)); }

// Clicks an entry (0-based) of a list, as a user picks an interval.
void pick(frmCutIntervals &w, int listIndex, int row)
{
    QListView *view = list(w, listIndex);
    const QModelIndex at = view->model()->index(row, 0);
    // Scrolling first matters because visualRect of a row outside the viewport lies off screen,
    // and the click would miss.
    view->scrollTo(at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
}

// Takes the pick back (a Ctrl+click on the picked entry).
void unpick(frmCutIntervals &w, int listIndex)
{
    QListView *view = list(w, listIndex);
    const QModelIndexList picked = view->selectionModel()->selectedRows();
    // An ASSERT in a void helper only returns from the helper; the calling test still runs on.
    ASSERT_EQ(picked.size(), 1);
    // A Ctrl+click on the only picked row toggles it off, leaving that list with no pick.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->visualRect(picked[0]).center());
}

int picked(frmCutIntervals &w, int listIndex)
{
    const QModelIndexList rows = list(w, listIndex)->selectionModel()->selectedRows();
    // Gives -1 when nothing is picked, otherwise the 0-based row of the first picked entry.
    return rows.isEmpty() ? -1 : rows.first().row();
}

// The frame title carries the page number ("Interval Range #n"), so tests use it to tell which
// range page is shown.
QString frameTitle(frmCutIntervals &w) { return control<QGroupBox>(w, QStringLiteral("fraIntervals"))->title(); }

// ---------------------------------------------------------------------------

TEST_F(WizardTest, ListsShowEachIntervalsStartTimeAndDate)
{
    // The lambda acts on the wizard that the following getIntervals call shows. getIntervals'
    // second argument set to true keeps the welcome page away, so the wizard opens directly on
    // range page 1.
    whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
        for (int l = 0; l < 2; ++l) {
            QAbstractItemModel *m = list(w, l)->model();
            ASSERT_EQ(m->rowCount(), 6);
            // Row 0 is interval 1 at 09:15:00 and row 5 is interval 6 at 09:20:00, each followed
            // by its day and month.
            EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("09:15:00 (05/03)"));
            EXPECT_EQ(m->index(5, 0).data().toString(), QStringLiteral("09:20:00 (05/03)"));
            EXPECT_EQ(picked(w, l), -1);
        }
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Interval Selection Wizard"));
        EXPECT_EQ(frameTitle(w), QStringLiteral("Interval Range #1"));
        EXPECT_FALSE(control<QRadioButton>(w, QStringLiteral("optInclude_0"))->isChecked());
        EXPECT_FALSE(control<QRadioButton>(w, QStringLiteral("optInclude_1"))->isChecked());
        // cmdNav_0 is Back and cmdNav_1 is Next; Back is disabled on the first page.
        EXPECT_FALSE(button(w, "cmdNav_0")->isEnabled());
        EXPECT_EQ(button(w, "cmdFinish")->text(), QStringLiteral("&Finish"));
        click(button(w, "cmdCancel"));
    });
    // Cancel leaves getIntervals returning false.
    EXPECT_FALSE(frmCutIntervals::getIntervals(log.LogIntervals, true));
}

TEST_F(WizardTest, NextChecksThePage)
{
    // Each case leaves exactly one fault on page 1 and names the resource text Next must show.
    // Choice 1 clicks optInclude_1, the exclude option. Case two picks row 2 as "from" but no
    // "to"; case three picks "from" row 4 after "to" row 2.
    const struct {
        const char *what;
        int choice;   // -1 none, 0 include, 1 exclude
        int from, to;
        qint32 message;
    } cases[] = {
        {"no include or exclude choice", -1, 0, 1, 7011},
        {"no 'to' interval", 0, 2, -1, 7012},
        {"'from' later than 'to'", 1, 4, 2, 7013},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The shell is shared across the loop's cases, so messages from the last case are dropped
        // first.
        shell.messages.clear();
        whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
            if (c.choice >= 0)
                click(button(w, c.choice ? "optInclude_1" : "optInclude_0"));
            if (c.from >= 0)
                pick(w, 0, c.from);
            if (c.to >= 0)
                pick(w, 1, c.to);
            click(button(w, "cmdNav_1"));
            ASSERT_EQ(shell.messages.size(), 1);
            EXPECT_EQ(shell.messages[0].prompt, LoadResStringEx(c.message));
            EXPECT_EQ(shell.messages[0].style, MsgInformation);
            EXPECT_EQ(shell.messages[0].title, QStringLiteral("CorvexPro"));
            EXPECT_EQ(frameTitle(w), QStringLiteral("Interval Range #1")) << "stays on the page";
            click(button(w, "cmdCancel"));
        });
        EXPECT_FALSE(frmCutIntervals::getIntervals(log.LogIntervals, true));
    }
    // These assertions pin the resource texts behind ids 7011 and 7013.
    EXPECT_EQ(LoadResStringEx(7011), QStringLiteral("Include/exclude option has not been selected."));
    EXPECT_EQ(LoadResStringEx(7013),
              QStringLiteral("Invalid range.  The 'from' interval is later than the 'to' interval."));
}

TEST_F(WizardTest, FinishWithOneIntervalIncluded)
{
    whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
        click(button(w, "optInclude_0"));
        pick(w, 0, 0);
        pick(w, 1, 0);
        click(button(w, "cmdFinish"));
    });
    EXPECT_TRUE(frmCutIntervals::getIntervals(log.LogIntervals, true));
    // Row 0 on both lists is stored as the 1-based range "1~1".
    EXPECT_EQ(log.LogIntervals.CutIntervals, QStringList{QStringLiteral("1~1")});
    EXPECT_TRUE(log.LogIntervals.IntervalsToBeIncluded);
}

// Page 1 holds the include/exclude choice and range 1; Next stores it and opens an empty page 2.
// Back then stores page 2 too, so both survive the round trip. Rows 1–2 and 4–5 come back as "2~3"
// and "5~6".
TEST_F(WizardTest, OneRangePerPage)
{
    whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
        click(button(w, "optInclude_1"));
        pick(w, 0, 1);
        pick(w, 1, 2);
        click(button(w, "cmdNav_1"));
        EXPECT_EQ(frameTitle(w), QStringLiteral("Interval Range #2"));
        // The include/exclude frame only shows on page 1; its choice applies to every range.
        EXPECT_TRUE(control<QGroupBox>(w, QStringLiteral("fraInclude"))->isHidden());
        EXPECT_TRUE(button(w, "cmdNav_0")->isEnabled());
        EXPECT_EQ(picked(w, 0), -1);
        pick(w, 0, 4);
        pick(w, 1, 5);
        click(button(w, "cmdNav_0"));
        EXPECT_EQ(frameTitle(w), QStringLiteral("Interval Range #1"));
        EXPECT_TRUE(control<QRadioButton>(w, QStringLiteral("optInclude_1"))->isChecked());
        EXPECT_EQ(picked(w, 0), 1);
        EXPECT_EQ(picked(w, 1), 2);
        click(button(w, "cmdNav_1"));
        EXPECT_EQ(picked(w, 0), 4) << "page 2 was stored by Back";
        click(button(w, "cmdFinish"));
    });
    EXPECT_TRUE(frmCutIntervals::getIntervals(log.LogIntervals, true));
    EXPECT_EQ(log.LogIntervals.CutIntervals, (QStringList{QStringLiteral("2~3"), QStringLiteral("5~6")}));
    EXPECT_FALSE(log.LogIntervals.IntervalsToBeIncluded);
}

TEST_F(WizardTest, FinishWithAnUnfinishedPageAsksFirst)
{
    const QString question = LoadResStringEx(7014);
    ASSERT_EQ(question, QStringLiteral("Finish Anyway?"));
    // Page 1 stored, page 2 left with one list picked: Cancel stays, OK keeps page 1.
    shell.answers = {AnswerCancel, AnswerOk};
    whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
        click(button(w, "optInclude_0"));
        pick(w, 0, 0);
        pick(w, 1, 1);
        click(button(w, "cmdNav_1"));
        pick(w, 0, 3);
        click(button(w, "cmdFinish"));
        ASSERT_EQ(shell.messages.size(), 1);
        // The question repeats the reason the page failed, a blank line, then the question text,
        // which is also used as the title.
        EXPECT_EQ(shell.messages[0].prompt, LoadResStringEx(7012) + QStringLiteral("\r\n\r\n") + question);
        EXPECT_EQ(shell.messages[0].style, MsgOkCancel | MsgQuestion);
        EXPECT_EQ(shell.messages[0].title, question);
        EXPECT_TRUE(w.isVisible()) << "Cancel keeps the wizard on the page";
        click(button(w, "cmdFinish"));
    });
    EXPECT_TRUE(frmCutIntervals::getIntervals(log.LogIntervals, true));
    EXPECT_EQ(log.LogIntervals.CutIntervals, QStringList{QStringLiteral("1~2")});
    EXPECT_TRUE(log.LogIntervals.IntervalsToBeIncluded);
}

TEST_F(WizardTest, FinishAnywayWithNothingStoredIsNoResult)
{
    // The log starts with a stored range, so the test can show that a failed finish leaves it in
    // place.
    log.LogIntervals.CutIntervals = {QStringLiteral("2~3")};
    log.LogIntervals.IntervalsToBeIncluded = true;
    shell.answers = {AnswerOk};
    whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
        // Clear removes the loaded range. The reversed pick then (from row 4, to row 1) fails with
        // the 7013 text, and OK finishes with no stored range at all.
        click(button(w, "cmdClear"));
        pick(w, 0, 4);
        pick(w, 1, 1);
        click(button(w, "cmdFinish"));
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_TRUE(shell.messages[0].prompt.startsWith(LoadResStringEx(7013)));
    });
    // False means the log is not written, so the preset range and choice remain.
    EXPECT_FALSE(frmCutIntervals::getIntervals(log.LogIntervals, true));
    EXPECT_EQ(log.LogIntervals.CutIntervals, QStringList{QStringLiteral("2~3")}) << "the log is untouched";
    EXPECT_TRUE(log.LogIntervals.IntervalsToBeIncluded);
}

TEST_F(WizardTest, BackFromAnUnfinishedPageKeepsWhatWasStoredThere)
{
    // The wizard loads one stored range per page: "1~2" is picked as rows 0–1 on page 1 and "4~5"
    // as rows 3–4 on page 2, with exclude checked because IntervalsToBeIncluded is false.
    log.LogIntervals.CutIntervals = {QStringLiteral("1~2"), QStringLiteral("4~5")};
    log.LogIntervals.IntervalsToBeIncluded = false;
    whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
        EXPECT_TRUE(control<QRadioButton>(w, QStringLiteral("optInclude_1"))->isChecked());
        EXPECT_EQ(picked(w, 0), 0);
        EXPECT_EQ(picked(w, 1), 1);
        click(button(w, "cmdNav_1"));
        EXPECT_EQ(picked(w, 0), 3);
        EXPECT_EQ(picked(w, 1), 4);
        // Unpicking the "to" entry leaves page 2 unfinished; Back leaves it without a message and
        // without overwriting what page 2 had stored.
        unpick(w, 1);
        EXPECT_EQ(picked(w, 1), -1);
        click(button(w, "cmdNav_0"));
        EXPECT_TRUE(shell.messages.isEmpty()) << "Back says nothing";
        EXPECT_EQ(frameTitle(w), QStringLiteral("Interval Range #1"));
        click(button(w, "cmdNav_1"));
        EXPECT_EQ(picked(w, 1), 4) << "the stored range of page 2 is still there";
        click(button(w, "cmdCancel"));
    });
    EXPECT_FALSE(frmCutIntervals::getIntervals(log.LogIntervals, true));
}

TEST_F(WizardTest, ClearingTheOnlyRangeLeavesNoRangeExcluded)
{
    // Clear is tried on a log with one included range.
    log.LogIntervals.CutIntervals = {QStringLiteral("3~4")};
    log.LogIntervals.IntervalsToBeIncluded = true;
    whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
        EXPECT_TRUE(control<QRadioButton>(w, QStringLiteral("optInclude_0"))->isChecked());
        // Clear empties both lists and switches the choice to exclude. Finishing then gives an
        // empty range list with exclude, so no interval is left out.
        click(button(w, "cmdClear"));
        EXPECT_EQ(picked(w, 0), -1);
        EXPECT_EQ(picked(w, 1), -1);
        EXPECT_TRUE(control<QRadioButton>(w, QStringLiteral("optInclude_1"))->isChecked());
        click(button(w, "cmdFinish"));
        EXPECT_TRUE(shell.messages.isEmpty()) << "nothing picked on the first page: no question";
    });
    EXPECT_TRUE(frmCutIntervals::getIntervals(log.LogIntervals, true));
    EXPECT_TRUE(log.LogIntervals.CutIntervals.isEmpty());
    EXPECT_FALSE(log.LogIntervals.IntervalsToBeIncluded);
}

TEST_F(WizardTest, CancelAndTheCloseBoxChangeNothing)
{
    // Both the Cancel button and closing the window are tried, each after page 1 has been stored,
    // and the log must keep its preset range either way.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        log.LogIntervals.CutIntervals = {QStringLiteral("2~3")};
        log.LogIntervals.IntervalsToBeIncluded = true;
        whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
            click(button(w, "optInclude_1"));
            pick(w, 0, 0);
            pick(w, 1, 5);
            click(button(w, "cmdNav_1"));
            pick(w, 0, 1);
            if (closeBox)
                w.close();
            else
                click(button(w, "cmdCancel"));
        });
        EXPECT_FALSE(frmCutIntervals::getIntervals(log.LogIntervals, true));
        EXPECT_EQ(log.LogIntervals.CutIntervals, QStringList{QStringLiteral("2~3")});
        EXPECT_TRUE(log.LogIntervals.IntervalsToBeIncluded);
    }
}

// ---------------------------------------------------------------------------
// The welcome page

TEST_F(WizardTest, TheWelcomePageShowsUntilTheUserSaysNotTo)
{
    // The welcome page shows only when no setting is stored and getIntervals is told the window
    // has not run the wizard before. Any stored text, not just kWelcomeSeen, hides it.
    const struct {
        const char *what;
        const char *stored;   // nullptr: nothing stored
        bool doneBefore;
        bool welcome;
    } cases[] = {
        {"first run in a window", nullptr, false, true},
        {"the window ran the wizard before", nullptr, true, false},
        {"the user said not to show it", "DoNotShowAgain", false, false},
        {"any stored text counts", "x", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Settings are cleared per case so an earlier case's stored value cannot hide the welcome
        // page.
        clearSettings();
        if (c.stored)
            storeWizardSetting(QString::fromLatin1(c.stored));
        whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
            // The welcome page and the range frame are alternatives: exactly one is visible.
            EXPECT_EQ(!control<QWidget>(w, QStringLiteral("welcomePage"))->isHidden(), c.welcome);
            EXPECT_EQ(control<QGroupBox>(w, QStringLiteral("fraIntervals"))->isHidden(), c.welcome);
            if (c.welcome) {
                // On the welcome page Finish reads "OK" and Next is hidden. OK moves on to range
                // page 1 and restores the "&Finish" text.
                EXPECT_EQ(button(w, "cmdFinish")->text(), QStringLiteral("OK"));
                EXPECT_TRUE(button(w, "cmdNav_1")->isHidden());
                click(button(w, "cmdFinish"));
                EXPECT_TRUE(control<QWidget>(w, QStringLiteral("welcomePage"))->isHidden());
                EXPECT_EQ(frameTitle(w), QStringLiteral("Interval Range #1"));
                EXPECT_EQ(button(w, "cmdFinish")->text(), QStringLiteral("&Finish"));
            }
            click(button(w, "cmdCancel"));
        });
        // doneBefore is passed as the second argument; Cancel still gives false.
        EXPECT_FALSE(frmCutIntervals::getIntervals(log.LogIntervals, c.doneBefore));
    }
}

TEST_F(WizardTest, DontShowMeAgainIsKeptEvenWhenTheWizardIsCancelled)
{
    whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
        // The box is ticked and the wizard cancelled; the setting is still written.
        click(button(w, "chkDontShowAgain"));
        click(button(w, "cmdCancel"));
    });
    // The return value is ignored here; only the stored setting is checked.
    frmCutIntervals::getIntervals(log.LogIntervals, false);
    EXPECT_EQ(wizardSetting(), kWelcomeSeen);

    // The next run opens on the first range page; ticking it off again is kept too.
    whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
        EXPECT_TRUE(control<QWidget>(w, QStringLiteral("welcomePage"))->isHidden());
        click(button(w, "cmdCancel"));
    });
    frmCutIntervals::getIntervals(log.LogIntervals, false);

    // An empty string is stored, so the key exists but holds no text.
    storeWizardSetting(QString());
    whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
        click(button(w, "chkDontShowAgain"));
        click(button(w, "chkDontShowAgain"));
        click(button(w, "cmdCancel"));
    });
    frmCutIntervals::getIntervals(log.LogIntervals, false);
    EXPECT_EQ(wizardSetting(), QString());
}

// ---------------------------------------------------------------------------
// Ranges read from a file

TEST_F(WizardTest, OnlyRangesThatFitTheLogAreTakenFromAFile)
{
    // UsableRanges keeps an entry only if it is two whole numbers joined by one '~', both within 1
    // and the interval count, with from no later than to. Spaces around the numbers are dropped,
    // so " 2 ~ 4 " comes back as "2~4". With 40 intervals, "1~40" is kept but "5~41", "0~3" and
    // the reversed "30~12" are dropped.
    const struct {
        const char *text;
        const char *taken;   // nullptr: left out
    } cases[] = {
        {"12~30", "12~30"}, {"7~7", "7~7"},    {" 2 ~ 4 ", "2~4"}, {"1~40", "1~40"},
        {"30~12", nullptr}, {"0~3", nullptr},  {"5~41", nullptr},  {"-1~3", nullptr},
        {"a~b", nullptr},   {"1.5~3", nullptr}, {"3", nullptr},    {"~", nullptr},
        {"1~2~3", nullptr}, {"99999999999~1", nullptr}, {"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // UsableRanges is called directly with an interval count of 40, independent of the fixture
        // log's six intervals.
        const QStringList taken = frmCutIntervals::UsableRanges({QString::fromLatin1(c.text)}, 40);
        EXPECT_EQ(taken, c.taken ? QStringList{QString::fromLatin1(c.taken)} : QStringList());
    }
}

TEST_F(WizardTest, ADamagedRangeFromAFileIsNotShownNorKept)
{
    // Against six intervals, "abc" cannot be read, "30~12" is reversed and "5~99" runs past
    // interval 6, so only "2~4" is loaded, as rows 1 and 3 on page 1.
    log.LogIntervals.CutIntervals = {QStringLiteral("abc"), QStringLiteral("30~12"), QStringLiteral("2~4"),
                                     QStringLiteral("5~99")};
    log.LogIntervals.IntervalsToBeIncluded = true;
    whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
        EXPECT_EQ(picked(w, 0), 1);
        EXPECT_EQ(picked(w, 1), 3);
        click(button(w, "cmdNav_1"));
        EXPECT_EQ(picked(w, 0), -1) << "no second range fits this log";
        click(button(w, "cmdFinish"));
    });
    shell.answers = {AnswerOk};
    // Finishing returns true because the kept list ("2~4") differs from the four entries the log
    // held, and that filtered list is written back.
    EXPECT_TRUE(frmCutIntervals::getIntervals(log.LogIntervals, true));
    EXPECT_EQ(log.LogIntervals.CutIntervals, QStringList{QStringLiteral("2~4")});
}

// ---------------------------------------------------------------------------
// The result in the log, its recalculation and its file

// Finish on the ranges and the choice the log holds, as they are shown, is no
// result: the caller recalculates nothing and keeps what it shows.
TEST_F(WizardTest, FinishWithoutAChangeIsNoResult)
{
    // Each case finishes on exactly what the log already holds. pickAgain re-picks the shown
    // range, to show that picking the same range again does not count as a change.
    const struct {
        const char *what;
        QStringList ranges;
        bool include;
        bool pickAgain;   // the shown range picked again before Finish
    } cases[] = {
        {"a range left out, finished at once", {QStringLiteral("2~4")}, false, false},
        {"a range kept, picked again", {QStringLiteral("3~5")}, true, true},
        {"two ranges, finished on the first page", {QStringLiteral("1~1"), QStringLiteral("5~6")}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        log.LogIntervals.CutIntervals = c.ranges;
        log.LogIntervals.IntervalsToBeIncluded = c.include;
        whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
            if (c.pickAgain) {
                // For "3~5", the ends 3 and 5 give rows 2 and 4.
                const QStringList ends = c.ranges.first().split(QLatin1Char('~'));
                pick(w, 0, ends[0].toInt() - 1);
                pick(w, 1, ends[1].toInt() - 1);
            }
            click(button(w, "cmdFinish"));
        });
        EXPECT_FALSE(frmCutIntervals::getIntervals(log.LogIntervals, true));
        EXPECT_EQ(log.LogIntervals.CutIntervals, c.ranges);
        EXPECT_EQ(log.LogIntervals.IntervalsToBeIncluded, c.include);
    }
}

TEST_F(WizardTest, FinishedRangesAreRecalculatedAndSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The fake worker factory makes recalculation jobs recordable instead of running them, and is
    // reset before and after the test.
    FakeIntervalWorker::reset();
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    Options().RecalcOnOpen = false;

    auto file = std::make_shared<clsFile>();
    file->FileName = dir.filePath(QStringLiteral("site.xml"));
    auto dataSet = std::make_shared<clsInsData>();
    dataSet->NameX = QStringLiteral("Site");
    auto saved = std::make_shared<clsLog>();
    saved->setMode(clsLog::modeBroadband());
    saved->Name = QStringLiteral("Morning");
    saved->StartDate.setDate(QStringLiteral("05/03/2024"));
    saved->StartTime.setTime(QStringLiteral("09:15:00"));
    qint32 from = 0, to = 0;
    // The fixture's six intervals are copied into the log that will be saved.
    saved->LogIntervals.copyData(log.LogIntervals.GetData(), from, to);
    dataSet->Locations.add(saved);
    file->InstrumentDatas.add(dataSet);

    whenShown<frmCutIntervals>([&](frmCutIntervals &w) {
        click(button(w, "optInclude_0"));
        pick(w, 0, 1);
        pick(w, 1, 3);
        click(button(w, "cmdFinish"));
    });
    // The wizard runs on the saved log's intervals, so the recalculation and the save see the new
    // range.
    ASSERT_TRUE(frmCutIntervals::getIntervals(saved->LogIntervals, true));

    // What the Explorer window does with a finished wizard: a full recalculation.
    saved->RecalcValues(4);
    const auto recalcs = FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
    ASSERT_EQ(recalcs.size(), 1u);
    // The job carries the finished range and choice. With "2~4" included, interval 1 lies outside
    // the range and is excluded, while interval 3 lies inside.
    EXPECT_EQ(recalcs[0].recalc.colCutIntervals, QStringList{QStringLiteral("2~4")});
    EXPECT_TRUE(recalcs[0].recalc.bIntervalsToBeIncluded);
    EXPECT_TRUE(saved->LogIntervals.IsExcluded(1));
    EXPECT_FALSE(saved->LogIntervals.IsExcluded(3));

    // A save waits for the recalculation's answer.
    recalcs[0].worker->emitRecalcResults(recalcs[0].recalc.PrevLogIntervals.copy(), CumulativeResults());
    // FileSave writes the file, which is then opened afresh; the collections are 1-based, so
    // item(1) is the only data set and log.
    file->FileSave();
    clsFile reopened;
    reopened.FileName = file->FileName;
    ASSERT_TRUE(reopened.FileOpen());
    const clsLog &back = *reopened.InstrumentDatas.item(1)->Locations.item(1);
    EXPECT_EQ(back.LogIntervals.CutIntervals, QStringList{QStringLiteral("2~4")});
    EXPECT_TRUE(back.LogIntervals.IntervalsToBeIncluded);

    // The real factory is restored so later tests do not record into the fake.
    SetIntervalWorkerFactory(nullptr);
    FakeIntervalWorker::reset();
}

} // namespace
