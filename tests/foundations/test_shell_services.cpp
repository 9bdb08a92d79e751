/*
 * Checks how message boxes, status panels and menu refreshes reach a shell while a FakeShell
 * exists, and that the same calls return at once when no shell exists. The FakeShell records each
 * message's title and style, the panels it is sent and each refresh. It also answers questions
 * from a queue of answers the test fills in.
 */
#include "FakeShell.h"
#include "basSoftwareByFirm.h"

#include <gtest/gtest.h>

TEST(ShellServicesTest, MessageTitleAndModality)
{
    InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
    FakeShell shell;
    ShowMessage(QStringLiteral("plain"), MsgExclamation);
    // While the shell is busy, the next message's style gains MsgSystemModal on top of the style
    // asked for.
    shell.busy = true;
    ShowMessage(QStringLiteral("busy"), MsgInformation, QStringLiteral("Title"));
    ASSERT_EQ(shell.messages.size(), 2);
    // With no title given, the message takes the application title that was passed to InitFirm.
    EXPECT_EQ(shell.messages[0].title, QStringLiteral("CorvexPro"));
    EXPECT_EQ(shell.messages[0].style, MsgExclamation);
    EXPECT_EQ(shell.messages[1].title, QStringLiteral("Title"));
    EXPECT_EQ(shell.messages[1].style, MsgInformation | MsgSystemModal);
    ResetBranding();
}

TEST(ShellServicesTest, WithoutShellNothingBlocks)
{
    // The earlier test's FakeShell has gone out of scope, so no shell is set. Each call below must
    // return without waiting, and ShowMessage answers AnswerOk.
    ASSERT_EQ(GetShellServices(), nullptr);
    EXPECT_TRUE(NoLogsBusy());
    EXPECT_EQ(ShowMessage(QStringLiteral("nobody listens")), AnswerOk);
    EnableMenusAndButtons(-1);
    SetStatusPanel(QStringLiteral("Status"), QStringLiteral("x"));
}

TEST(ShellServicesTest, ForwardsPanelsRefreshesAndAnswers)
{
    FakeShell shell;
    // The shell takes its answer from this queue, so the yes/no question gets AnswerNo.
    shell.answers = {AnswerNo};
    EXPECT_EQ(ShowMessage(QStringLiteral("q"), MsgYesNo), AnswerNo);
    SetStatusPanel(QStringLiteral("Error"), QStringLiteral("53: File not found"));
    EnableMenusAndButtons();
    EXPECT_EQ(shell.panels.value(QStringLiteral("Error")), QStringLiteral("53: File not found"));
    // EnableMenusAndButtons with no argument is recorded as a refresh of -1.
    EXPECT_EQ(shell.refreshes, QList<qint32>{-1});
}
