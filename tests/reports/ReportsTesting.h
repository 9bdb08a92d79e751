#pragma once
// What the protector tests share: branding and captions set, a scripted shell,
// an empty database and no download installed.

#include "FakeShell.h"
#include "HPDDownloadHook.h"
#include "basCaptions.h"
#include "basHPD.h"
#include "basRegistry.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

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
        QFile::remove(UserHPDDatabasePath());
    }
    void TearDown() override
    {
        gColHPDs.clear();
        SetDownloadHPDHook({});
        gStrDecimalSep = QStringLiteral(".");
        QFile::remove(UserHPDDatabasePath());
        ResetBranding();
    }

    FakeShell shell;
};
