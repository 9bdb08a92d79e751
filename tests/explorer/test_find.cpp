// The Find dialog over an Explorer window's tree.

#include "ExplorerTesting.h"

#include "frmFind.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace explorertest;

namespace {

// Every test here shares the two files described in the set-up. The expected hits below are node
// keys in tree order: a letter and id for the node, then the ids of its parents, as in L2I1F1.
class FindTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        // F1 abc.xml > I1F1 "ABC Noise [S1]" > X1F1 > L1 "abc", L2 "Pump ABC"; O3 "Octave abc"
        // F2 other.xml > I2F2 "Other [S2]" > Z2F2 > T4 "ABC Noise"
        addFile(QStringLiteral("/d/abc.xml"),
                {newDataSet(QStringLiteral("ABC Noise"), QStringLiteral("S1"),
                            {newLog(0, QStringLiteral("abc")), newLog(0, QStringLiteral("Pump ABC")),
                             newLog(1, QStringLiteral("Octave abc"))})});
        // The second file's kind-2 log has the same name as the first data set, "ABC Noise". Its
        // log id, 4, runs on from the three logs of the first file, so its key is T4I2F2.
        addFile(QStringLiteral("/d/other.xml"),
                {newDataSet(QStringLiteral("Other"), QStringLiteral("S2"), {newLog(2, QStringLiteral("ABC Noise"))})});
    }

    // Types the text and presses Find Next; the key of the node selected after it.
    static QString findNext(frmFind &find, frmExplorer &w, const QString &text)
    {
        // The text is retyped only when it differs, so repeated calls with the same text walk on
        // through the hits: a changed text sends the next search back to the top. clear() comes
        // first because keyClicks appends to what is there.
        if (find.txtFindWhat->text() != text) {
            find.txtFindWhat->clear();
            QTest::keyClicks(find.txtFindWhat, text);
        }
        QTest::mouseClick(find.cmdFind, Qt::LeftButton);
        // The result is read from the window's selection, not from the dialog, since a hit selects
        // its node in the tree.
        return ExplorerTree::Key(w.SelectedNode());
    }
};

TEST_F(FindTest, FindsWithoutCaseAndWalksThroughTheHits)
{
    frmExplorer &w = newWindow();
    frmFind find(&w);
    find.show();
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(find.cboSearch->currentText(), QStringLiteral("All"));
    EXPECT_FALSE(find.cmdFind->isEnabled()) << "nothing typed yet";
    EXPECT_EQ(find.cmdFind->text(), QStringLiteral("&Find Next"));

    // The search starts at the top, and the file node counts because "abc.xml" holds "abc".
    EXPECT_EQ(findNext(find, w, QStringLiteral("abc")), QStringLiteral("F1")) << "the file abc.xml";
    EXPECT_EQ(findNext(find, w, QStringLiteral("abc")), QStringLiteral("I1F1")) << "ABC Noise, any case";
    EXPECT_EQ(findNext(find, w, QStringLiteral("abc")), QStringLiteral("L1I1F1"));
    EXPECT_EQ(w.tvwTreeView->Tag, QStringLiteral("L1I1F1")) << "a hit opens like a click";
    EXPECT_EQ(findNext(find, w, QStringLiteral("abc")), QStringLiteral("L2I1F1"));
    EXPECT_EQ(findNext(find, w, QStringLiteral("abc")), QStringLiteral("O3I1F1"));
    // After O3I1F1 the walk passes F2 ("other.xml"), I2F2 ("Other [S2]") and the list Z2F2 before
    // reaching T4I2F2.
    EXPECT_EQ(findNext(find, w, QStringLiteral("abc")), QStringLiteral("T4I2F2")) << "list nodes are never hits";
    EXPECT_EQ(findNext(find, w, QStringLiteral("abc")), QStringLiteral("F1")) << "wraps to the top";
    // No not-found message comes while there are hits, the wrap included.
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(FindTest, ScopeCaseAndWholeNodes)
{
    frmExplorer &w = newWindow();
    struct Case {
        const char *scope;
        bool matchCase, entire;
        const char *text;
        QStringList hits;   // successive hits; empty: the message
    } const cases[] = {
        {"Logs", false, false, "abc", {QStringLiteral("I1F1"), QStringLiteral("I1F1")}},
        {"Broadband", false, false, "abc", {QStringLiteral("L1I1F1"), QStringLiteral("L2I1F1"), QStringLiteral("L1I1F1")}},
        {"Full Octave", false, false, "ABC", {QStringLiteral("O3I1F1")}},
        {"Third Octave", false, false, "noise", {QStringLiteral("T4I2F2")}},
        {"File Names", false, false, "other", {QStringLiteral("F2")}},
        {"All", true, false, "ABC", {QStringLiteral("I1F1"), QStringLiteral("L2I1F1"), QStringLiteral("T4I2F2")}},
        {"All", true, false, "aBc", {}},
        {"All", false, true, "ABC", {QStringLiteral("L1I1F1"), QStringLiteral("L1I1F1")}},
        {"All", true, true, "ABC", {}},
        {"Broadband", false, false, "Octave", {}},
    };
    // Each case opens its own dialog on the same window, so the selection left by one case is
    // still set when the next begins.
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.scope << " " << c.text << (c.matchCase ? " case" : "")
                                          << (c.entire ? " entire" : ""));
        frmFind find(&w);
        find.show();
        find.cboSearch->setCurrentText(QString::fromLatin1(c.scope));
        // Guards the scope name: if the combo had no such item the current text would not change,
        // and the case would run under the default scope.
        ASSERT_EQ(find.cboSearch->currentText(), QString::fromLatin1(c.scope));
        find.chkMatchCase->setChecked(c.matchCase);
        find.chkFindEntire->setChecked(c.entire);
        // Cleared per case, so a not-found message from an earlier case is not counted here.
        shell.messages.clear();
        if (c.hits.isEmpty()) {
            // For example, "aBc" with Match Case: "abc", "ABC Noise", "Pump ABC", "abc.xml" and
            // "Octave abc" all differ from it in case, so one Find Next gives the message.
            findNext(find, w, QString::fromLatin1(c.text));
            ASSERT_EQ(shell.messages.size(), 1);
            EXPECT_EQ(shell.messages[0].prompt,
                      QStringLiteral("CorvexPro cannot find the a node with the data you are looking for."));
            EXPECT_EQ(shell.messages[0].style, MsgInformation);
            continue;
        }
        for (const QString &hit : c.hits)
            EXPECT_EQ(findNext(find, w, QString::fromLatin1(c.text)), hit);
        EXPECT_TRUE(shell.messages.isEmpty());
    }
}

TEST_F(FindTest, AChangedTextStartsAtTheTopAndAChangedScopeGoesOn)
{
    frmExplorer &w = newWindow();
    frmFind find(&w);
    find.show();
    EXPECT_EQ(findNext(find, w, QStringLiteral("abc")), QStringLiteral("F1"));
    EXPECT_EQ(findNext(find, w, QStringLiteral("abc")), QStringLiteral("I1F1"));
    find.cboSearch->setCurrentText(QStringLiteral("Third Octave"));
    // With Third Octave chosen, the search goes on from the I1F1 hit, and the first third-octave
    // node holding "abc" is T4I2F2.
    EXPECT_EQ(findNext(find, w, QStringLiteral("abc")), QStringLiteral("T4I2F2")) << "goes on after the last hit";
    find.cboSearch->setCurrentText(QStringLiteral("All"));
    // "Pump ABC" is the first node holding "pump".
    EXPECT_EQ(findNext(find, w, QStringLiteral("pump")), QStringLiteral("L2I1F1"));
    EXPECT_EQ(findNext(find, w, QStringLiteral("abc")), QStringLiteral("F1")) << "a new text starts at the top";

    // The last hit removed from the tree: the next search starts at the top.
    EXPECT_EQ(findNext(find, w, QStringLiteral("Other")), QStringLiteral("F2"));
    // Removing this entry from gColFiles and rebuilding takes away the F2 node that was the last
    // hit. The same text is then searched again, so only the vanished hit can send the search to
    // the top.
    gColFiles.remove(QStringLiteral("2~"));
    w.RebuildTree();
    findNext(find, w, QStringLiteral("Other"));
    // Both nodes holding "Other", F2 and I2F2, belonged to the removed file, so the search from
    // the top ends with the single not-found message.
    EXPECT_EQ(shell.messages.size(), 1) << "searched from the top, found nothing";
}

TEST_F(FindTest, TheDialogIsPlacedOnTheScreen)
{
    struct Case {
        int left, top;
        QPoint at;
    } const cases[] = {
        {1500, 700, {1500, 700}},   {-1, 700, {7000, 700}},   {1500, -1, {1500, 5000}},
        {15000, 700, {7000, 700}},  {1500, 10001, {1500, 5000}}, {10000, 9000, {10000, 9000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << "," << c.top);
        // Dialog size 6000 x 2000 on a 20000 x 12000 screen. A position of -1, or one where the
        // dialog would pass the edge, centres that axis alone. Left 15000 + 6000 > 20000 gives
        // (20000 - 6000) / 2 = 7000, and top 10001 + 2000 > 12000 gives (12000 - 2000) / 2 = 5000.
        // The position 10000, 9000 fits and is kept.
        EXPECT_EQ(frmFind::PlaceOnScreen(c.left, c.top, QSize(6000, 2000), QSize(20000, 12000)), c.at);
    }
}

TEST_F(FindTest, ShowFindRunsModallyUntilClosed)
{
    frmExplorer &w = newWindow();
    bool seen = false;
    // ShowFind blocks in its modal loop, so the dialog is driven from a zero timer that fires
    // inside that loop.
    QTimer::singleShot(0, [&seen] {
        auto *find = qobject_cast<frmFind *>(QApplication::activeModalWidget());
        ASSERT_NE(find, nullptr);
        seen = true;
        QTest::keyClicks(find->txtFindWhat, QStringLiteral("pump"));
        QTest::mouseClick(find->cmdFind, Qt::LeftButton);
        // Close ends the modal loop; without it ShowFind would not return and the test would hang.
        QTest::mouseClick(find->cmdClose, Qt::LeftButton);
    });
    frmFind::ShowFind(&w, 1500, 700);
    EXPECT_TRUE(seen);
    // The hit selected by Find Next stays opened in the window after the dialog closes.
    EXPECT_EQ(w.tvwTreeView->Tag, QStringLiteral("L2I1F1"));
}

} // namespace
