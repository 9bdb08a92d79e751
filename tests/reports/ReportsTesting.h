#pragma once
// What the protector tests share: branding and captions set, a scripted shell,
// an empty database, no database shipped with the program (a folder of its own),
// no user copy and no download installed.

#include "FakeShell.h"
#include "QtPrinters.h"
#include "HPDDownloadHook.h"
#include "basCaptions.h"
#include "basHPD.h"
#include "basPaths.h"
#include "basRegistry.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class ProtectorTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        gStrDecimalSep = QStringLiteral(".");
        gColHPDs.clear();
        SetDownloadHPDHook({});
        OpenSettings()->remove(QStringLiteral("Preferences/Correction"));
        ASSERT_TRUE(programFolder.isValid());
        SetProgramDataFolder(programFolder.path());
        removeUserCopies();
    }
    void TearDown() override
    {
        gColHPDs.clear();
        SetDownloadHPDHook({});
        gStrDecimalSep = QStringLiteral(".");
        removeUserCopies();
        SetProgramDataFolder(QString());
        ResetBranding();
    }

    static void removeUserCopies()
    {
        QFile::remove(UserHPDDatabasePath());
        QFile::remove(UserHPDDatabasePath() + QStringLiteral(".bak"));
        QDir(UserHPDDatabasePath()).removeRecursively();
    }

    QTemporaryDir programFolder;

    FakeShell shell;
};
