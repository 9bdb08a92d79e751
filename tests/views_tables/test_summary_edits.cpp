// The settings edits of the cumulative data tab: criterion and exchange rate
// chosen from their lists, the calibration date typed and left, Apply with its
// questions (opened log and zoomed copy), its refusals, and Revert.

#include "TablesTesting.h"

#include "SummaryEdits.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace explorertest;
using namespace tablestest;

namespace {

using Job = FakeIntervalWorker::Job;

class SummaryEditsTest : public TablesTest {
protected:
    // A broadband log of five one-minute intervals (so that a recalculation goes
    // to the background worker, where the test sees it).
    static std::shared_ptr<clsLog> workLog(const QString &name, qint16 criterion = 85, const QString &calibration = {})
    {
        auto l = log(clsLog::modeBroadband(), name);
        l->Criterion = criterion;
        l->Exchange = 3;
        if (!calibration.isEmpty())
            l->CalibDate.setDate(calibration);
        for (int n = 0; n < 5; ++n)
            addInterval(*l, QStringLiteral("05/03/2024"), 9 * 3600 + 60 * n,
                        [](clsLogInterval &i) { i.LeqA(0).setValue(80.0f); });
        return l;
    }

    // Opens the logs' file in a window, activates it and shows the cumulative data of `shown`.
    frmExplorer &openEdits(std::initializer_list<std::shared_ptr<clsLog>> logs, const std::shared_ptr<clsLog> &shown)
    {
        frmExplorer &w = open({dataSet(QStringLiteral("TK120"), logs)}, shown);
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        clickTab(w, 6);
        return w;
    }

    // Types into the calibration box and leaves it with the Tab key.
    static void typeDate(frmExplorer &w, const QString &text)
    {
        w.txtUserCal->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(w.txtUserCal->hasFocus());
        EXPECT_EQ(w.txtUserCal->selectedText(), w.txtUserCal->text()) << "entering selects the whole text";
        QTest::keyClick(w.txtUserCal, Qt::Key_Backspace);
        QTest::keyClicks(w.txtUserCal, text);
        QTest::keyClick(w.txtUserCal, Qt::Key_Tab);
        EXPECT_FALSE(w.txtUserCal->hasFocus());
    }
    static QString tag(const frmExplorer &w) { return w.txtUserCal->property(SummaryEdits::TagProperty).toString(); }
    static bool pending(const frmExplorer &w)
    {
        EXPECT_EQ(w.cmdApplyChanges->isEnabled(), w.cmdRevertChanges->isEnabled());
        return w.cmdApplyChanges->isEnabled();
    }
    static void apply(frmExplorer &w) { QTest::mouseClick(w.cmdApplyChanges, Qt::LeftButton); }
    static std::vector<FakeIntervalWorker::Call> recalcs() { return FakeIntervalWorker::callsOf(Job::RecalcIntervals); }
};

TEST_F(SummaryEditsTest, CriterionChangeAsksBeforeRecalculating)
{
    auto l = workLog(QStringLiteral("Hall"));
    frmExplorer &w = openEdits({l}, l);
    EXPECT_EQ(w.cboCriterion->currentText(), QStringLiteral("85"));
    EXPECT_FALSE(pending(w));

    choose(w.cboCriterion, QStringLiteral("85"));
    EXPECT_FALSE(pending(w)) << "the log's own value is no change";
    choose(w.cboCriterion, QStringLiteral("90"));
    EXPECT_TRUE(pending(w));
    typeDate(w, QStringLiteral("5/3/2024"));

    shell.answers = {AnswerNo};
    apply(w);
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].prompt, QStringLiteral("Proceed with calculation?"));
    EXPECT_EQ(shell.messages[0].style, MsgYesNo + MsgQuestion);
    EXPECT_EQ(shell.messages[0].title, QStringLiteral("CorvexPro"));
    EXPECT_EQ(l->Criterion, 85);
    EXPECT_EQ(l->CalibDate.Format(), QString());
    EXPECT_TRUE(recalcs().empty());
    EXPECT_TRUE(pending(w)) << "No leaves the edit pending";

    shell.answers = {AnswerYes};
    apply(w);
    EXPECT_EQ(l->Criterion, 90);
    EXPECT_EQ(l->Exchange, 3);
    EXPECT_EQ(l->CalibDate.FileText(), QStringLiteral("05/03/2024"));
    ASSERT_EQ(recalcs().size(), 1u);
    EXPECT_EQ(recalcs()[0].recalc.iCalcMode, 4);
    EXPECT_EQ(recalcs()[0].recalc.iCriterion, 90);
    EXPECT_FALSE(pending(w));
    EXPECT_EQ(w.lblCriterion(1)->text(), QStringLiteral("90"));
    EXPECT_EQ(tag(w), QStringLiteral("05/03/2024"));
}

// A date being typed into the calibration box, the box not yet left, stays
// what the user typed through a redraw of the log's values and of the tab, and
// Apply stores it.
TEST_F(SummaryEditsTest, ADateBeingTypedStaysUntilApplyStoresIt)
{
    struct Case {
        const char *what;
        void (*meanwhile)(frmExplorer &, clsLog &);
    } const cases[] = {
        {"nothing", [](frmExplorer &, clsLog &) {}},
        {"the log's values worked out again", [](frmExplorer &, clsLog &l) { l.RecalcValues(0); }},
        {"another tab, then the tab again",
         [](frmExplorer &w, clsLog &) {
             clickTab(w, 0);
             clickTab(w, 6);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto l = workLog(QStringLiteral("Hall"), 85, QStringLiteral("01/02/2023"));
        frmExplorer &w = openEdits({l}, l);
        choose(w.cboCriterion, QStringLiteral("90"));
        QTest::mouseClick(w.txtUserCal, Qt::LeftButton);
        QTest::keyClick(w.txtUserCal, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.txtUserCal, QStringLiteral("5/3/2024"));
        c.meanwhile(w, *l);
        EXPECT_NE(w.txtUserCal->text().indexOf(QStringLiteral("3/2024")), -1) << qPrintable(w.txtUserCal->text());
        shell.answers = {AnswerYes};
        apply(w);
        EXPECT_EQ(l->Criterion, 90);
        EXPECT_EQ(l->CalibDate.FileText(), QStringLiteral("05/03/2024"));
        windows.clear();
        host.windows.clear();
    }
}

TEST_F(SummaryEditsTest, ZoomedCopyAsksWhichLogToChange)
{
    auto opened = workLog(QStringLiteral("Hall"));
    frmExplorer &w = openEdits({opened}, opened);
    auto copy = std::make_shared<clsLog>();
    copy->Copy(*opened, 2, 3);
    copy->IsZoomed = true;
    w.SetDisplayLog(copy);
    w.ResetTabs();
    ASSERT_EQ(copy->LogIntervals.Count(), 2);

    struct Case {
        qint16 answer;
        const char *criterion;
        qint16 copyAfter, openedAfter;
        std::vector<int> recalculated;   // interval counts of the logs recalculated, in order
    };
    const Case cases[] = {
        {AnswerCancel, "90", 85, 85, {}},
        {AnswerNo, "90", 90, 85, {2}},
        {AnswerYes, "80", 80, 80, {2, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        FakeIntervalWorker::reset();
        shell.messages.clear();
        choose(w.cboCriterion, QString::fromLatin1(c.criterion));
        shell.answers = {c.answer};
        apply(w);
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages[0].prompt,
                  QStringLiteral("Apply changes and recalculate the opened log (Yes), or just the zoomed range (No)?"));
        EXPECT_EQ(shell.messages[0].style, MsgYesNoCancel + MsgQuestion + 256);
        EXPECT_EQ(copy->Criterion, c.copyAfter);
        EXPECT_EQ(opened->Criterion, c.openedAfter);
        std::vector<int> counts;
        for (const auto &call : recalcs())
            counts.push_back(int(call.recalc.PrevLogIntervals.size()));
        EXPECT_EQ(counts, c.recalculated);
        EXPECT_EQ(pending(w), c.answer == AnswerCancel);
    }
}

// A criterion or exchange rate that none of the entries offers is the log's own
// choice in its list while it is shown: a date applied alone changes the date
// only, and the next log's list holds its own values again.
TEST_F(SummaryEditsTest, AValueOutsideTheListsIsTheLogsOwnChoice)
{
    struct Case {
        qint16 criterion, exchange;
        QComboBox *frmExplorer::*combo;
        QStringList entries;   // while the odd log is shown
    };
    const Case cases[] = {
        {87, 3, &frmExplorer::cboCriterion, {"75", "80", "85", "87", "90"}},
        {95, 3, &frmExplorer::cboCriterion, {"75", "80", "85", "90", "95"}},
        {85, 6, &frmExplorer::cboExchRate, {"3", "4", "5", "6"}},
    };
    const auto entries = [](const QComboBox *combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts.append(combo->itemText(i));
        return texts;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.criterion << ", " << c.exchange);
        auto first = workLog(QStringLiteral("First"));
        auto odd = workLog(QStringLiteral("Odd"), c.criterion);
        odd->Exchange = c.exchange;
        frmExplorer &w = openEdits({first, odd}, first);
        QComboBox *combo = w.*c.combo;
        const QStringList usual = entries(combo);
        openLog(w, odd);
        clickTab(w, 6);
        EXPECT_EQ(w.lblCriterion(1)->text(), QString::number(c.criterion));
        EXPECT_EQ(w.lblExchRate(1)->text(), QString::number(c.exchange));
        EXPECT_EQ(w.cboCriterion->currentText(), QString::number(c.criterion));
        EXPECT_EQ(w.cboExchRate->currentText(), QString::number(c.exchange));
        EXPECT_EQ(entries(combo), c.entries);
        EXPECT_FALSE(pending(w));

        // A date-only change keeps the log's criterion and exchange rate.
        shell.messages.clear();
        typeDate(w, QStringLiteral("1/4/2024"));
        apply(w);
        EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.value(0).prompt.toStdString();
        EXPECT_EQ(odd->Criterion, c.criterion);
        EXPECT_EQ(odd->Exchange, c.exchange);
        EXPECT_EQ(odd->CalibDate.FileText(), QStringLiteral("01/04/2024"));
        EXPECT_TRUE(recalcs().empty());

        // Back to a log of the usual values: the odd entry has gone.
        openLog(w, first);
        clickTab(w, 6);
        EXPECT_EQ(entries(combo), usual);
        EXPECT_EQ(w.cboCriterion->currentText(), QStringLiteral("85"));
        EXPECT_EQ(w.cboExchRate->currentText(), QStringLiteral("3"));
    }
}

TEST_F(SummaryEditsTest, TypedDatesAreReadDayMonthYear)
{
    // A locale that writes the month first.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char *typed;
        const char *shown;
        bool pendingAfter;
    };
    const Case cases[] = {
        {"5/3/2024", "05/03/2024", true},
        {"5/3/24", "05/03/2024", true},
        {" 31 / 12 / 2023 ", "31/12/2023", true},
        {"1/2/2023", "01/02/2023", false},   // the stored date itself
        {"13/13/2024", "01/02/2023", false},
        {"29/2/2023", "01/02/2023", false},
        {"", "01/02/2023", false},
        {"soon", "01/02/2023", false},
        {"1/1/1900", "01/02/2023", false},   // the no-date
    };
    auto l = workLog(QStringLiteral("Hall"), 85, QStringLiteral("01/02/2023"));
    frmExplorer &w = openEdits({l}, l);
    ASSERT_EQ(w.txtUserCal->text(), QStringLiteral("01/02/2023"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        w.cmdRevertChanges->click();
        typeDate(w, QString::fromLatin1(c.typed));
        EXPECT_EQ(w.txtUserCal->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(pending(w), c.pendingAfter);
    }

    // A date-only change applies without a question or a recalculation.
    typeDate(w, QStringLiteral("5/3/2024"));
    apply(w);
    EXPECT_TRUE(shell.messages.isEmpty());
    EXPECT_EQ(l->CalibDate.Day, 5);
    EXPECT_EQ(l->CalibDate.Month, 3);
    EXPECT_EQ(l->CalibDate.Year, 2024);
    EXPECT_TRUE(recalcs().empty());
    EXPECT_FALSE(pending(w));
    EXPECT_EQ(tag(w), QStringLiteral("05/03/2024"));
    EXPECT_EQ(w.lblUserCal(1)->text(), QStringLiteral("05/03/2024"));

    // The locale's own separator is read too, and shown.
    gStrDateSep = QStringLiteral(".");
    typeDate(w, QStringLiteral("6.3.2024"));
    EXPECT_EQ(w.txtUserCal->text(), QStringLiteral("06.03.2024"));
}

TEST_F(SummaryEditsTest, EachLogHasItsOwnCalibrationDate)
{
    auto dated = workLog(QStringLiteral("Dated"), 85, QStringLiteral("01/02/2023"));
    auto undated = workLog(QStringLiteral("Undated"));
    frmExplorer &w = openEdits({dated, undated}, dated);
    EXPECT_EQ(tag(w), QStringLiteral("01/02/2023"));

    openLog(w, undated);
    clickTab(w, 6);
    EXPECT_EQ(w.txtUserCal->text(), QString());
    EXPECT_EQ(tag(w), QString()) << "not the other log's date";
    typeDate(w, QString());
    EXPECT_EQ(w.txtUserCal->text(), QString());
    EXPECT_FALSE(pending(w));

    // A log without a date can still take a new criterion, and stays without a date.
    choose(w.cboCriterion, QStringLiteral("80"));
    shell.answers = {AnswerYes};
    apply(w);
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].prompt, QStringLiteral("Proceed with calculation?"));
    EXPECT_EQ(undated->Criterion, 80);
    EXPECT_EQ(undated->CalibDate.Format(), QString());
    EXPECT_EQ(dated->CalibDate.Format(), QStringLiteral("01/02/2023"));
}

TEST_F(SummaryEditsTest, RevertShowsTheLogsValuesAgain)
{
    auto l = workLog(QStringLiteral("Hall"));
    frmExplorer &w = openEdits({l}, l);
    choose(w.cboExchRate, QStringLiteral("5"));
    choose(w.cboCriterion, QStringLiteral("90"));
    choose(w.cboCriterion, QStringLiteral("85"));
    EXPECT_TRUE(pending(w)) << "choosing the log's value again keeps the edit pending";
    typeDate(w, QStringLiteral("7/7/2024"));

    QTest::mouseClick(w.cmdRevertChanges, Qt::LeftButton);
    EXPECT_EQ(w.cboCriterion->currentText(), QStringLiteral("85"));
    EXPECT_EQ(w.cboExchRate->currentText(), QStringLiteral("3"));
    EXPECT_EQ(w.txtUserCal->text(), QStringLiteral("07/07/2024")) << "the typed date stays";
    EXPECT_FALSE(pending(w));
    EXPECT_EQ(l->Exchange, 3);
    EXPECT_TRUE(shell.messages.isEmpty());
}

} // namespace
