// A data file another copy of the program saved while this copy had it open:
// every save of this copy (File > Save, a close or quit that asks to save, the
// end of the session) says so and does what the user chooses: save over it,
// save under another name, or cancel, which leaves the file changed here and
// the other copy's change on disk.

#include "ShellTesting.h"

#include "OrdinaryUser.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace shelltest;

namespace {

const QString kPress = QStringLiteral("Press line");
const QString kGrinding = QStringLiteral("Grinding bay");

// The logs' exposure times in a data file: "Press line 8, Grinding bay 2".
QString exposureTimes(const QString &path)
{
    const QByteArray text = readBytes(path);
    return kPress + QLatin1Char(' ') + acqtest::exposureTimeIn(text, kPress) + QStringLiteral(", ") + kGrinding
        + QLatin1Char(' ') + acqtest::exposureTimeIn(text, kGrinding);
}

using acqtest::giveExposureTime;

// Another copy of the program opens the file, gives Grinding bay two hours and
// saves.
void otherCopySaves(const QString &path)
{
    clsFile other;
    other.FileName = path;
    ASSERT_TRUE(other.FileOpen());
    giveExposureTime(other, kGrinding, 2);
    other.FileSave();
    ASSERT_EQ(exposureTimes(path), kPress + QStringLiteral(" 8, ") + kGrinding + QStringLiteral(" 2"));
}

class ChangedOnDiskTest : public ShellTest {
protected:
    // The site's file, open in the main window with its node selected; another
    // copy then saved its change, and this copy gave Press line four hours.
    std::shared_ptr<clsFile> openChangedHereAndThere(mdiMain &main, const QString &name)
    {
        const QString path = writeDataFile(name, {makeDataSet(QStringLiteral("Fabrication shop"), QStringLiteral("421"),
                                                              {makeLog(0, kPress), makeLog(0, kGrinding)})});
        EXPECT_TRUE(main.OpenFile(path, true));
        const std::shared_ptr<clsFile> file = openFile(gColFiles.count());
        selectNode(QStringLiteral("F") + QString::number(file->FileId));
        otherCopySaves(path);
        giveExposureTime(*file, kPress, 4);
        script.messages.clear();
        script.fileDialogs.clear();
        return file;
    }

    // The one question asked, checked for its words and buttons.
    void expectAskedAbout(const QString &path)
    {
        ASSERT_EQ(script.messages.size(), 1) << prompts().join(QStringLiteral("\n")).toStdString();
        const DialogScript::Message &asked = script.messages.front();
        EXPECT_EQ(asked.prompt,
                  path + QStringLiteral(" was changed on disk, by another copy of CorvexPro or another program, since "
                                        "this copy opened or last saved it. Saving over it discards those "
                                        "changes.\r\n\r\nSave over it, save it under another name, or cancel?"));
        EXPECT_EQ(asked.style, MsgYesNoCancel + MsgExclamation + 512) << "Cancel is the default";
        EXPECT_EQ(asked.title, kTitle);
        EXPECT_EQ(asked.buttons, QStringList({"Save &Over It", "Save Under Another &Name...", "Cancel"}));
    }
};

} // namespace

// File > Save of a file another copy saved meanwhile asks, and each answer does
// what it says.
TEST_F(ChangedOnDiskTest, FileSaveAsksAndDoesWhatTheUserChose)
{
    mdiMain &main = shownMain();
    const QString another = dir.filePath(QStringLiteral("another name.xml"));
    const struct {
        const char *what;
        qint16 answer;
        // The file on disk after the save, and the one under the other name.
        QString onDisk, underAnotherName;
    } rows[] = {
        {"cancel", AnswerCancel, "Press line 8, Grinding bay 2", {}},
        {"save over it", AnswerYes, "Press line 4, Grinding bay 8", {}},
        {"save under another name", AnswerNo, "Press line 8, Grinding bay 2", "Press line 4, Grinding bay 8"},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        QFile::remove(another);
        const std::shared_ptr<clsFile> file = openChangedHereAndThere(main, QStringLiteral("site%1.xml").arg(++n));
        const QString path = file->FileName;
        script.answers = {row.answer};
        script.fileNames = {another};

        main.mnuFile(6)->trigger();
        ASSERT_NO_FATAL_FAILURE(expectAskedAbout(path));
        EXPECT_EQ(exposureTimes(path), row.onDisk);
        if (row.answer == AnswerCancel) {
            EXPECT_TRUE(file->IsChanged()) << "the change stays to be saved";
            EXPECT_EQ(file->FileName, path);
            EXPECT_TRUE(script.fileDialogs.isEmpty());
            // Asked again at the next save: the file on disk is not taken for this copy's.
            main.mnuFile(6)->trigger();
            EXPECT_EQ(script.messages.size(), 2);
        } else {
            EXPECT_FALSE(file->IsChanged());
            EXPECT_EQ(script.fileDialogs.size(), row.answer == AnswerNo ? 1 : 0);
            EXPECT_EQ(file->FileName, row.answer == AnswerNo ? another : path);
            EXPECT_EQ(QFileInfo::exists(another), row.answer == AnswerNo);
            if (row.answer == AnswerNo) {
                EXPECT_EQ(script.fileDialogs.front().fileName, path) << "the Save dialog of Save As";
                EXPECT_EQ(exposureTimes(another), row.underAnotherName);
            }
            // Saved, the file is this copy's: its next save asks nothing.
            giveExposureTime(*file, kPress, 5);
            main.mnuFile(6)->trigger();
            EXPECT_EQ(script.messages.size(), 1);
            EXPECT_FALSE(file->IsChanged());
        }
        script.answers = {AnswerNo};
        main.CloseFile(file);
        ASSERT_FALSE(file->IsInCollection());
    }
}

// A close, Close All, quitting and the end of the session save through the
// same question; a save the user did not let go over the other copy's change
// keeps the file open and changed, and stops the close, the quit or the logout.
TEST_F(ChangedOnDiskTest, EveryPathThatSavesAsksTheSame)
{
    mdiMain &main = shownMain();
    const struct {
        const char *what;
        std::function<bool(mdiMain &)> run;   // true when the command went through
        qint16 answer;
        bool closed;
    } rows[] = {
        {"Close, cancelled",
         [](mdiMain &m) {
             m.mnuFile(3)->trigger();
             return gColFiles.isEmpty();
         },
         AnswerCancel, false},
        {"Close All, saved over",
         [](mdiMain &m) {
             m.mnuFile(4)->trigger();
             return gColFiles.isEmpty();
         },
         AnswerYes, true},
        {"quitting, cancelled", [](mdiMain &m) { return m.close(); }, AnswerCancel, false},
        {"the end of the session, another name not given",
         [](mdiMain &m) {
             ScriptedSessionEnd request(true);
             m.CommitSessionData(request);
             return request.cancelled == 0;
         },
         AnswerNo, false},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const std::shared_ptr<clsFile> file = openChangedHereAndThere(main, QStringLiteral("site%1.xml").arg(++n));
        const QString path = file->FileName;
        // Yes to saving the changes, then the answer to the file changed on disk.
        script.answers = {AnswerYes, row.answer};
        script.fileNames.clear();

        EXPECT_EQ(row.run(main), row.closed);
        ASSERT_EQ(script.messages.size(), 2) << prompts().join(QStringLiteral("\n")).toStdString();
        script.messages.removeFirst();
        ASSERT_NO_FATAL_FAILURE(expectAskedAbout(path));
        EXPECT_EQ(file->IsInCollection(), !row.closed);
        EXPECT_EQ(file->IsChanged(), !row.closed);
        EXPECT_EQ(exposureTimes(path), row.closed ? QStringLiteral("Press line 4, Grinding bay 8")
                                                  : QStringLiteral("Press line 8, Grinding bay 2"));
        EXPECT_EQ(LoadedMainWindow(), &main);
        if (file->IsInCollection()) {
            script.answers = {AnswerNo};
            main.CloseFile(file);
        }
    }
}

// A file whose bytes are as this copy wrote them, but which can no longer be
// read (its permissions taken away): what it holds cannot be told, so it is not
// taken for changed by another hand, nor saved over. File > Save says that it
// can no longer be read, naming the file, and asks nothing; the file stays as
// it is, and changed here.
TEST_F(ChangedOnDiskTest, AFileThatCanNoLongerBeReadIsToldSoAndNotSavedOver)
{
    mdiMain &main = shownMain();
    // A folder the user running the program may write in: only the file is not to be read.
    QDir(dir.path()).mkdir(QStringLiteral("shared"));
    const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("shared")));
    ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    const QString path = writeDataFile(QStringLiteral("shared/site.xml"),
                                       {makeDataSet(QStringLiteral("Fabrication shop"), QStringLiteral("421"),
                                                    {makeLog(0, kPress)})});
    ASSERT_TRUE(main.OpenFile(path, true));
    const std::shared_ptr<clsFile> file = openFile(1);
    selectNode(QStringLiteral("F") + QString::number(file->FileId));
    giveExposureTime(*file, kPress, 4);
    const QByteArray before = readBytes(path);
    OrdinaryUser::LetOthersThrough(path);
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chmod(name.constData(), 0), 0);
    const auto restore = qScopeGuard([&name] { ::chmod(name.constData(), 0644); });
    script.messages.clear();
    {
        const OrdinaryUser user;
        ASSERT_TRUE(user.holds()) << "root could not run as another user";
        main.mnuFile(6)->trigger();
    }
    ASSERT_EQ(script.messages.size(), 1) << prompts().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(script.messages[0].prompt, QStringLiteral("There was an error saving '") + path
                                             + QStringLiteral("'\r\n\r\n75: The file can no longer be read (Permission "
                                                              "denied): what it holds now cannot be told, so it is not "
                                                              "saved over"));
    EXPECT_EQ(script.messages[0].style, MsgExclamation);
    EXPECT_TRUE(file->IsChanged());
    ::chmod(name.constData(), 0644);
    EXPECT_EQ(readBytes(path), before) << "the file as it was";
}

// A file with two names (a hard link), open here by one of them. A save puts
// a new file in place of the name it saves through, so another copy that saved
// the file through its other name since left this name's bytes as this copy
// read them, and the file no longer the other name's: File > Save says so,
// and saves only by the user's choice, as it does over a change. A name
// removed looks the same, and the words say either; a file whose other name
// still leads to it saves without a question.
TEST_F(ChangedOnDiskTest, ASaveIsToldThatTheFilesOtherNameNoLongerLeadsToIt)
{
    mdiMain &main = shownMain();
    const struct {
        const char *what;
        std::function<void(const QString &other)> meanwhile;
        bool asked;
        QString underTheOtherName;   // empty: no file there
    } rows[] = {
        {"another copy saved it through its other name", [](const QString &other) { otherCopySaves(other); }, true,
         "Press line 8, Grinding bay 2"},
        {"its other name removed", [](const QString &other) { ASSERT_TRUE(QFile::remove(other)); }, true, {}},
        {"its other name as it was", [](const QString &) {}, false, "Press line 8, Grinding bay 8"},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = writeDataFile(QStringLiteral("linked%1.xml").arg(++n),
                                           {makeDataSet(QStringLiteral("Fabrication shop"), QStringLiteral("421"),
                                                        {makeLog(0, kPress), makeLog(0, kGrinding)})});
        const QString other = dir.filePath(QStringLiteral("other name %1.xml").arg(n));
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        ASSERT_TRUE(main.OpenFile(path, true));
        const std::shared_ptr<clsFile> file = openFile(gColFiles.count());
        selectNode(QStringLiteral("F") + QString::number(file->FileId));
        ASSERT_NO_FATAL_FAILURE(row.meanwhile(other));
        giveExposureTime(*file, kPress, 4);
        script.messages.clear();
        script.answers = {AnswerYes};

        main.mnuFile(6)->trigger();
        if (row.asked) {
            ASSERT_EQ(script.messages.size(), 1);
            EXPECT_EQ(script.messages.front().prompt,
                      path + QStringLiteral(" had another name as well (a hard link to the same file) when this copy "
                                            "opened it, and that name no longer leads to this file: since then, another "
                                            "copy of CorvexPro or another program saved the file under that name, or "
                                            "the name was removed. Saving here leaves what is under that name as it "
                                            "is.\r\n\r\nSave over it, save it under another name, or cancel?"));
            EXPECT_EQ(script.messages.front().buttons,
                      QStringList({"Save &Over It", "Save Under Another &Name...", "Cancel"}));
        } else {
            EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(QStringLiteral("\n")).toStdString();
        }
        EXPECT_FALSE(file->IsChanged());
        EXPECT_EQ(exposureTimes(path), QStringLiteral("Press line 4, Grinding bay 8"));
        if (row.underTheOtherName.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(other));
        else
            EXPECT_EQ(exposureTimes(other), row.underTheOtherName);
        main.CloseFile(file);
    }
}
