// The program's boxes: how a message style is shown, the Open dialog's filters,
// the real message box and input box driven by keys, and the message and input
// boxes as the main window serves them to the rest of the program.

#include "LogTestAccess.h"
#include "ShellTesting.h"

#include "frmMsgBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace shelltest;

namespace {

// Plays the user's part on the modal window that comes up next; the window is
// closed afterwards if the part left it open, so the test never hangs.
template <typename W>
void whenShown(const std::function<void(W &)> &user)
{
    // The zero-delay timer fires only once the event loop runs, which is inside the modal loop
    // that the box under test starts, so whenShown must be called before the blocking call it
    // answers.
    QTimer::singleShot(0, [user] {
        // qobject_cast yields null when no modal window is up or it is of another class, which is
        // reported instead of dereferenced.
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!w) {
            ADD_FAILURE() << "no modal window of the expected kind";
            // A modal window of the wrong kind is still closed so that the blocking call under
            // test returns.
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        user(*w);
        // If the user's part did not end the window, it is closed here; otherwise the blocking
        // call would wait for ever.
        if (w->isVisible()) {
            ADD_FAILURE() << "the window is still open";
            w->close();
        }
    });
}

// Shows the real Qt boxes rather than answering from the dialog script that ShellTest sets up.
class BoxesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // These tests show the real boxes and answer them with keys and clicks.
        SetDialogScript(nullptr);
    }
};

} // namespace

// Each style value maps to the buttons in order, the default and escape buttons, the icon and the
// on-top flag; for example 35 gives buttons 6, 7, 2 with 6 as default, and adding 512 moves the
// default to the third button, 2.
TEST(MessageStyle, EachStyleShowsItsButtonsIconAndDefault)
{
    struct Case {
        qint32 style;
        QList<qint16> buttons;
        qint16 defaultButton;
        qint16 escapeButton;
        MessageBoxLayout::Icon icon;
        bool onTop;
    };
    const Case cases[] = {
        {0, {1}, 1, 1, MessageBoxLayout::NoIcon, false},
        {16, {1}, 1, 1, MessageBoxLayout::Critical, false},
        {33, {1, 2}, 1, 2, MessageBoxLayout::Question, false},
        {35, {6, 7, 2}, 6, 2, MessageBoxLayout::Question, false},
        {36, {6, 7}, 6, 7, MessageBoxLayout::Question, false},
        {48, {1}, 1, 1, MessageBoxLayout::Exclamation, false},
        {64, {1}, 1, 1, MessageBoxLayout::Information, false},
        {289, {1, 2}, 2, 2, MessageBoxLayout::Question, false},
        {35 + 512, {6, 7, 2}, 2, 2, MessageBoxLayout::Question, false},
        {4 + 256, {6, 7}, 7, 7, MessageBoxLayout::NoIcon, false},
        {2, {3, 4, 5}, 3, 3, MessageBoxLayout::NoIcon, false},
        {5 + 48, {4, 2}, 4, 2, MessageBoxLayout::Exclamation, false},
        {16 + 4096, {1}, 1, 1, MessageBoxLayout::Critical, true},
    };
    // SCOPED_TRACE labels each failure with its style value, so a bad row can be told apart from
    // the others.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        const MessageBoxLayout layout = DecodeMessageStyle(c.style);
        EXPECT_EQ(layout.buttons, c.buttons);
        EXPECT_EQ(layout.defaultButton, c.defaultButton);
        EXPECT_EQ(layout.escapeButton, c.escapeButton);
        EXPECT_EQ(layout.icon, c.icon);
        EXPECT_EQ(layout.staysOnTop, c.onTop);
    }
}

// InitFirm puts the firm's name into the filter texts; ResetBranding at the end still runs when an
// EXPECT fails, because EXPECT does not leave the test.
TEST(FileFilters, PipeFiltersBecomeQtNameFilters)
{
    InitFirm(QStringLiteral("Halwick Group Ltd"), kTitle);
    // Each description and pattern pair of the pipe-separated resource string becomes one Qt
    // filter, and the patterns are joined with spaces; the list always ends with All Files (*).
    EXPECT_EQ(QtNameFilters(LoadResStringEx(6541)),
              QStringList({"Halwick Data XML Files (*.xml)", "Halwick Data Project Files (*.hwp)",
                           "Halwick Marlet Machine Log Files (*.log)", "Gradwell Halwick Sound Files (*.hw2)",
                           "Nimbet Halwick Sound Files (*.hw4)", "Old Halwick Sound Files (*.csv *.hwf *.hwo)",
                           "All Files (*)"}));
    EXPECT_EQ(QtNameFilters(LoadResStringEx(6540)), QStringList({"Halwick Data XML Files (*.xml)", "All Files (*)"}));
    // A description without its patterns gets them from the pattern part.
    EXPECT_EQ(QtNameFilters(QStringLiteral("Logs|*.log;*.txt")), QStringList({"Logs (*.log *.txt)"}));
    ResetBranding();
}

// The answers follow the decoded layout: Escape on style 35 returns its escape button 2, and Enter
// on 289 returns its default 2.
TEST_F(BoxesTest, TheMessageBoxAnswersTheButtonPressed)
{
    struct Case {
        const char *name;
        qint32 style;
        std::function<void(QMessageBox &)> user;
        qint16 answer;
    };
    const Case cases[] = {
        {"No clicked", 35, [](QMessageBox &b) { QTest::mouseClick(b.button(QMessageBox::No), Qt::LeftButton); }, 7},
        {"Escape", 35, [](QMessageBox &b) { QTest::keyClick(&b, Qt::Key_Escape); }, 2},
        {"Enter on the default", 289, [](QMessageBox &b) { QTest::keyClick(&b, Qt::Key_Return); }, 2},
        {"Enter on OK", 64, [](QMessageBox &b) { QTest::keyClick(&b, Qt::Key_Return); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The text and title are copied while the box is up, because it is gone once RunMessageBox
        // returns.
        QString text, title;
        whenShown<QMessageBox>([&](QMessageBox &b) {
            text = b.text();
            title = b.windowTitle();
            c.user(b);
        });
        // The "\r\n" in the text is shown as a single "\n" by the box.
        EXPECT_EQ(RunMessageBox(QStringLiteral("First line\r\nSecond line"), c.style, QStringLiteral("Title")),
                  c.answer);
        EXPECT_EQ(text, "First line\nSecond line");
        EXPECT_EQ(title, "Title");
    }
}

// Adding 4096 to the style sets Qt::WindowStaysOnTopHint, matching staysOnTop in the decoded
// layout.
TEST_F(BoxesTest, ABoxShownWhileALogIsBusyStaysOnTop)
{
    bool onTop = false;
    whenShown<QMessageBox>([&](QMessageBox &b) {
        onTop = b.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        QTest::keyClick(&b, Qt::Key_Return);
    });
    RunMessageBox(QStringLiteral("Busy"), 64 + 4096, kTitle);
    EXPECT_TRUE(onTop);
}

// The proposed answer "A" comes up selected, so typed text replaces it; Escape, Cancel and the
// close box all return an empty string.
TEST_F(BoxesTest, TheInputBoxOffersTheProposedAnswerSelected)
{
    struct Case {
        const char *name;
        std::function<void(frmMsgBox &)> user;
        QString answer;
    };
    const Case cases[] = {
        {"Enter at once", [](frmMsgBox &b) { QTest::keyClick(b.txtEntry(), Qt::Key_Return); }, "A"},
        {"typing replaces it",
         [](frmMsgBox &b) {
             QTest::keyClicks(b.txtEntry(), "Zed");
             QTest::mouseClick(b.cmdOK(), Qt::LeftButton);
         },
         "Zed"},
        {"Escape", [](frmMsgBox &b) { QTest::keyClick(b.txtEntry(), Qt::Key_Escape); }, ""},
        {"Cancel", [](frmMsgBox &b) { QTest::mouseClick(b.cmdCancel(), Qt::LeftButton); }, ""},
        {"close box", [](frmMsgBox &b) { b.close(); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString prompt, title;
        // The flag starts true, so the check below fails if the lambda never ran.
        bool pictureShown = true;
        whenShown<frmMsgBox>([&](frmMsgBox &b) {
            prompt = b.lblPrompt()->text();
            title = b.windowTitle();
            pictureShown = b.imgReader()->isVisible();
            EXPECT_EQ(b.cmdOK()->text(), "OK");
            EXPECT_EQ(b.cmdCancel()->text(), "Cancel");
            // The entry must hold the focus for keys typed at once to reach it.
            EXPECT_EQ(b.focusWidget(), b.txtEntry());
            c.user(b);
        });
        // Each '~' becomes "\r\n"; the two in a row appear as a blank line, "\n\n", in the prompt.
        EXPECT_EQ(RunInputBox(QStringLiteral("Weighting~~A, C or Z").replace('~', "\r\n"), kTitle,
                              QStringLiteral("A")),
                  c.answer);
        EXPECT_EQ(prompt, "Weighting\n\nA, C or Z");
        EXPECT_EQ(title, kTitle);
        EXPECT_FALSE(pictureShown);
    }
}

// Cancel holds the focus here, so Return declines and AskInstallPdfReader returns false; clicking
// OK in the second run returns true.
TEST_F(BoxesTest, ThePdfReaderQuestionDeclinesOnEnter)
{
    QString prompt, title;
    whenShown<frmMsgBox>([&](frmMsgBox &b) {
        prompt = b.lblPrompt()->text();
        title = b.windowTitle();
        EXPECT_TRUE(b.imgReader()->isVisible());
        EXPECT_FALSE(b.txtEntry()->isVisible());
        EXPECT_EQ(b.focusWidget(), b.cmdCancel());
        QTest::keyClick(b.focusWidget(), Qt::Key_Return);
    });
    EXPECT_FALSE(AskInstallPdfReader());
    EXPECT_EQ(prompt, LoadResStringEx(8101));
    EXPECT_EQ(title, LoadResStringEx(8100));

    whenShown<frmMsgBox>([](frmMsgBox &b) { QTest::mouseClick(b.cmdOK(), Qt::LeftButton); });
    EXPECT_TRUE(AskInstallPdfReader());
}

// The plain ShellTest fixture keeps the dialog script, so the boxes are answered from
// script.answers and are recorded rather than shown.
TEST_F(ShellTest, TheMainWindowServesTheProgramsBoxes)
{
    mdiMain &main = MainWindow();
    ASSERT_EQ(GetShellServices(), &main);
    // One file with one data set and one log gives a log whose loading state can be set.
    gColFiles.add(std::make_shared<clsFile>());
    openFile(1)->InstrumentDatas.add(makeDataSet("S", "1", {makeLog(0, "L")}));
    clsLog &log = *openFile(1)->InstrumentDatas.item(1)->Locations.item(1);

    // The scripted answers are used in order, one for each message.
    script.answers = {AnswerNo, AnswerOk};
    EXPECT_EQ(ShowMessage(QStringLiteral("Idle?"), 36), AnswerNo);
    // While a log's intervals are loading, the message is sent with 4096 added to its style (64
    // becomes 64 + 4096), and the state is put back afterwards.
    LogTestAccess::SetIntervalsLoad(log, clsLog::IntervalsLoad::Loading);
    EXPECT_EQ(ShowMessage(QStringLiteral("Busy"), 64, QStringLiteral("Own title")), AnswerOk);
    LogTestAccess::SetIntervalsLoad(log, clsLog::IntervalsLoad::In);
    ASSERT_EQ(script.messages.size(), 2);
    EXPECT_EQ(script.messages[0].style, 36);
    EXPECT_EQ(script.messages[0].title, kTitle) << "an empty title is the application's";
    EXPECT_EQ(script.messages[1].style, 64 + 4096);
    EXPECT_EQ(script.messages[1].title, "Own title");

    script.inputs = {QStringLiteral("c")};
    EXPECT_EQ(ShowInputBox(QStringLiteral("Weighting?"), QString(), QStringLiteral("A")), "c");
    ASSERT_EQ(script.inputBoxes.size(), 1);
    EXPECT_EQ(script.inputBoxes[0].title, kTitle);
    EXPECT_EQ(script.inputBoxes[0].defaultText, "A");
    // Once the scripted inputs run out, the box counts as cancelled: it returns an empty string
    // and counts one unanswered box.
    EXPECT_EQ(ShowInputBox(QStringLiteral("Again?")), "") << "no scripted answer: cancelled";
    EXPECT_EQ(script.unanswered, 1);
}
