// Shared main of the test programs. Settings and data go to a temporary folder
// made for this run, so no test reads or writes a real user's settings, and the
// locale is the same on every machine.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdlib>

#ifdef TEST_MAIN_WIDGETS
#include "LayoutFont.h"

// The program's own application object: a window test sees what an event
// handler throws as the program does.
#include "CorvexApplication.h"
using TestApplication = CorvexApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    // The texts the tests expect are those of the C locale (a point before the
    // decimals, dates with slashes), whatever the language of the machine they
    // run on; a test of another locale chooses it itself. CORVEX_TEST_LOCALE
    // runs a program in another (the random journeys check what they read back
    // against what the program holds, in any locale).
    const QByteArray locale = qgetenv("CORVEX_TEST_LOCALE");
    qputenv("LC_ALL", locale.isEmpty() ? QByteArray("C.UTF-8") : locale);
#ifdef TEST_MAIN_WIDGETS
    // Widget tests draw offscreen unless told to use a real (virtual) display.
    const QByteArray platform = qgetenv("CORVEX_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
#ifdef TEST_MAIN_WIDGETS
    // The font the program's start-up chooses, so that windows measure as users see them.
    ApplyLayoutFont();
#endif
    return RUN_ALL_TESTS();
}
