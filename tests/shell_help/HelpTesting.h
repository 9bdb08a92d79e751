/*
 * SetUp puts every global the help code reads into a known state before each test, and TearDown
 * undoes it in roughly reverse order. The fixture's members hold what the fakes record. Each URL
 * the code opens is appended to opened, and the opener replies with whatever openerAnswers holds
 * at the time of the call, so a test can change the reply before the code opens anything.
 */
#pragma once
// What the help and download tests share: the branding, a scripted shell, fresh
// options, a program data folder of their own and no user copy of the protector
// database.

#include "FakeShell.h"
#include "HPDDownloadHook.h"
#include "basDownloadHPD.h"
#include "basHPD.h"
#include "basHelp.h"
#include "basPaths.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsOptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class ShellHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        gObjOptions = std::make_unique<clsOptions>();
        // An invalid temporary folder stops SetUp here, before the program data folder is pointed
        // at it.
        ASSERT_TRUE(programFolder.isValid());
        SetProgramDataFolder(programFolder.path());
        gColHPDs.clear();
        removeUserCopies();
        SetUrlOpener([this](const QUrl &url) {
            opened.append(url);
            return openerAnswers;
        });
        SetPdfReaderCheck({});
        SetDownloadHPDHook({});
        SetHPDDownloadSettings({});
    }
    void TearDown() override
    {
        SetUrlOpener({});
        SetPdfReaderCheck({});
        SetDownloadHPDHook({});
        SetHPDDownloadSettings({});
        gColHPDs.clear();
        removeUserCopies();
        SetProgramDataFolder(QString());
        gObjOptions.reset();
        ResetBranding();
    }

    static void removeUserCopies()
    {
        QFile::remove(UserHPDDatabasePath());
        QFile::remove(UserHPDDatabasePath() + QStringLiteral(".bak"));
        // The backup may be a file or a folder (the backup-failure test makes it a folder), so
        // both forms are removed.
        QDir(UserHPDDatabasePath() + QStringLiteral(".bak")).removeRecursively();
    }

    // A file of the program's data folder, with its folders.
    QString shipFile(const QString &relativePath, const QByteArray &bytes = "content")
    {
        // relativePath may contain folders, which mkpath creates first. A failed open is only an
        // EXPECT, so the path is still returned.
        const QString path = QDir(programFolder.path()).filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QStringList prompts() const
    {
        QStringList list;
        for (const FakeShell::Message &m : shell.messages)
            list.append(m.prompt);
        return list;
    }

    QTemporaryDir programFolder;
    FakeShell shell;
    QList<QUrl> opened;
    bool openerAnswers = true;
};
