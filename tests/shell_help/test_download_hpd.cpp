// The protector database download, served by a loopback https server: what is
// written, what is refused, and that a refusal changes neither the file nor the
// database in memory.

#include "HelpTesting.h"
#include "TlsTestServer.h"
#include "frmProgress.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The 41 fields after a protector's name: type, the standard octave set, HML,
// SNR, the US octave set and NRR.
const QByteArray kFields =
    ",0,20.1,3.1,22.4,3.3,25,2.9,28.7,3.5,30.2,3.2,33.9,3.6,40.3,4.1,38.6,4.4,1,30,25,22,1,29"
    ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";

// Appends the name, kFields and the line end. An empty name gives the fixed part alone, which
// databaseOfSize uses to measure that part.
QByteArray protectorLine(const QByteArray &name, const QByteArray &end = "\n")
{
    return name + kFields + end;
}

// A database of `count` protectors, LF line ends only.
QByteArray database(int count, const QByteArray &prefix = "Plug ")
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += protectorLine(prefix + QByteArray::number(i));
    return text;
}

// One protector whose line (with its LF) is exactly `size` bytes.
QByteArray databaseOfSize(qsizetype size)
{
    // The line with no name measures the fields plus LF, and 'P' bytes fill the rest as the name.
    // For size 1001 the name is 1001 minus that length. The size must be at least that length.
    const QByteArray line = protectorLine("");
    return protectorLine(QByteArray(size - line.size(), 'P'));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists the names in the order gColHPDs holds them, which is the order the tests compare against.
QStringList names()
{
    QStringList list;
    for (const auto &entry : gColHPDs)
        list.append(entry.item->Name);
    return list;
}

class DownloadTest : public ShellHelpTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the options and data folder exist before the server
        // address is written into Options().
        ShellHelpTest::SetUp();
        QString error;
        ASSERT_TRUE(server.start(&error)) << qPrintable(error);
        // A 10-second timeout keeps a hung request from blocking the suite; the stall case
        // shortens it for itself.
        baseSettings.timeout = std::chrono::milliseconds(10000);
        // Without this configuration the self-signed certificate is refused, which the
        // untrusted-certificate case shows by resetting it.
        baseSettings.sslConfiguration = server.clientConfiguration();
        SetHPDDownloadSettings(baseSettings);
        // url() with its default path, so every download asks for /datafiles/hpd-ansi.dat, which
        // the first test checks in requestLines.
        Options().DownloadHPDHMLLocation = server.url().toString();
        // What the user sees while the request is served.
        server.onRequest = [this] {
            // Runs inside the server's readyRead handler while the download waits, so it sees the
            // progress window as it is mid-transfer. A test that sets its own onRequest replaces
            // this.
            frmProgress *w = frmProgress::Loaded();
            progressShown = w && w->isVisible();
            if (progressShown)
                progressText = w->lblProgress()->text();
        };
    }

    // The user's copy as it was before the download, loaded.
    void installOldDatabase()
    {
        // Uses CR LF line ends, unlike the LF-only downloads, so comparing a file against oldBytes
        // shows whether it was rewritten.
        oldBytes = database(2, "Old plug ").replace("\n", "\r\n");
        QDir().mkpath(QFileInfo(UserHPDDatabasePath()).absolutePath());
        QFile file(UserHPDDatabasePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(oldBytes);
        file.close();
        // Loading puts the two old protectors in gColHPDs, which expectUnchanged checks after a
        // refusal.
        ASSERT_TRUE(LoadHPDDatabase(false));
        ASSERT_EQ(names(), (QStringList{"Old plug 1", "Old plug 2"}));
    }

    // The old copy, the old protectors and no backup: nothing was replaced.
    void expectUnchanged()
    {
        EXPECT_EQ(readFile(UserHPDDatabasePath()), oldBytes);
        EXPECT_EQ(names(), (QStringList{"Old plug 1", "Old plug 2"}));
        // A backup exists only when a replacement went ahead.
        EXPECT_FALSE(QFileInfo::exists(UserHPDDatabasePath() + QStringLiteral(".bak")));
    }

    // The message after the question, which the test answers with OK.
    FakeShell::Message onlyMessageAfterQuestion()
    {
        // The first message is the confirmation question. With fewer than two messages an empty
        // Message is returned, so the caller's checks fail instead of reading past the end.
        EXPECT_EQ(shell.messages.size(), 2);
        if (shell.messages.size() < 2)
            return {};
        EXPECT_EQ(shell.messages.first().prompt, LoadResStringEx(4818));
        return shell.messages.at(1);
    }

    TlsTestServer server;
    HPDDownloadSettings baseSettings;   // trusting the test server
    QByteArray oldBytes;
    bool progressShown = false;
    QString progressText;
};

TEST_F(DownloadTest, LineFeedOnlyDatabaseIsWrittenWithCrLfAndTheOldKeptAsBackup)
{
    installOldDatabase();
    // Twelve protectors followed by two blank lines; the stored file must hold only the twelve
    // lines, with CR LF ends.
    server.answer.body = database(12) + "\n\n";
    shell.answers = {AnswerOk};

    EXPECT_TRUE(DownloadHPDDatabase(false));

    QByteArray expected = database(12);
    expected.replace("\n", "\r\n");
    EXPECT_EQ(readFile(UserHPDDatabasePath()), expected);
    // The old CR LF bytes move to the backup unchanged.
    EXPECT_EQ(readFile(UserHPDDatabasePath() + QStringLiteral(".bak")), oldBytes);
    ASSERT_EQ(gColHPDs.count(), 12);
    EXPECT_EQ(names().first(), QStringLiteral("Plug 1"));
    EXPECT_EQ(server.requestLines, QList<QByteArray>{"GET /datafiles/hpd-ansi.dat HTTP/1.1"});

    ASSERT_EQ(shell.messages.size(), 2);
    EXPECT_EQ(shell.messages.at(0).prompt, LoadResStringEx(4818));
    EXPECT_EQ(shell.messages.at(0).style, 289);
    EXPECT_EQ(shell.messages.at(1).prompt, QStringLiteral("Download Complete"));
    EXPECT_EQ(shell.messages.at(1).style, MsgInformation);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(progressText, QStringLiteral("Downloading In Progress"));
    // The progress window is gone once the download returns.
    EXPECT_EQ(frmProgress::Loaded(), nullptr);
}

TEST_F(DownloadTest, WithoutAUserCopyTheDownloadBecomesOneAndTheShippedCopyStays)
{
    // A copy in the program data folder only. The download must land at the user path and leave
    // this file's bytes alone.
    const QString shipped = shipFile(HPDDatabaseFileName(), database(1, "Shipped ").replace("\n", "\r\n"));
    const QByteArray shippedBytes = readFile(shipped);
    server.answer.body = database(20);

    EXPECT_TRUE(DownloadHPDDatabase(false));

    // After the download, the database path resolves to the user copy.
    EXPECT_EQ(HPDDatabasePath(), UserHPDDatabasePath());
    EXPECT_EQ(gColHPDs.count(), 20);
    EXPECT_EQ(readFile(shipped), shippedBytes);
    // With no earlier user copy there is nothing to back up.
    EXPECT_FALSE(QFileInfo::exists(UserHPDDatabasePath() + QStringLiteral(".bak")));
}

// A database in UTF-8 marked with a byte-order mark: the mark is no part of the
// first name, and every name reads as it was written.
TEST_F(DownloadTest, AUtf8DatabaseWithAByteOrderMarkKeepsItsNames)
{
    installOldDatabase();
    // A byte-order mark, two names containing multi-byte UTF-8 characters, then ten plain
    // protectors: 12 in all.
    const QByteArray body = "\xEF\xBB\xBF" + protectorLine("Geh\xC3\xB6rschutz") + protectorLine("\xC5\x81ukasz plug")
        + database(10);
    server.answer.body = body;
    shell.answers = {AnswerOk};

    EXPECT_TRUE(DownloadHPDDatabase(false));

    ASSERT_EQ(gColHPDs.count(), 12);
    EXPECT_EQ(names().mid(0, 3), (QStringList{QStringLiteral("Geh\u00f6rschutz"), QStringLiteral("\u0141ukasz plug"),
                                              QStringLiteral("Plug 1")}));
    // The stored file keeps the mark and every byte as sent; only LF becomes CR LF.
    EXPECT_EQ(readFile(UserHPDDatabasePath()), QByteArray(body).replace("\n", "\r\n"));
}

TEST_F(DownloadTest, DownloadsOfFewerThan1001BytesAreRefused)
{
    struct Case {
        qsizetype size;
        bool accepted;
    } const cases[] = {{1000, false}, {1001, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        // Each case reinstalls the old copy and clears the messages and the backup, so the cases
        // do not share state.
        installOldDatabase();
        shell.messages.clear();
        QFile::remove(UserHPDDatabasePath() + QStringLiteral(".bak"));
        server.answer.body = databaseOfSize(c.size);
        // Checks the body itself, so a wrong helper length cannot quietly test a different size.
        ASSERT_EQ(server.answer.body.size(), c.size);

        EXPECT_EQ(DownloadHPDDatabase(false), c.accepted);

        if (c.accepted) {
            EXPECT_EQ(gColHPDs.count(), 1);
            continue;
        }
        expectUnchanged();
        const FakeShell::Message refused = onlyMessageAfterQuestion();
        EXPECT_EQ(refused.prompt, QStringLiteral("Hearing Protector Database could not be downloaded!\r\n"
                                                 "Please contact Halwick"));
        EXPECT_EQ(refused.style, MsgInformation);
        EXPECT_EQ(refused.title, gStrAppTitle);
    }
}

TEST_F(DownloadTest, APageThatIsNotADatabaseChangesNothing)
{
    // Padded past 3000 bytes so the size check passes and only the content can cause the refusal.
    QByteArray errorPage = "<!DOCTYPE html><html><head><title>Sign in to the network</title></head><body>";
    while (errorPage.size() < 3000)
        errorPage += "<p>Please accept the terms of use to continue.</p>\n";
    errorPage += "</body></html>\n";
    struct Case {
        const char *name;
        QByteArray body;
    } const cases[] = {
        {"a login page", errorPage},
        {"a database with a damaged line", database(10) + "Broken,0,abc\n" + database(5)},
        {"only line ends and control bytes", QByteArray(600, '\n') + QByteArray(600, '\t')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        installOldDatabase();
        shell.messages.clear();
        server.answer.body = c.body;

        EXPECT_FALSE(DownloadHPDDatabase(false));

        expectUnchanged();
        const FakeShell::Message refused = onlyMessageAfterQuestion();
        // Only the start is fixed, since the refusal may add detail after the resource text.
        EXPECT_TRUE(refused.prompt.startsWith(LoadResStringEx(4836))) << qPrintable(refused.prompt);
        EXPECT_EQ(frmProgress::Loaded(), nullptr);
    }
}

TEST_F(DownloadTest, TransferFailuresAreReportedAndChangeNothing)
{
    const QString failureTitle = QStringLiteral("A Message From Halwick");
    struct Case {
        const char *name;
        std::function<void(TlsTestServer &, HPDDownloadSettings &)> arrange;
        QString message;   // what the failure says, after "<number>: "
        bool contains = false;
    } const cases[] = {
        {"a server that stalls",
         [](TlsTestServer &s, HPDDownloadSettings &settings) {
             // The server holds the request and the 300 ms timeout ends it; the message states
             // that time as 0.3 seconds.
             s.answer.stall = true;
             settings.timeout = std::chrono::milliseconds(300);
         },
         QStringLiteral("4: The server did not send the file within 0.3 seconds.")},
        {"a missing file",
         [](TlsTestServer &s, HPDDownloadSettings &) {
             s.answer.status = 404;
             s.answer.reason = "Not Found";
             // A body that would pass as a database, so only the status causes the refusal.
             s.answer.body = database(20);
         },
         QStringLiteral("404: Not Found")},
        {"a file larger than a database can be",
         [](TlsTestServer &s, HPDDownloadSettings &settings) {
             s.answer.body = database(200);
             // Two hundred lines exceed 4096 bytes, so the transfer is stopped at the cap.
             settings.maxBytes = 4096;
         },
         QStringLiteral("299: The download was stopped: it is larger than 4096 bytes, far more than a hearing "
                        "protector database holds.")},
        {"a certificate nobody trusts",
         [](TlsTestServer &s, HPDDownloadSettings &settings) {
             s.answer.body = database(20);
             // Without the configuration that trusts the test certificate, the handshake fails.
             // Only the message's start is fixed, because the TLS backend's text follows it.
             settings.sslConfiguration.reset();
         },
         QStringLiteral("6: SSL handshake failed"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        installOldDatabase();
        shell.messages.clear();
        // The answer is reset for each case, so one case's stall or status does not carry into the
        // next.
        server.answer = {};
        // Each case edits a copy of baseSettings, so its timeout or cap applies to that case only.
        HPDDownloadSettings settings = baseSettings;
        c.arrange(server, settings);
        SetHPDDownloadSettings(settings);

        EXPECT_FALSE(DownloadHPDDatabase(false));

        expectUnchanged();
        const FakeShell::Message failure = onlyMessageAfterQuestion();
        if (c.contains)
            EXPECT_TRUE(failure.prompt.startsWith(c.message)) << qPrintable(failure.prompt);
        else
            EXPECT_EQ(failure.prompt, c.message);
        EXPECT_EQ(failure.title, failureTitle);
        EXPECT_EQ(failure.style, MsgInformation);
        EXPECT_EQ(frmProgress::Loaded(), nullptr);
    }
}

TEST_F(DownloadTest, OnlyHttpsAddressesAreFetched)
{
    // Plain http to the same server, a file URL, a bare file name and an empty string: none of
    // them is https.
    for (const QString &address : {QStringLiteral("http://127.0.0.1:%1/datafiles/hpd-ansi.dat")
                                       .arg(server.url().port()),
                                   QStringLiteral("file:///etc/hosts"), QStringLiteral("hpd-ansi.dat"),
                                   QString()}) {
        SCOPED_TRACE(qPrintable(address));
        installOldDatabase();
        shell.messages.clear();
        Options().DownloadHPDHMLLocation = address;
        server.answer.body = database(20);

        EXPECT_FALSE(DownloadHPDDatabase(false));

        expectUnchanged();
        // No request reaches the server for any of these addresses.
        EXPECT_TRUE(server.requestLines.isEmpty());
        const FakeShell::Message refused = onlyMessageAfterQuestion();
        // The refusal shows the address in place of ^ in the resource text.
        EXPECT_EQ(refused.prompt, ReplaceIfPresent(LoadResStringEx(19503), QStringLiteral("^"), address));
        EXPECT_EQ(refused.title, QStringLiteral("A Message From Halwick"));
    }
}

TEST_F(DownloadTest, CancelAtTheQuestionFetchesNothing)
{
    installOldDatabase();
    server.answer.body = database(20);
    shell.answers = {AnswerCancel};

    EXPECT_FALSE(DownloadHPDDatabase(false));

    EXPECT_TRUE(server.requestLines.isEmpty());
    // Only the question is shown; nothing is reported after a cancel.
    EXPECT_EQ(shell.messages.size(), 1);
    expectUnchanged();
}

TEST_F(DownloadTest, FromTheProtectorDialogNoProgressWindowOrCompletionMessage)
{
    installOldDatabase();
    server.answer.body = database(15);
    InstallDownloadHPD();

    // The dialog's button reaches the download through its hook.
    EXPECT_TRUE(DownloadHPD(true));

    EXPECT_EQ(server.requestLines.size(), 1);
    // The hook path shows no progress window while the request is served, and only the question is
    // shown, with no completion message.
    EXPECT_FALSE(progressShown);
    EXPECT_EQ(gColHPDs.count(), 15);
    EXPECT_EQ(readFile(UserHPDDatabasePath() + QStringLiteral(".bak")), oldBytes);
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages.first().prompt, LoadResStringEx(4818));

    // Its failures are still told.
    shell.messages.clear();
    // Five bytes, under the size floor, so this download is refused.
    server.answer.body = "short";
    EXPECT_FALSE(DownloadHPD(true));
    EXPECT_FALSE(progressShown);
    ASSERT_EQ(shell.messages.size(), 2);
    EXPECT_EQ(shell.messages.at(1).prompt, LoadResStringEx(4836));
}

TEST_F(DownloadTest, CancelInTheProgressWindowStopsTheDownloadAndChangesNothing)
{
    installOldDatabase();
    server.answer.stall = true;
    // Replaces the fixture's onRequest. The zero timer runs the click from the event loop after
    // the handler returns, while the download still waits on the stalled server.
    server.onRequest = [] {
        // The user gives up while the server keeps the request waiting.
        QTimer::singleShot(0, [] {
            if (frmProgress *w = frmProgress::Loaded())
                QTest::mouseClick(w->cmdCancel(), Qt::LeftButton);
        });
    };

    EXPECT_FALSE(DownloadHPDDatabase(false));

    expectUnchanged();
    EXPECT_EQ(shell.messages.size(), 1);   // the question only: a cancel needs no message
    EXPECT_EQ(server.requestLines.size(), 1);
}

TEST_F(DownloadTest, ASecondDownloadWhileOneRunsIsTurnedAway)
{
    installOldDatabase();
    server.answer.body = database(20);
    bool second = true;
    // Started from inside the server's handler, while the first download waits for its reply; it
    // must return false without sending a request of its own.
    server.onRequest = [&] { second = DownloadHPDDatabase(true); };

    EXPECT_TRUE(DownloadHPDDatabase(false));

    EXPECT_FALSE(second);
    // Only the first download's request reached the server.
    EXPECT_EQ(server.requestLines.size(), 1);
    EXPECT_EQ(shell.messages.size(), 2);   // one question, one "Download Complete"
    EXPECT_EQ(gColHPDs.count(), 20);
}

TEST_F(DownloadTest, ABackupThatCannotBeWrittenStopsTheReplacement)
{
    installOldDatabase();
    // A folder where the backup would go: no file can be written there.
    ASSERT_TRUE(QDir().mkpath(UserHPDDatabasePath() + QStringLiteral(".bak")));
    server.answer.body = database(20);

    EXPECT_FALSE(DownloadHPDDatabase(false));

    // The old file and old protectors stay. The backup is not checked, since the folder is already
    // there.
    EXPECT_EQ(readFile(UserHPDDatabasePath()), oldBytes);
    EXPECT_EQ(names(), (QStringList{"Old plug 1", "Old plug 2"}));
    const FakeShell::Message failure = onlyMessageAfterQuestion();
    // Only the number and the colon are fixed; the text after them is not checked.
    EXPECT_TRUE(failure.prompt.startsWith(QStringLiteral("75: "))) << qPrintable(failure.prompt);
    EXPECT_EQ(failure.title, QStringLiteral("A Message From Halwick"));
}

// Every line-break form becomes one CR LF. LF CR and CR LF each count as one break, while two
// equal break bytes in a row make an empty line. Control bytes other than line ends are dropped,
// yet a dropped byte still keeps a CR and an LF apart as two breaks. Bytes above 127 stay. In
// these cases the output ends in a single CR LF, even for empty input.
TEST(HPDText, LineEndsAndControlCharacters)
{
    struct Case {
        const char *name;
        QByteArray in;
        QByteArray out;
    } const cases[] = {
        {"LF only", "a\nb\n", "a\r\nb\r\n"},
        {"CR LF kept", "a\r\nb", "a\r\nb\r\n"},
        {"LF CR one break", "a\n\rb", "a\r\nb\r\n"},
        {"CR alone", "a\rb", "a\r\nb\r\n"},
        {"CR CR an empty line", "a\r\rb", "a\r\n\r\nb\r\n"},
        {"LF LF an empty line", "a\n\nb", "a\r\n\r\nb\r\n"},
        {"CR LF CR LF an empty line", "a\r\n\r\nb", "a\r\n\r\nb\r\n"},
        {"leading line end", "\na", "\r\na\r\n"},
        {"two trailing breaks end in one", "a\r\n\r\n", "a\r\n"},
        {"tab and other controls dropped", "a\tb\x01" "c\x1f", "abc\r\n"},
        {"a dropped byte parts a pair", "a\r\t\nb", "a\r\n\r\nb\r\n"},
        {"bytes above 127 kept", "Ger\xe4uschschutz\n", "Ger\xe4uschschutz\r\n"},
        {"nothing", "", "\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NormaliseHPDText(c.in), c.out);
    }
}

} // namespace
