// Web pages, help files and the manual: what reaches the desktop's opener, what
// is refused, and the PDF-reader offer.

#include "HelpTesting.h"
#include "basDialogs.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using HelpTest = ShellHelpTest;

// Each case clears the recorded opens and messages, so the counts belong to that case alone. An
// accepted address reaches the opener exactly once, unchanged, with no message. A refused one
// opens nothing and gives one message: resource 19501 with its caret replaced by the address.
// Upper-case "HTTPS" is accepted. A bare host, a scheme with no host, other schemes, and a command
// with an address after it are all refused.
TEST_F(HelpTest, WebAddressesOpenOnlyWhenHttpOrHttps)
{
    struct Case {
        const char *address;
        bool opens;
    } const cases[] = {
        {"https://www.halwick.example/", true},
        {"http://www.halwick.example/products/?range=all", true},
        {"HTTPS://WWW.HALWICK.EXAMPLE/", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"xterm -e rm -rf ~", false},
        {"sh -c 'touch /tmp/x'; https://www.halwick.example/", false},
        {"javascript:alert(1)", false},
        {"ftp://files.halwick.example/hpd.dat", false},
        {"www.halwick.example", false},
        {"https://", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        opened.clear();
        shell.messages.clear();
        GetWebBrowser(QString::fromUtf8(c.address));
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.first(), QUrl(QString::fromUtf8(c.address)));
            EXPECT_TRUE(shell.messages.isEmpty());
        } else {
            EXPECT_TRUE(opened.isEmpty());
            ASSERT_EQ(shell.messages.size(), 1);
            EXPECT_EQ(shell.messages.first().prompt,
                      ReplaceIfPresent(LoadResStringEx(19501), QStringLiteral("^"), QString::fromUtf8(c.address)));
        }
    }
}

// The setting's surrounding spaces are trimmed before the address is opened. Both the no-argument
// call and the empty-argument call fall back to the configured page. A non-web scheme or an empty
// setting opens nothing and gives one exclamation box under the application title.
TEST_F(HelpTest, HomePageIsTheConfiguredAddressAndAHandEditedOneIsChecked)
{
    Options().HalwickHomePage = QStringLiteral("  https://www.halwick.example/noise/  ");
    GetWebBrowser();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://www.halwick.example/noise/")));

    opened.clear();
    for (const QString &setting : {QStringLiteral("file:///home/user/run.sh"), QString()}) {
        Options().HalwickHomePage = setting;
        shell.messages.clear();
        GetWebBrowser(QString());
        EXPECT_TRUE(opened.isEmpty()) << qPrintable(setting);
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages.first().style, MsgExclamation);
        EXPECT_EQ(shell.messages.first().title, gStrAppTitle);
    }
}

// With openerAnswers false the fake opener reports failure. The address is still handed over once,
// and then resource 19502, with the address in place of the caret, is the only prompt.
TEST_F(HelpTest, AnAddressTheDesktopCannotOpenIsReported)
{
    openerAnswers = false;
    GetWebBrowser(QStringLiteral("https://www.halwick.example/"));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(prompts(), QStringList{ReplaceIfPresent(LoadResStringEx(19502), QStringLiteral("^"),
                                                      QStringLiteral("https://www.halwick.example/"))});
}

// Each row is an input (reader present, answer to the offer, manual shipped) and the expected
// effects. Agreeing opens only the reader page (resource 10014) and not the manual. Declining
// falls through to the manual, or to the missing-file report when no manual is shipped. The offer
// appears only when no reader is found.
TEST_F(HelpTest, ManualWithAndWithoutAPdfReader)
{
    struct Case {
        const char *name;
        bool reader;
        bool agrees;   // to the offer of a reader
        bool manualShipped;
        bool offerShown;
        bool opensReaderPage;
        bool opensManual;
        bool reportsMissing;
    } const cases[] = {
        {"reader installed", true, true, true, false, false, true, false},
        {"no reader, agreed", false, true, true, true, true, false, false},
        {"no reader, declined", false, false, true, true, false, true, false},
        {"no reader, declined, no manual", false, false, false, true, false, false, true},
        {"reader installed, no manual", true, true, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        shell.messages.clear();
        // The offer is the program's own question box, answered by a script.
        DialogScript script;
        script.pdfReaderAnswers = {c.agrees};
        SetDialogScript(&script);
        // The manual is removed first, so a file shipped for an earlier case cannot satisfy a
        // later case that ships none.
        QFile::remove(ManualPath());
        if (c.manualShipped)
            shipFile(QStringLiteral("manuals/") + gStrManualFile);
        int checks = 0;
        // Counts the calls so the test can require exactly one reader check per GetManual.
        SetPdfReaderCheck([&] {
            ++checks;
            return c.reader;
        });

        GetManual();
        // The script is a local of this iteration, so it is unregistered before it goes out of
        // scope.
        SetDialogScript(nullptr);

        EXPECT_EQ(checks, 1);
        EXPECT_EQ(script.pdfReaderQuestions, c.offerShown ? 1 : 0);
        QList<QUrl> expected;
        if (c.opensReaderPage)
            expected.append(QUrl(LoadResStringEx(10014)));
        if (c.opensManual)
            expected.append(QUrl::fromLocalFile(QFileInfo(ManualPath()).absoluteFilePath()));
        EXPECT_EQ(opened, expected);
        const QString missing = ReplaceIfPresent(LoadResStringEx(8801), QStringLiteral("^"), gStrManualFile);
        EXPECT_EQ(prompts().contains(missing), c.reportsMissing);
    }
}

// The manual's file name follows the branding that InitFirm sets, and always sits under manuals/
// in the program folder.
TEST_F(HelpTest, ManualIsTheBrandingsFileInTheManualsFolder)
{
    InitFirm(QStringLiteral("Ostrander Instruments"), QStringLiteral("CorvexPro"));
    EXPECT_EQ(ManualPath(), QDir(programFolder.path()).filePath(QStringLiteral("manuals/Lumetra.pdf")));
}

// Each command runs twice. Without its file it opens nothing and shows one information box under
// the application title. After shipFile it opens exactly that path and shows no message.
TEST_F(HelpTest, HelpFilesOpenFromTheDataFolderOrAreReportedMissing)
{
    struct Case {
        const char *name;
        void (*command)();
        QString file;
        QString missingMessage;
    } const cases[] = {
        {"help", &ShowHelpFile, HelpFileName(), LoadResStringEx(6536)},
        {"acoustic terms", &ShowAcousticTerms, AcousticTermsFileName(),
         ReplaceIfPresent(LoadResStringEx(8801), QStringLiteral("^"), AcousticTermsFileName())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        shell.messages.clear();
        c.command();
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages.first().prompt, c.missingMessage);
        EXPECT_EQ(shell.messages.first().style, MsgInformation);
        EXPECT_EQ(shell.messages.first().title, gStrAppTitle);

        shell.messages.clear();
        const QString path = shipFile(c.file);
        c.command();
        EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        EXPECT_TRUE(shell.messages.isEmpty());
    }
    // Pins the text of resource 6536, which the missing-help case above compares against.
    EXPECT_EQ(LoadResStringEx(6536), QStringLiteral("Unable to display the CorvexPro help file"));
}

// The desktop's answer comes from a program; fake ones stand in for it.
TEST(PdfReaderQuery, DesktopAnswerDecides)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each case writes a shell script named after the case and passes its path to
    // DesktopHasPdfReader with a limit of 300. "no program" leaves the path absent. "never
    // answers" can only pass if that limit ends the wait with false. "checks its arguments"
    // reports a reader only when called with query default application/pdf. "fails" shows that
    // output after a non-zero exit does not count.
    struct Case {
        const char *name;
        const char *script;   // nullptr: no such program
        bool reader;
    } const cases[] = {
        {"names a reader", "echo reader.desktop", true},
        {"names none", "echo", false},
        {"fails", "echo reader.desktop; exit 1", false},
        {"no program", nullptr, false},
        {"never answers", "exec sleep 30", false},
        {"checks its arguments", "[ \"$1 $2 $3\" = 'query default application/pdf' ] && echo reader.desktop", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Spaces become hyphens, so each case gets its own file at a path without spaces.
        const QString path = dir.filePath(QString::fromUtf8(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        if (c.script) {
            QFile script(path);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
            script.close();
            // The owner-only execute bit, together with the shebang line, lets the path be run
            // directly as a program.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        EXPECT_EQ(DesktopHasPdfReader(path, 300), c.reader);
    }
}

} // namespace
