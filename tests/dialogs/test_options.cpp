// The Settings dialog in its three modes, driven offscreen as a user would, with
// the options, logs and window actions handed over by the caller.

#include "DialogTesting.h"

#include "DialogSupport.h"
#include "OtherCopyLock.h"
#include "SaveLock.h"
#include "Twips.h"
#include "basModelRules.h"
#include "basPlotRules.h"
#include "basStrings.h"
#include "clsLogOptions.h"
#include "frmBrowse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace dlgtest;

namespace {

// Adds nothing to the shared fixture, so every test starts with an empty settings file, fresh
// program options, an empty serial port table and no port check.
class OptionsTest : public DialogTest {};

// Clicks the tab's header as a user would, instead of calling setCurrentIndex, and then checks
// that the tab became current; a hidden or disabled tab would not take the click and the check
// would fail.
void showTab(frmOptions &dlg, int index)
{
    auto *tabs = control<QTabWidget>(dlg, QStringLiteral("tabSettings"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    EXPECT_EQ(tabs->currentIndex(), index);
}

QAbstractButton *button(frmOptions &dlg, const QString &name) { return control<QAbstractButton>(dlg, name); }
// Plot boxes are found by their index, as chkPlot_0, chkPlot_1 and so on. The tests use that index
// as the parameter's place: box 0 is Leq, box 2 is Lmax, and boxes 15 and 16 are the first two Ln
// places.
QCheckBox *plotBox(frmOptions &dlg, int i) { return control<QCheckBox>(dlg, QStringLiteral("chkPlot_%1").arg(i)); }

// Lists the item texts in their order, so that a whole list can be compared with a QStringList
// literal in a single expectation.
QStringList items(QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i));
    return list;
}

// Uses isTabVisible rather than count, because the modes hide the tabs they leave out instead of
// removing them. The result is the captions of the shown tabs, in order.
QStringList visibleTabs(frmOptions &dlg)
{
    auto *tabs = control<QTabWidget>(dlg, QStringLiteral("tabSettings"));
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
            shown.append(tabs->tabText(i));
    return shown;
}

// ---------------------------------------------------------------------------
// Exposure time

TEST_F(OptionsTest, ExposureTimeTypedIsShownAsHoursMinutesAndSecondsOnLeavingTheBox)
{
    // The entries show how a typed time is read. "8" or "24" is a number of hours. Four digits, as
    // "0830", are hours and minutes, giving 08:30:00. With a colon, "8:30" is minutes and seconds,
    // giving 00:08:30. Text past 24 hours, a part out of range ("7:75") or text that is no time at
    // all is emptied.
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {
        {"8", "08:00:00"}, {"0830", "08:30:00"}, {"8:30", "00:08:30"}, {"08:30:00", "08:30:00"}, {"24", "24:00:00"},
        {"0", "00:00:00"}, {"25", ""},          {"7:75", ""},             {"abc", ""},
    };
    whenShown<frmOptions>([&](frmOptions &dlg) {
        showTab(dlg, 2);
        auto *box = control<QLineEdit>(dlg, QStringLiteral("txtExposureTime"));
        // The box opens on the defaults' 8 hours, because the fixture made fresh options.
        EXPECT_EQ(box->text(), QStringLiteral("08:00:00")) << "the 8 hours of a new program";
        for (const auto &c : cases) {
            typeInto(box, QString::fromLatin1(c.typed));
            EXPECT_EQ(box->text(), QString::fromLatin1(c.shown)) << c.typed;
        }
        click(button(dlg, QStringLiteral("cmdCancel")));
    });
    // Cancel answers false, and the stored exposure time keeps its 8 hours although the box showed
    // other values while the test typed.
    EXPECT_FALSE(frmOptions::ShowFromToolsMenu(1000, 700));
    EXPECT_FLOAT_EQ(Options().objLogOptions().ExposureTime, 8.0f);
}

TEST_F(OptionsTest, OkWithAnExposureTimeOutsideTheDayShowsTheErrorAndKeepsTheDialogOpen)
{
    const QString expected = LoadResStringEx(5038);
    // Only the start of the message is fixed here, so the test does not depend on the rest of its
    // wording.
    ASSERT_TRUE(expected.startsWith(QStringLiteral("Invalid entry - Exposure length must be")));
    whenShown<frmOptions>([&](frmOptions &dlg) {
        showTab(dlg, 2);
        auto *box = control<QLineEdit>(dlg, QStringLiteral("txtExposureTime"));
        auto *company = control<QLineEdit>(dlg, QStringLiteral("txtCompany"));
        // The company is set directly, so that each refusal below can be checked to keep an
        // unrelated edit in place.
        company->setText(QStringLiteral("Changed Ltd"));
        // Zero, empty and non-time entries are each refused with exactly one exclamation message.
        // After each one the dialog stays open and the company edit stays as it was. The message
        // list is cleared before every entry, so each count starts at zero.
        for (const char *typed : {"00:00:00", "", "abc"}) {
            shell.messages.clear();
            typeInto(box, QString::fromLatin1(typed), false);
            click(button(dlg, QStringLiteral("cmdOK")));
            ASSERT_EQ(shell.messages.size(), 1) << typed;
            EXPECT_EQ(shell.messages[0].prompt, expected);
            EXPECT_EQ(shell.messages[0].title, QStringLiteral("Error"));
            EXPECT_EQ(shell.messages[0].style, MsgExclamation);
            EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open after " << typed;
            EXPECT_EQ(company->text(), QStringLiteral("Changed Ltd"));
        }
        // 24 hours is the longest day there is, and it is accepted.
        typeInto(box, QStringLiteral("24:00:00"), false);
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    // Once 24:00:00 is accepted, OK answers true. Both the time and the company edit made before
    // the refusals are kept in the program's options.
    EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700));
    EXPECT_FLOAT_EQ(Options().objLogOptions().ExposureTime, 24.0f);
    EXPECT_EQ(Options().CompanyName, QStringLiteral("Changed Ltd"));
}

// ---------------------------------------------------------------------------
// Hearing-protector rule and method

TEST_F(OptionsTest, MethodListFollowsTheRule)
{
    const QStringList hse = {QStringLiteral("Auto"), QStringLiteral("HML"), QStringLiteral("SNR")};
    const QStringList us = {QStringLiteral("Auto"), QStringLiteral("NRR")};
    // Each case gives a stored rule, the radio button index that should show it, the method list
    // that rule offers, and the method that should be selected. The HSE rule offers HML and SNR,
    // and both US rules offer NRR. A stored method the rule does not offer falls back to Auto. A
    // rule number outside the known ones shows the first button, HSE.
    const struct {
        qint16 rule;
        const char *stored;
        int shownRule;
        QStringList list;
        const char *selected;
    } cases[] = {
        {clsOptions::eHPDModeEUHSE, "", 0, hse, "Auto"},
        {clsOptions::eHPDModeEUHSE, "SNR", 0, hse, "SNR"},
        {clsOptions::eHPDModeUSOSHA, "NRR", 1, us, "NRR"},
        {clsOptions::eHPDModeUSNIOSH, "HML", 2, us, "Auto"},
        // Hand-edited settings: a rule and a method that do not exist.
        {7, "Bogus", 0, hse, "Auto"},
        {-1, "NRR", 0, hse, "Auto"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "rule " << c.rule << ", method " << c.stored);
        // The values are set on the program's options before the dialog opens, so the dialog reads
        // them in when it is built.
        Options().HPDCalc = c.rule;
        Options().HPDCalcMethod = QString::fromLatin1(c.stored);
        whenShown<frmOptions>([&](frmOptions &dlg) {
            auto *method = control<QComboBox>(dlg, QStringLiteral("cboCalcMethod"));
            EXPECT_TRUE(control<QRadioButton>(dlg, QStringLiteral("optHPD_%1").arg(c.shownRule))->isChecked());
            EXPECT_EQ(items(method), c.list);
            EXPECT_EQ(method->currentText(), QString::fromLatin1(c.selected));
            click(button(dlg, QStringLiteral("cmdCancel")));
        });
        frmOptions::ShowFromToolsMenu(1000, 700);
    }
}

TEST_F(OptionsTest, SwitchingTheRuleKeepsAMethodTheNewRuleOffers)
{
    // Starts under OSHA with NRR, so that each switch below can be traced from a known method.
    Options().HPDCalc = clsOptions::eHPDModeUSOSHA;
    Options().HPDCalcMethod = QStringLiteral("NRR");
    whenShown<frmOptions>([&](frmOptions &dlg) {
        auto *method = control<QComboBox>(dlg, QStringLiteral("cboCalcMethod"));
        // OSHA to NIOSH: both rules list NRR, so NRR stays selected.
        click(button(dlg, QStringLiteral("optHPD_2")));
        EXPECT_EQ(items(method), (QStringList{QStringLiteral("Auto"), QStringLiteral("NRR")}));
        EXPECT_EQ(method->currentText(), QStringLiteral("NRR")) << "OSHA to NIOSH keeps NRR";
        // NIOSH to HSE: HSE has no NRR, so the list is rebuilt and falls back to Auto.
        click(button(dlg, QStringLiteral("optHPD_0")));
        EXPECT_EQ(items(method), (QStringList{QStringLiteral("Auto"), QStringLiteral("HML"), QStringLiteral("SNR")}));
        EXPECT_EQ(method->currentText(), QStringLiteral("Auto")) << "HSE has no NRR";
        // HML is picked under HSE and then the rule moves to OSHA, which has no HML. The method
        // falls to Auto, and that is what OK stores with the OSHA rule.
        method->setCurrentText(QStringLiteral("HML"));
        click(button(dlg, QStringLiteral("optHPD_1")));
        EXPECT_EQ(method->currentText(), QStringLiteral("Auto"));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700));
    EXPECT_EQ(Options().HPDCalc, clsOptions::eHPDModeUSOSHA);
    EXPECT_EQ(Options().HPDCalcMethod, QStringLiteral("Auto"));
}

// ---------------------------------------------------------------------------
// Serial ports

TEST_F(OptionsTest, PortListHoldsThePortsThatCanBeOpenedByTheirNumbers)
{
    // The system has ports 1, 3 and 5. The check set next reports that only 3 and 5 can be opened,
    // and it records every number it is asked about.
    SetSerialPortTable({{1, QStringLiteral("/dev/ttyS0")}, {3, QStringLiteral("/dev/ttyUSB0")},
                        {5, QStringLiteral("/dev/ttyUSB1")}});
    QList<int> asked;
    frmOptions::SetComPortCheck([&asked](int n) {
        asked.append(n);
        return n == 3 || n == 5;
    });
    // A stored port that is listed and can be opened is shown selected. A port missing from the
    // system (7), or present but not openable (1), shows AUTO. An OK that leaves AUTO untouched
    // still stores the port number it found.
    const struct {
        qint16 stored;
        const char *selected;
        qint16 storedByOk;
    } cases[] = {
        {5, "COM 5 (/dev/ttyUSB1)", 5},
        {3, "COM 3 (/dev/ttyUSB0)", 3},
        {7, "AUTO", 7},   // configured but not there now: AUTO, and OK without a choice keeps it
        {1, "AUTO", 1},   // there but cannot be opened
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        asked.clear();
        Options().SerialPortNumber = c.stored;
        whenShown<frmOptions>([&](frmOptions &dlg) {
            auto *ports = control<QComboBox>(dlg, QStringLiteral("cboSerial"));
            // The list is AUTO followed by each openable port, as "COM n (device)", in the order
            // of the table. Port 1 is left out because the check refused it.
            EXPECT_EQ(items(ports), (QStringList{QStringLiteral("AUTO"), QStringLiteral("COM 3 (/dev/ttyUSB0)"),
                                                 QStringLiteral("COM 5 (/dev/ttyUSB1)")}));
            EXPECT_EQ(ports->currentText(), QString::fromLatin1(c.selected));
            click(button(dlg, QStringLiteral("cmdOK")));
        });
        EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700));
        // Each port of the system is tried once and in order. The stored number 7, which the table
        // does not hold, is never probed.
        EXPECT_EQ(asked, (QList<int>{1, 3, 5})) << "only the system's ports are tried";
        EXPECT_EQ(Options().SerialPortNumber, c.storedByOk);
    }
}

// ---------------------------------------------------------------------------
// OK and Cancel in the Tools-menu mode

TEST_F(OptionsTest, OkStoresEveryOptionAndMakesThemTheProgramsOptions)
{
    // A single port that can be opened, so the list is AUTO followed by COM 3, and index 1 below
    // selects port 3.
    SetSerialPortTable({{3, QStringLiteral("/dev/ttyUSB0")}});
    frmOptions::SetComPortCheck([](int) { return true; });
    // These options belong to the window and are separate from the program's own options. An OK
    // must bring the same values into both of them and into the settings file.
    clsOptions windowOptions;   // the active Explorer window's own options
    const ExplorerWindowLink window{&windowOptions};
    QString chosenFamily;

    whenShown<frmOptions>([&](frmOptions &dlg) {
        // The Tools-menu mode shows all three tabs and opens on the first one.
        EXPECT_EQ(visibleTabs(dlg), (QStringList{QStringLiteral("&System"), QStringLiteral("&Explorer"),
                                                 QStringLiteral("&Logs")}));
        EXPECT_EQ(control<QTabWidget>(dlg, QStringLiteral("tabSettings"))->currentIndex(), 0);
        typeInto(control<QLineEdit>(dlg, QStringLiteral("txtCompany")), QStringLiteral("Acme Noise Ltd"));
        typeInto(control<QLineEdit>(dlg, QStringLiteral("txtLogo")), QStringLiteral("/srv/logo.png"));
        typeInto(control<QLineEdit>(dlg, QStringLiteral("txtDataDir")), QStringLiteral("/srv/noise/"));
        // Each of these three clicks turns off a box that is ticked in fresh options; the checks
        // after OK expect all three to be false.
        click(button(dlg, QStringLiteral("chkPreventSaving")));
        click(button(dlg, QStringLiteral("chkCalc")));
        click(button(dlg, QStringLiteral("chkPrintIntervals")));
        control<QComboBox>(dlg, QStringLiteral("cboSerial"))->setCurrentIndex(1);
        // Selecting OSHA with optHPD_1 is what puts NRR in the method list, so the rule has to be
        // selected before the method.
        click(button(dlg, QStringLiteral("optHPD_1")));
        control<QComboBox>(dlg, QStringLiteral("cboCalcMethod"))->setCurrentText(QStringLiteral("NRR"));

        showTab(dlg, 1);
        // The index of a radio button picks the stored value. optTVFiles_2 stores eHideFileNames,
        // optCumPanels_3 stores ePanelHidden, and unticking chkHPD turns PersistSelectedHP off.
        click(button(dlg, QStringLiteral("optTVFiles_2")));
        click(button(dlg, QStringLiteral("optCumPanels_3")));
        click(button(dlg, QStringLiteral("chkHPD")));

        showTab(dlg, 2);
        // optChartLines_1 stores eChartAs3D.
        click(button(dlg, QStringLiteral("optChartLines_1")));
        auto *width = control<QSlider>(dlg, QStringLiteral("sliderWidth"));
        focusOn(width);
        // End takes the slider to its maximum. The check after OK expects a line width of 60, so
        // 60 is the top of the slider's range.
        QTest::keyClick(width, Qt::Key_End);
        typeInto(control<QLineEdit>(dlg, QStringLiteral("txtExposureTime")), QStringLiteral("10:30:00"));
        // Leq off on channel A's cumulative chart, Lmax off on channel B's interval chart.
        click(plotBox(dlg, 0));
        click(button(dlg, QStringLiteral("optChannel_2")));
        click(button(dlg, QStringLiteral("optCumInt_2")));
        click(plotBox(dlg, 2));

        // The handler for the font dialog has to be registered before cmdFont_3 is clicked,
        // because that click does not return until the font dialog closes.
        whenShown<QFontDialog>([&](QFontDialog &fonts) {
            QFont f = fonts.currentFont();
            f.setPointSize(17);
            fonts.setCurrentFont(f);
            // The family is read back from the dialog after setting the font, rather than assumed,
            // since it is the value the dialog will answer.
            chosenFamily = fonts.currentFont().family();
            fonts.accept();
        });
        click(button(dlg, QStringLiteral("cmdFont_3")));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700, window));

    clsOptions stored;
    stored.GetFromRegistry();
    // The values must be the same in three places: the settings as read back from the file, the
    // window's options, and the program's options.
    for (const clsOptions *o : {&stored, &windowOptions, &Options()}) {
        SCOPED_TRACE(o == &stored ? "read back from the settings" : o == &windowOptions ? "window" : "program");
        EXPECT_EQ(o->CompanyName, QStringLiteral("Acme Noise Ltd"));
        EXPECT_EQ(o->CompanyLogoFile, QStringLiteral("/srv/logo.png"));
        EXPECT_EQ(o->DefaultDataDirectory, QStringLiteral("/srv/noise/"));
        EXPECT_FALSE(o->PreventEmptySaving);
        EXPECT_FALSE(o->RecalcOnOpen);
        EXPECT_FALSE(o->PrintIntervals());
        EXPECT_EQ(o->SerialPortNumber, 3);
        EXPECT_EQ(o->HPDCalc, clsOptions::eHPDModeUSOSHA);
        EXPECT_EQ(o->HPDCalcMethod, QStringLiteral("NRR"));
        EXPECT_EQ(o->FilesOnTreeView, clsOptions::eHideFileNames);
        EXPECT_EQ(o->DefaultCumulativePanel, clsOptions::ePanelHidden);
        EXPECT_FALSE(o->PersistSelectedHP);
        const clsLogOptions &lo = o->objLogOptions();
        EXPECT_EQ(lo.ChartStyle, clsLogOptions::eChartAs3D);
        EXPECT_EQ(lo.ChartLineWidth, 60);
        EXPECT_FLOAT_EQ(lo.ExposureTime, 10.5f);
        EXPECT_EQ(lo.ChartTitleFont.Name, chosenFamily);
        EXPECT_FLOAT_EQ(lo.ChartTitleFont.Size, 17.0f);
        // IsPlotted takes the channel, the chart (1 cumulative, 2 interval) and the parameter.
        // Only Leq on channel 1's cumulative chart and Lmax on channel 2's interval chart were
        // unticked; the same parameters on the other chart keep their ticks.
        EXPECT_FALSE(lo.IsPlotted(1, 1, clsLogOptions::eLeq));
        EXPECT_TRUE(lo.IsPlotted(1, 2, clsLogOptions::eLeq));
        EXPECT_FALSE(lo.IsPlotted(2, 2, clsLogOptions::eLmax));
        EXPECT_TRUE(lo.IsPlotted(2, 1, clsLogOptions::eLmax));
    }
}

TEST_F(OptionsTest, CancelEscapeAndTheCloseBoxLeaveTheOptionsExactlyAsTheyWere)
{
    enum class Leave { Cancel, Escape, CloseBox };
    for (Leave leave : {Leave::Cancel, Leave::Escape, Leave::CloseBox}) {
        SCOPED_TRACE(int(leave));
        // The settings are cleared on every pass, so the final nothing-written check sees only
        // what that pass's way of leaving might have stored.
        clearSettings();
        clsOptions windowOptions;
        windowOptions.CompanyName = QStringLiteral("Kept Ltd");
        // A choice kept where the parameter cannot be plotted now.
        windowOptions.objLogOptions().setStoredPlotted(2, 1, clsLogOptions::eLtm3, true);
        // Both option sets are taken as text before the dialog opens. After it closes they must
        // match line for line, including the kept Ltm3 choice and the font.
        const QStringList before = optionsText(windowOptions);
        const QStringList programBefore = optionsText(Options());

        whenShown<frmOptions>([&](frmOptions &dlg) {
            typeInto(control<QLineEdit>(dlg, QStringLiteral("txtCompany")), QStringLiteral("Other"));
            click(button(dlg, QStringLiteral("optHPD_2")));
            showTab(dlg, 1);
            click(button(dlg, QStringLiteral("optTVFiles_1")));
            showTab(dlg, 2);
            click(plotBox(dlg, 0));
            typeInto(control<QLineEdit>(dlg, QStringLiteral("txtExposureTime")), QStringLiteral("6"));
            // The font dialog is accepted, so the 31-point font does reach the dialog. Leaving the
            // Settings dialog must still drop it, along with every other edit.
            whenShown<QFontDialog>([](QFontDialog &fonts) {
                QFont f = fonts.currentFont();
                f.setPointSize(31);
                fonts.setCurrentFont(f);
                fonts.accept();
            });
            click(button(dlg, QStringLiteral("cmdFont_0")));
            switch (leave) {
            case Leave::Cancel: click(button(dlg, QStringLiteral("cmdCancel"))); break;
            case Leave::Escape: QTest::keyClick(&dlg, Qt::Key_Escape); break;
            case Leave::CloseBox: dlg.close(); break;
            }
        });
        // Each of the three ways of leaving answers false.
        EXPECT_FALSE(frmOptions::ShowFromToolsMenu(1000, 700, ExplorerWindowLink{&windowOptions}));
        EXPECT_EQ(optionsText(windowOptions), before);
        EXPECT_TRUE(windowOptions.objLogOptions().StoredPlotted(2, 1, clsLogOptions::eLtm3));
        EXPECT_EQ(optionsText(Options()), programBefore);
        EXPECT_TRUE(storedSettings().isEmpty()) << "nothing written";
    }
}

TEST_F(OptionsTest, ASettingsStoreThatCannotBeWrittenIsReported)
{
    // The folder of the settings file is taken by a plain file, so nothing can be written.
    const QString file = OpenSettings()->fileName();
    const QFileInfo info(file);
    QDir(info.absolutePath()).removeRecursively();
    // The parent folder is made first and a plain file is then created at the settings folder's
    // path. The settings file cannot be created below a file, so every write fails.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(info.absolutePath()).absolutePath()));
    QFile blocker(info.absolutePath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    whenShown<frmOptions>([&](frmOptions &dlg) {
        typeInto(control<QLineEdit>(dlg, QStringLiteral("txtCompany")), QStringLiteral("Unsaved Ltd"));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    const bool accepted = frmOptions::ShowFromToolsMenu(1000, 700);
    // The blocking file is removed right after the call and before any assertion. A failed ASSERT
    // then cannot leave it behind for the next tests.
    QFile::remove(info.absolutePath());

    // OK still answers true when the store fails; the failure is reported as one error message
    // whose prompt starts with "75: ".
    EXPECT_TRUE(accepted);
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_TRUE(shell.messages[0].prompt.startsWith(QStringLiteral("75: "))) << qPrintable(shell.messages[0].prompt);
    EXPECT_EQ(shell.messages[0].title, QStringLiteral("Error"));
    // The program's options take the new company even though nothing reached the file.
    EXPECT_EQ(Options().CompanyName, QStringLiteral("Unsaved Ltd")) << "the choice stands for this session";
}

// OK while another copy of the program holds the settings file's lock (stopped
// while it saves): the save waits only so long, the window saying so, then says
// that it could not save, naming the file; the choice stands for this session
// and is written by the next save, once the other copy has let go.
TEST_F(OptionsTest, OkWhileAnotherCopyHoldsTheSettingsGivesUpAndKeepsTheChoice)
{
    const QString file = OpenSettings()->fileName();
    // The other copy's lock is held for 20 seconds, far longer than the 300 ms the save is then
    // allowed to wait. The save therefore gives up while the lock is still held.
    OtherCopyLock other(file, std::chrono::seconds(20));
    ASSERT_TRUE(other.taken());
    // The short wait is set only for this call and put back to the default with {} straight after,
    // so later saves wait as usual.
    SetSaveLockWait(std::chrono::milliseconds(300));
    whenShown<frmOptions>([&](frmOptions &dlg) {
        typeInto(control<QLineEdit>(dlg, QStringLiteral("txtCompany")), QStringLiteral("Waited Ltd"));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700));
    SetSaveLockWait({});

    // held() is still true after the call, which shows the save gave up before the other copy let
    // go, not after.
    EXPECT_TRUE(other.held()) << "OK waited until the other copy let go";
    // The shell recorded two waits: the first with the settings file's name, the second with an
    // empty string.
    EXPECT_EQ(shell.waits, (QStringList{file, QString()})) << "the window said that it waited";
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].prompt,
              QStringLiteral("75: Another copy of CorvexPro is saving this file and has not finished: ") + file
                  + QStringLiteral("\r\n\r\nThe settings this copy of CorvexPro changed are kept, and written the "
                                   "next time settings are saved or when CorvexPro closes."));
    // Nothing was written while the other copy held the lock.
    EXPECT_TRUE(storedSettings().isEmpty()) << "nothing written";
    EXPECT_EQ(Options().CompanyName, QStringLiteral("Waited Ltd")) << "the choice stands for this session";

    // Once the lock is released, a plain save writes the company this copy kept, and a fresh
    // options object reads it back.
    other.release();
    Options().SaveToRegistry();
    clsOptions stored;
    stored.GetFromRegistry();
    EXPECT_EQ(stored.CompanyName, QStringLiteral("Waited Ltd"));
}

// OK on a dialog left as it showed stores nothing, from the Tools menu or a
// Tavera log's popup (whose display options are stored as the defaults too): it
// takes no lock, so it neither waits for another copy saving the settings nor
// writes over what that copy stores.
TEST_F(OptionsTest, OkOnAnUnchangedDialogStoresNothing)
{
    const QString file = OpenSettings()->fileName();
    // Returns an empty array when the file cannot be opened. The ASSERT below uses that to make
    // sure the first OK produced a file.
    const auto readBytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const bool fromTheLog : {false, true}) {
        SCOPED_TRACE(fromTheLog ? "a Tavera log's popup" : "the Tools menu");
        // New windows and logs on each pass, so the Tools-menu pass and the log-popup pass start
        // from the same state.
        TwoTaveraWindows windows;
        const auto okUnchanged = [&] {
            whenShown<frmOptions>([&](frmOptions &dlg) { click(button(dlg, QStringLiteral("cmdOK"))); });
            if (fromTheLog)
                frmOptions::DisplayOptionsFromLogTab(windows.window2, 1300, 1900, 0, false);
            else
                EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700, windows.window2));
        };
        // Once, so that the file holds what the dialog shows.
        Options().SaveToRegistry();
        okUnchanged();
        const QByteArray before = readBytes();
        ASSERT_FALSE(before.isEmpty());
        shell.waits.clear();
        shell.messages.clear();
        OtherCopyLock other(file, std::chrono::seconds(20));
        ASSERT_TRUE(other.taken());
        SetSaveLockWait(std::chrono::milliseconds(300));
        // If this OK tried to take the lock, it would wait 300 ms, record a wait and show the
        // could-not-save message. The test expects no waits, no message and the same bytes in the
        // file.
        okUnchanged();
        SetSaveLockWait({});
        EXPECT_TRUE(shell.waits.isEmpty()) << shell.waits.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.value(0).prompt.toStdString();
        EXPECT_EQ(readBytes(), before);
    }
}

TEST_F(OptionsTest, WithoutAnExplorerWindowTheProgramsOptionsAreEditedAndStored)
{
    whenShown<frmOptions>([&](frmOptions &dlg) {
        typeInto(control<QLineEdit>(dlg, QStringLiteral("txtCompany")), QStringLiteral("Global Ltd"));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    // With a position of -1, -1 and no window link, the edit goes to the program's options, and OK
    // stores it too.
    EXPECT_TRUE(frmOptions::ShowFromToolsMenu(-1, -1));
    EXPECT_EQ(Options().CompanyName, QStringLiteral("Global Ltd"));
    clsOptions stored;
    stored.GetFromRegistry();
    EXPECT_EQ(stored.CompanyName, QStringLiteral("Global Ltd"));
}

TEST_F(OptionsTest, StoredValuesOutsideTheChoicesShowTheFirstChoice)
{
    // Stored values outside the choices the controls offer: a display of 9, a panel of -4, a style
    // of 5, a line width of 400, and an exposure time far beyond a day.
    Options().FilesOnTreeView = 9;
    Options().DefaultCumulativePanel = -4;
    Options().objLogOptions().ChartStyle = 5;
    Options().objLogOptions().ChartLineWidth = 400;
    Options().objLogOptions().ExposureTime = 1e30f;
    whenShown<frmOptions>([&](frmOptions &dlg) {
        EXPECT_TRUE(control<QRadioButton>(dlg, QStringLiteral("optTVFiles_0"))->isChecked());
        EXPECT_TRUE(control<QRadioButton>(dlg, QStringLiteral("optCumPanels_0"))->isChecked());
        EXPECT_TRUE(control<QRadioButton>(dlg, QStringLiteral("optChartLines_0"))->isChecked());
        // The line width of 400 shows as 60 on the slider, and the exposure time beyond a day
        // leaves the time box empty.
        EXPECT_EQ(control<QSlider>(dlg, QStringLiteral("sliderWidth"))->value(), 60);
        EXPECT_EQ(control<QLineEdit>(dlg, QStringLiteral("txtExposureTime"))->text(), QString());
        click(button(dlg, QStringLiteral("cmdCancel")));
    });
    frmOptions::ShowFromToolsMenu(1000, 700);
}

// A stored choice the controls cannot show (a port not plugged in now, a method,
// display or style set by hand, a path longer than the box takes when typed) is
// kept by an OK that leaves its control alone: only what the user chose changes.
TEST_F(OptionsTest, AnOkKeepsStoredChoicesTheControlsCannotShow)
{
    SetSerialPortTable({{3, QStringLiteral("/dev/ttyUSB0")}});
    frmOptions::SetComPortCheck([](int) { return true; });
    // A folder path of 126 characters and a logo path of 149, longer than the boxes take when
    // typed into. They are still shown in full and kept.
    const QString longFolder = QStringLiteral("/srv/") + QString(120, QLatin1Char('d')) + QLatin1Char('/');
    const QString longLogo = QStringLiteral("/srv/") + QString(140, QLatin1Char('l')) + QStringLiteral(".png");
    clsOptions &o = Options();
    o.SerialPortNumber = 7;
    o.HPDCalcMethod = QStringLiteral("hml");
    o.FilesOnTreeView = 9;
    o.DefaultCumulativePanel = -4;
    o.objLogOptions().ChartStyle = 5;
    o.DefaultDataDirectory = longFolder;
    o.CompanyLogoFile = longLogo;
    whenShown<frmOptions>([&](frmOptions &dlg) {
        // Port 7 is not in the table and "hml" is not offered in that case, so the two lists show
        // AUTO and Auto.
        EXPECT_EQ(control<QComboBox>(dlg, QStringLiteral("cboSerial"))->currentText(), QStringLiteral("AUTO"));
        EXPECT_EQ(control<QComboBox>(dlg, QStringLiteral("cboCalcMethod"))->currentText(), QStringLiteral("Auto"));
        EXPECT_EQ(control<QLineEdit>(dlg, QStringLiteral("txtDataDir"))->text(), longFolder);
        EXPECT_EQ(control<QLineEdit>(dlg, QStringLiteral("txtLogo"))->text(), longLogo);
        // Only the company is edited. Every other control is left as it showed, so each of the
        // stored values above must survive the OK.
        typeInto(control<QLineEdit>(dlg, QStringLiteral("txtCompany")), QStringLiteral("Only this"));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700));

    clsOptions stored;
    stored.GetFromRegistry();
    // The checks run on both the program's options and a fresh object read back from the file, so
    // the values are kept in memory and also written.
    for (const clsOptions *after : {&Options(), &stored}) {
        SCOPED_TRACE(after == &stored ? "read back from the settings" : "program");
        EXPECT_EQ(after->CompanyName, QStringLiteral("Only this"));
        EXPECT_EQ(after->SerialPortNumber, 7);
        EXPECT_EQ(after->HPDCalcMethod, QStringLiteral("hml"));
        EXPECT_EQ(after->FilesOnTreeView, 9);
        EXPECT_EQ(after->DefaultCumulativePanel, -4);
        EXPECT_EQ(after->objLogOptions().ChartStyle, 5);
        EXPECT_EQ(after->DefaultDataDirectory, longFolder);
        EXPECT_EQ(after->CompanyLogoFile, longLogo);
    }

    // Chosen, they change.
    whenShown<frmOptions>([&](frmOptions &dlg) {
        // Index 1 is COM 3, the only port in the table. Choosing it stores 3 in place of the kept
        // 7.
        control<QComboBox>(dlg, QStringLiteral("cboSerial"))->setCurrentIndex(1);
        control<QComboBox>(dlg, QStringLiteral("cboCalcMethod"))->setCurrentText(QStringLiteral("SNR"));
        showTab(dlg, 1);
        click(button(dlg, QStringLiteral("optTVFiles_1")));
        click(button(dlg, QStringLiteral("optCumPanels_2")));
        showTab(dlg, 2);
        click(button(dlg, QStringLiteral("optChartLines_1")));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700));
    EXPECT_EQ(o.SerialPortNumber, 3);
    EXPECT_EQ(o.HPDCalcMethod, QStringLiteral("SNR"));
    // optTVFiles_1 maps to eDisplayFilesBesideLogNames, optCumPanels_2 to ePanelAdvanced, and
    // optChartLines_1 to eChartAs3D. Once chosen, they replace the stored values the controls
    // could not show.
    EXPECT_EQ(o.FilesOnTreeView, clsOptions::eDisplayFilesBesideLogNames);
    EXPECT_EQ(o.DefaultCumulativePanel, clsOptions::ePanelAdvanced);
    EXPECT_EQ(o.objLogOptions().ChartStyle, clsLogOptions::eChartAs3D);
}

// Two copies of the program: what the other copy saved meanwhile stays when this
// copy's Settings dialog is confirmed, unchanged or with a change of its own.
TEST_F(OptionsTest, TwoCopiesOfTheProgramKeepEachOthersSettings)
{
    const auto storedValue = [](const QString &key) {
        auto settings = OpenSettings();
        return GetSetting(*settings, QStringLiteral("Preferences"), key, QStringLiteral("<none>"));
    };
    {
        // The scope ends the store, after flushing it, before this copy reads its settings; the
        // read then sees "Original Co".
        auto settings = OpenSettings();
        SaveSetting(*settings, QStringLiteral("Preferences"), QStringLiteral("Company"), QStringLiteral("Original Co"));
        FlushSettings(*settings);
    }
    // This copy reads its settings at its start, and its Explorer window copies them.
    Options().GetFromRegistry();
    clsOptions windowOptions;
    windowOptions.Copy(Options());
    const ExplorerWindowLink window{&windowOptions};

    // The other copy changes the company name and the exposure time, and saves.
    clsOptions other;
    other.GetFromRegistry();
    other.CompanyName = QStringLiteral("New Co from B");
    other.objLogOptions().ExposureTime = 7.5f;
    other.SaveToRegistry();

    whenShown<frmOptions>([&](frmOptions &dlg) {
        // This copy's dialog still shows the company it read at its start, not the one the other
        // copy has saved since.
        EXPECT_EQ(control<QLineEdit>(dlg, QStringLiteral("txtCompany"))->text(), QStringLiteral("Original Co"));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700, window));
    // An OK with nothing changed does not write over the other copy's values; the time is stored
    // as the text "7.5".
    EXPECT_EQ(storedValue(QStringLiteral("Company")), QStringLiteral("New Co from B"));
    EXPECT_EQ(storedValue(QStringLiteral("ShiftLength")), QStringLiteral("7.5"));

    whenShown<frmOptions>([&](frmOptions &dlg) {
        // Only Print Intervals is changed. The save stores it as "False" while the other copy's
        // company and time stay in the file, so this save writes only the key that changed.
        click(button(dlg, QStringLiteral("chkPrintIntervals")));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700, window));
    EXPECT_EQ(storedValue(QStringLiteral("Company")), QStringLiteral("New Co from B"));
    EXPECT_EQ(storedValue(QStringLiteral("ShiftLength")), QStringLiteral("7.5"));
    EXPECT_EQ(storedValue(QStringLiteral("blnPrintIntervals")), QStringLiteral("False"));

    // The other copy saves again, unchanged: this copy's change stays.
    other.SaveToRegistry();
    EXPECT_EQ(storedValue(QStringLiteral("blnPrintIntervals")), QStringLiteral("False"));
}

TEST_F(OptionsTest, TheDataFolderComesFromTheFolderPicker)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    // The folder picker starts at the current folder, so it is moved to a new temporary folder and
    // set back at the end.
    QDir::setCurrent(dir.path());
    const QString stored = Options().DefaultDataDirectory;
    whenShown<frmOptions>([&](frmOptions &dlg) {
        // A cancelled picker leaves the box alone.
        whenShown<frmBrowse>([](frmBrowse &picker) { click(control<QAbstractButton>(picker, QStringLiteral("cmdCancel"))); });
        click(button(dlg, QStringLiteral("cmdBrowseDir")));
        EXPECT_EQ(control<QLineEdit>(dlg, QStringLiteral("txtDataDir"))->text(), stored);
        whenShown<frmBrowse>([](frmBrowse &picker) { click(control<QAbstractButton>(picker, QStringLiteral("cmdOK"))); });
        click(button(dlg, QStringLiteral("cmdBrowseDir")));
        // An OK on a picker left as it opened answers the current folder. The box takes it with a
        // trailing separator.
        EXPECT_EQ(control<QLineEdit>(dlg, QStringLiteral("txtDataDir"))->text(), QDir::currentPath() + QLatin1Char('/'));
        click(button(dlg, QStringLiteral("cmdCancel")));
    });
    frmOptions::ShowFromToolsMenu(1000, 700);
    QDir::setCurrent(previous);
}

TEST_F(OptionsTest, TheLogoFileIsChosenFromExistingFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    // Creates an empty file, so that the logo dialog, which accepts only existing files, can
    // select it.
    QFile(logo).open(QIODevice::WriteOnly);
    whenShown<frmOptions>([&](frmOptions &dlg) {
        auto *box = control<QLineEdit>(dlg, QStringLiteral("txtLogo"));
        whenShown<QFileDialog>([&](QFileDialog &files) {
            EXPECT_EQ(files.windowTitle(), QStringLiteral("Company Logo File"));
            EXPECT_EQ(files.nameFilters(), QStringList{QStringLiteral("Graphics Files (*.*)")});
            EXPECT_EQ(files.fileMode(), QFileDialog::ExistingFile);
            files.reject();
        });
        click(button(dlg, QStringLiteral("cmdBrowseFile_0")));
        // The file dialog was rejected, so the logo box keeps the empty text of fresh options.
        EXPECT_EQ(box->text(), QString()) << "a cancelled choice changes nothing";
        whenShown<QFileDialog>([&](QFileDialog &files) {
            files.setDirectory(dir.path());
            files.selectFile(logo);
            static_cast<QDialog &>(files).accept();
        });
        click(button(dlg, QStringLiteral("cmdBrowseFile_0")));
        EXPECT_EQ(box->text(), logo);
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    frmOptions::ShowFromToolsMenu(1000, 700);
    EXPECT_EQ(Options().CompanyLogoFile, logo);
}

// ---------------------------------------------------------------------------
// Tree mode

TEST_F(OptionsTest, TreeModeChangesOnlyTheExplorerTabsOptionsOfItsWindow)
{
    clsOptions windowOptions;
    clsOptions reference;
    // A copy of the window's options as they were, so that every field other than the two the test
    // edits can be compared afterwards.
    reference.Copy(windowOptions);
    const QStringList programBefore = optionsText(Options());

    whenShown<frmOptions>([&](frmOptions &dlg) {
        // The tree mode shows only the Explorer tab. It hides the default-cumulative frame and
        // keeps the behaviour frame.
        EXPECT_EQ(visibleTabs(dlg), QStringList{QStringLiteral("&Explorer")});
        EXPECT_TRUE(control<QGroupBox>(dlg, QStringLiteral("fraDfltCum"))->isHidden());
        EXPECT_FALSE(control<QGroupBox>(dlg, QStringLiteral("fraBehaviour"))->isHidden());
        click(button(dlg, QStringLiteral("optTVFiles_1")));
        click(button(dlg, QStringLiteral("chkHPD")));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    EXPECT_TRUE(frmOptions::ShowFromTreeViewRightClick(windowOptions, 1300, 1900));

    EXPECT_EQ(windowOptions.FilesOnTreeView, clsOptions::eDisplayFilesBesideLogNames);
    EXPECT_FALSE(windowOptions.PersistSelectedHP);
    // The two edited fields are set back from the copy, so the full text comparison that follows
    // proves nothing else in the window's options changed.
    windowOptions.FilesOnTreeView = reference.FilesOnTreeView;
    windowOptions.PersistSelectedHP = reference.PersistSelectedHP;
    EXPECT_EQ(optionsText(windowOptions), optionsText(reference)) << "nothing else of the window's options";
    EXPECT_EQ(optionsText(Options()), programBefore) << "not the program's options";
    EXPECT_TRUE(storedSettings().isEmpty()) << "not stored";
}

TEST_F(OptionsTest, TreeDisplayOptionsRebuildTheTreeOnlyWhenWhatItShowsChanged)
{
    for (bool change : {false, true}) {
        SCOPED_TRACE(change);
        clsOptions windowOptions;
        auto log = makeLog(false);
        QStringList calls;
        ExplorerWindowLink window{&windowOptions, log.get(), log.get()};
        // Each window action records its name, so the order of the calls can be compared.
        window.RebuildTree = [&calls] { calls.append(QStringLiteral("RebuildTree")); };
        window.RedrawCurrentTab = [&calls] { calls.append(QStringLiteral("RedrawCurrentTab")); };
        window.ResetTabs = [&calls] { calls.append(QStringLiteral("ResetTabs")); };
        ChangeCounter changes(*log);
        whenShown<frmOptions>([&](frmOptions &dlg) {
            if (change)
                click(button(dlg, QStringLiteral("optTVFiles_2")));
            click(button(dlg, QStringLiteral("cmdOK")));
        });
        frmOptions::DisplayOptionsFromTree(window, 1300, 1900);
        // With no change, nothing is called. A change to the file display rebuilds the tree and
        // then redraws the current tab, and neither pass touches the log's values.
        EXPECT_EQ(calls, change ? (QStringList{QStringLiteral("RebuildTree"), QStringLiteral("RedrawCurrentTab")})
                                : QStringList());
        EXPECT_EQ(changes.count, 0) << "the exposure time did not change";
    }
}

// ---------------------------------------------------------------------------
// Log-tab mode

TEST_F(OptionsTest, LogTabModeShowsOnlyTheLogsTabWithTheLogsOwnCaptions)
{
    // The frame's caption follows the mode: 0 shows "Plot Cumulative Data", and both 1 and 2 show
    // "Plot Interval Data". The channel cases use a log with channel B so that the channel frame
    // appears.
    const struct {
        bool channelB;
        qint16 mode;
        const char *frame;
    } cases[] = {
        {false, 0, "Plot Cumulative Data"},
        {true, 1, "Plot Interval Data"},
        {true, 2, "Plot Interval Data"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "channel B " << c.channelB << ", mode " << c.mode);
        auto log = makeLog(false, c.channelB);
        clsOptions windowOptions;
        whenShown<frmOptions>([&](frmOptions &dlg) {
            EXPECT_EQ(visibleTabs(dlg), QStringList{QStringLiteral("&Logs")});
            EXPECT_EQ(control<QGroupBox>(dlg, QStringLiteral("fraPlot"))->title(), QString::fromLatin1(c.frame));
            EXPECT_TRUE(control<QGroupBox>(dlg, QStringLiteral("fraCumInt"))->isHidden());
            // The channel frame appears only when the log has channel B.
            EXPECT_EQ(control<QGroupBox>(dlg, QStringLiteral("fraChannel"))->isHidden(), !c.channelB);
            EXPECT_EQ(plotBox(dlg, 0)->text(), QStringLiteral("LAeq"));
            // The Lmax caption comes from the log itself, and boxes 15 and 16 show the Ln numbers
            // makeLog sets, 10 and 90.
            EXPECT_EQ(plotBox(dlg, 2)->text(), log->LmaxTextA());
            EXPECT_EQ(plotBox(dlg, 15)->text(), QStringLiteral("L10"));
            EXPECT_EQ(plotBox(dlg, 16)->text(), QStringLiteral("L90"));
            EXPECT_EQ(plotBox(dlg, 5)->text(), QStringLiteral("LEP,d(ET)"));
            if (c.channelB) {
                click(button(dlg, QStringLiteral("optChannel_2")));
                // Channel B of the log is C-weighted, so switching to it changes the Leq caption
                // from LAeq to LCeq.
                EXPECT_EQ(plotBox(dlg, 0)->text(), QStringLiteral("LCeq"));
            }
            click(button(dlg, QStringLiteral("cmdCancel")));
        });
        frmOptions::ShowFromLogTabCtrlRightClick(*log, windowOptions, 1300, 1900, c.mode, false);
    }
}

// What the plot boxes show for one channel and chart set, in the Tools-menu mode
// (boxes greyed where the parameter cannot be plotted) and the log-tab mode
// (such boxes hidden).
struct PlotCase {
    const char *what;
    bool logTab;
    // How the log tab was opened: 0 cumulative, 1 interval chart, 2 full log tab. The full log tab
    // takes some boxes from one chart and some from the other.
    qint16 cumulIntvlMode;      // log-tab mode only
    bool intervalsTable;        // log-tab mode only
    qint16 channelClick;        // 0: none; 1 or 2: that channel clicked
    qint16 chartClick;          // 0: none; 1 or 2: that chart kind clicked (Tools menu)
    int box;
    bool available;             // enabled (Tools menu) or visible (log tab)
    bool ticked;
};

// Each case names a box and says whether it should be usable and ticked. In the Tools-menu mode
// usable means enabled; in the log-tab mode it means visible. Box 14 is hidden in every mode.
const PlotCase kPlotCases[] = {
    {"Leq, channel A cumulative", false, 0, false, 0, 0, 0, true, true},
    {"LEP,d(MT) on the cumulative chart only", false, 0, false, 0, 0, 6, true, false},
    {"LEP,d(MT) greyed on the interval chart", false, 0, false, 0, 2, 6, false, false},
    {"LAvg greyed on the interval chart", false, 0, false, 0, 2, 25, false, false},
    {"L1 on channel A's interval chart", false, 0, false, 0, 2, 15, true, true},
    {"no Ln on channel B", false, 0, false, 2, 2, 15, false, false},
    {"Leq on channel B's interval chart", false, 0, false, 2, 2, 0, true, true},
    {"Dose per hour, channel B cumulative", false, 0, false, 2, 0, 9, true, true},
    {"box 14 never shows", false, 0, false, 0, 0, 14, true, false},
    {"cumulative tab: LAvg", true, 0, false, 0, 0, 25, true, false},
    {"cumulative tab: Ln from the cumulative chart", true, 0, false, 0, 0, 15, true, false},
    {"interval chart: LAvg hidden", true, 1, false, 0, 0, 25, false, false},
    {"interval chart: Ln from the interval chart", true, 1, false, 0, 0, 15, true, true},
    {"full log tab: Leq from the interval chart", true, 2, false, 0, 0, 0, true, false},
    {"full log tab: Ln from the cumulative chart", true, 2, false, 0, 0, 15, true, false},
    {"overload hidden outside the intervals table", true, 1, false, 0, 0, 13, false, false},
    {"overload shown from the intervals table", true, 1, true, 0, 0, 13, true, false},
    {"log tab, channel B: no Ln", true, 1, false, 2, 0, 15, false, false},
    {"box 14 hidden in the log tab", true, 1, true, 0, 0, 14, false, false},
};

TEST_F(OptionsTest, PlotBoxesShowTheSetOfTheChannelAndChart)
{
    for (const PlotCase &c : kPlotCases) {
        SCOPED_TRACE(c.what);
        clsOptions windowOptions;
        auto log = makeLog(false, true);
        // A log that may show whatever a new log may, so that its boxes show as the defaults'.
        log->objLogOptions.Copy(windowOptions.objLogOptions(), true);
        // The Tools menu shows the defaults of new logs, a log's popup the log's own.
        clsLogOptions &lo = c.logTab ? log->objLogOptions : windowOptions.objLogOptions();
        // Distinct ticks per set, so a box shows which set it was read from.
        lo.setIsPlotted(1, 1, clsLogOptions::eLn1, false);
        // Ln1 is unticked on channel 1's cumulative set and ticked on its interval set, and Leq is
        // unticked on the interval set. In the full log tab, an unticked Leq and an unticked L1
        // therefore show that Leq came from the interval chart and Ln from the cumulative chart.
        lo.setIsPlotted(1, 2, clsLogOptions::eLn1, true);
        lo.setIsPlotted(1, 2, clsLogOptions::eLeq, false);
        // Dose per hour is ticked on channel 2's cumulative set, so the channel-B cumulative case
        // shows a tick that channel A's set does not decide.
        lo.setIsPlotted(2, 1, clsLogOptions::eDoseHour, true);
        whenShown<frmOptions>([&](frmOptions &dlg) {
            if (!c.logTab)
                showTab(dlg, 2);
            if (c.channelClick)
                click(button(dlg, QStringLiteral("optChannel_%1").arg(c.channelClick)));
            if (c.chartClick)
                click(button(dlg, QStringLiteral("optCumInt_%1").arg(c.chartClick)));
            QCheckBox *box = plotBox(dlg, c.box);
            // Box 14 is checked only for being hidden, in every mode; the other boxes are checked
            // for being enabled or visible, depending on the mode.
            if (c.box == 14)
                EXPECT_TRUE(box->isHidden());
            else if (c.logTab)
                EXPECT_EQ(!box->isHidden(), c.available);
            else
                EXPECT_EQ(box->isEnabled(), c.available);
            EXPECT_EQ(box->isChecked(), c.ticked);
            click(button(dlg, QStringLiteral("cmdCancel")));
        });
        if (c.logTab)
            frmOptions::ShowFromLogTabCtrlRightClick(*log, windowOptions, 1300, 1900, c.cumulIntvlMode,
                                                     c.intervalsTable);
        else
            frmOptions::ShowFromToolsMenu(1000, 700, ExplorerWindowLink{&windowOptions});
    }
}

TEST_F(OptionsTest, TicksOfASetAreKeptWhileAnotherIsShown)
{
    clsOptions windowOptions;
    whenShown<frmOptions>([&](frmOptions &dlg) {
        showTab(dlg, 2);
        QCheckBox *lmax = plotBox(dlg, 2);
        // Lmax is ticked in fresh options. Unticking it on channel A and then showing channel B
        // must leave B's own tick showing.
        ASSERT_TRUE(lmax->isChecked());
        click(lmax);
        click(button(dlg, QStringLiteral("optChannel_2")));
        EXPECT_TRUE(lmax->isChecked()) << "channel B keeps its own tick";
        click(button(dlg, QStringLiteral("optChannel_1")));
        EXPECT_FALSE(lmax->isChecked()) << "channel A's change was kept";
        click(lmax);
        // Lmax is ticked again on channel A and the interval chart is shown and left. The tick
        // must still be there when the cumulative chart shows again.
        click(button(dlg, QStringLiteral("optCumInt_2")));
        click(button(dlg, QStringLiteral("optCumInt_1")));
        EXPECT_TRUE(lmax->isChecked());
        click(button(dlg, QStringLiteral("cmdCancel")));
    });
    frmOptions::ShowFromToolsMenu(1000, 700, ExplorerWindowLink{&windowOptions});
}

// In the full log tab (mode 2) each box writes back to the set it was read from. Box 15 belongs to
// the cumulative chart and box 0 to the interval chart, so the other chart's entries for the same
// parameters must stay as they were.
TEST_F(OptionsTest, FullLogTabStoresTheTicksBackIntoTheSetsTheyCameFrom)
{
    clsOptions windowOptions;
    const QStringList windowBefore = optionsText(windowOptions);
    auto log = makeLog(false);
    clsLogOptions &lo = log->objLogOptions;
    lo.Copy(windowOptions.objLogOptions(), true);   // a log that may show what a new log may
    lo.setIsPlotted(1, 1, clsLogOptions::eLn1, false);
    lo.setIsPlotted(1, 2, clsLogOptions::eLn1, true);
    whenShown<frmOptions>([&](frmOptions &dlg) {
        click(plotBox(dlg, 15));   // L10 on, from the cumulative chart
        click(plotBox(dlg, 0));    // Leq off, from the interval chart
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    // The log's options take the ticks; the window's options, the defaults of new logs, stay line
    // for line as they were.
    EXPECT_TRUE(frmOptions::ShowFromLogTabCtrlRightClick(*log, windowOptions, 1300, 1900, 2, false));
    EXPECT_TRUE(lo.IsPlotted(1, 1, clsLogOptions::eLn1));
    EXPECT_TRUE(lo.IsPlotted(1, 2, clsLogOptions::eLn1)) << "the interval chart's L10 untouched";
    EXPECT_FALSE(lo.IsPlotted(1, 2, clsLogOptions::eLeq));
    EXPECT_TRUE(lo.IsPlotted(1, 1, clsLogOptions::eLeq)) << "the cumulative chart's Leq untouched";
    EXPECT_EQ(optionsText(windowOptions), windowBefore) << "the log's choices are the log's own";
}

// The Display Options of a Tavera log offer the parameters its views show (the
// family's table over the log's flags), not the log's own flags, and what is
// ticked there is what the views then show.
TEST_F(OptionsTest, ATaveraLogsDisplayOptionsOfferWhatItsViewsShow)
{
    clsOptions windowOptions;
    auto log = makeLog(true);
    ASSERT_TRUE(IsTaveraModel(log->InsName));
    clsLogOptions &own = log->objLogOptions;
    // The log's own flags say otherwise than the table for these.
    for (qint16 chart = 1; chart <= 2; ++chart) {
        // The log's own flags disagree with the family's table for Lmin, Ltm3, Ltm5 and Ln4 on
        // both charts. The boxes must follow ViewOptions, not these flags.
        own.setPlottable(1, chart, clsLogOptions::eLmin, false);
        own.setPlottable(1, chart, clsLogOptions::eLtm3, true);
        own.setPlottable(1, chart, clsLogOptions::eLtm5, true);
        own.setPlottable(1, chart, clsLogOptions::eLn4, true);
    }
    own.setStoredPlotted(1, 1, clsLogOptions::eLmin, false);
    // ViewOptions gives what the log's views show. The two ASSERTs check that it differs from the
    // log's own flags for Lmin and Ltm3.
    const clsLogOptions shown = ViewOptions(*log);
    ASSERT_TRUE(shown.Plottable(1, 1, clsLogOptions::eLmin));
    ASSERT_FALSE(shown.Plottable(1, 1, clsLogOptions::eLtm3));
    const clsLogOptions ownBefore = own;

    whenShown<frmOptions>([&](frmOptions &dlg) {
        for (int i = 0; i < frmOptions::PlotBoxCount; ++i) {
            const qint16 k = frmOptions::PlotParameter(i);
            // Box 14 and the overload box are skipped, because their visibility follows rules of
            // their own (box 14 is always hidden, and overload shows only from the intervals
            // table).
            if (i == 14 || k == clsLogOptions::eOverload)
                continue;
            SCOPED_TRACE(plotBox(dlg, i)->text().toStdString());
            EXPECT_EQ(!plotBox(dlg, i)->isHidden(), shown.Plottable(1, 1, k));
        }
        EXPECT_FALSE(plotBox(dlg, 1)->isHidden()) << "Lmin, which the views show";
        for (int i : {10, 11, 18, 24})
            EXPECT_TRUE(plotBox(dlg, i)->isHidden()) << "Ltm3, Ltm5, Ln4 and Ln10 the views leave out";
        // Ticks Lmin, which is unticked in the stored choices. After OK, the views must show it
        // ticked.
        click(plotBox(dlg, 1));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    EXPECT_TRUE(frmOptions::ShowFromLogTabCtrlRightClick(*log, windowOptions, 1300, 1900, 0, false));
    EXPECT_TRUE(ViewOptions(*log).IsPlotted(1, 1, clsLogOptions::eLmin)) << "the views show the Lmin ticked";
    // Every plottable flag of the log, on both channels and both charts, must be what it was
    // before the dialog opened.
    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            for (qint16 k = 1; k <= clsLogOptions::ParameterCount(); ++k)
                EXPECT_EQ(own.Plottable(chn, chart, k), ownBefore.Plottable(chn, chart, k))
                    << "the log's own flags are the log's: " << chn << chart << k;
}

// OK without a change keeps every stored choice, those of parameters that
// cannot be shown now too (a data file keeps them; the defaults as well).
TEST_F(OptionsTest, AnOkWithoutAChangeKeepsEveryStoredChoice)
{
    for (const bool logTab : {false, true}) {
        SCOPED_TRACE(logTab ? "a log's Display Options" : "Tools > Settings");
        clearSettings();
        clsOptions windowOptions;
        auto log = makeLog(false, true);
        clsLogOptions &edited = logTab ? log->objLogOptions : windowOptions.objLogOptions();
        // Choices kept where the parameter cannot be shown now.
        ASSERT_FALSE(log->objLogOptions.Plottable(1, 2, clsLogOptions::eLn3));
        log->objLogOptions.setStoredPlotted(1, 2, clsLogOptions::eLn3, true);
        windowOptions.objLogOptions().setStoredPlotted(2, 1, clsLogOptions::eLtm3, true);
        ASSERT_FALSE(windowOptions.objLogOptions().Plottable(2, 1, clsLogOptions::eLtm3));
        // An exposure time the box shows only to the second.
        edited.ExposureTime = 7.123f;
        // The log is taken as a save would write it, and the edited options as their tag text,
        // both before the dialog opens, for comparison afterwards.
        const std::string xml = log->SetTagData(true).toStdString();
        const std::string disp = edited.SetTagData().toStdString();
        const QStringList options = optionsText(windowOptions);

        whenShown<frmOptions>([&](frmOptions &dlg) { click(button(dlg, QStringLiteral("cmdOK"))); });
        if (logTab)
            EXPECT_TRUE(frmOptions::ShowFromLogTabCtrlRightClick(*log, windowOptions, 1300, 1900, 1, false));
        else
            EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700, ExplorerWindowLink{&windowOptions}));
        EXPECT_EQ(edited.SetTagData().toStdString(), disp);
        EXPECT_EQ(log->SetTagData(true).toStdString(), xml) << "the log as a save would write it";
        EXPECT_EQ(optionsText(windowOptions), options);
    }
}

// ---------------------------------------------------------------------------
// A new exposure time reaches the logs of the window the dialog came from

TEST_F(OptionsTest, ATaveraLogOfTheInvokingWindowTakesTheNewExposureTime)
{
    TwoTaveraWindows windows;
    whenShown<frmOptions>([&](frmOptions &dlg) {
        showTab(dlg, 2);
        typeInto(control<QLineEdit>(dlg, QStringLiteral("txtExposureTime")), QStringLiteral("10"));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    // The window that opened the dialog passes the new time to its Tavera log, once. That log is
    // recalculated, the other window sees nothing, and this window's options keep the new time.
    EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700, windows.window2));
    windows.expectOnlySecondTook(10.0f);
    EXPECT_FLOAT_EQ(windows.options2.objLogOptions().ExposureTime, 10.0f);
}

// An OK that leaves the exposure time as the box showed it (the defaults' time
// in the Tools menu, the log's own in its tabs' popup) gives no log a new time,
// even where the two differ.
TEST_F(OptionsTest, AnOkWithoutANewExposureTimeChangesNoLog)
{
    enum class Open { ToolsMenu, LogTab };
    const struct {
        const char *what;
        Open open;
        const char *typed;   // "" types nothing
    } cases[] = {
        {"Tools menu, only the company changed", Open::ToolsMenu, ""},
        {"Tools menu, the shown time typed again", Open::ToolsMenu, "8"},
        {"the log's popup, nothing changed", Open::LogTab, ""},
        {"the log's popup, its own time typed again", Open::LogTab, "6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TwoTaveraWindows windows;
        clsLog &log = *windows.log2;
        // The log's own time of 6 hours differs from the window's default of 8, so an OK that
        // wrongly applied either time would show in the log's values.
        log.objLogOptions.ExposureTime = 6;
        log.RecalcValues(0);
        const float dose = log.DoseETCumA().CalcValue();
        const float lepd = log.LepdETCumA().CalcValue();
        const std::string xml = log.SetTagData(true).toStdString();
        ChangeCounter changes(log);
        // The defaults' time of 8 hours is what the Tools menu shows; the log's popup shows the
        // log's own 6 hours.
        ASSERT_FLOAT_EQ(windows.options2.objLogOptions().ExposureTime, 8.0f);

        whenShown<frmOptions>([&](frmOptions &dlg) {
            if (c.open == Open::ToolsMenu)
                typeInto(control<QLineEdit>(dlg, QStringLiteral("txtCompany")), QStringLiteral("Other Ltd"));
            // Retyping the time the box showed (8 in the Tools menu, 6 in the popup) counts as no
            // new time.
            if (*c.typed) {
                if (c.open == Open::ToolsMenu)
                    showTab(dlg, 2);
                typeInto(control<QLineEdit>(dlg, QStringLiteral("txtExposureTime")), QString::fromLatin1(c.typed));
            }
            click(button(dlg, QStringLiteral("cmdOK")));
        });
        if (c.open == Open::ToolsMenu)
            EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700, windows.window2));
        else
            frmOptions::DisplayOptionsFromLogTab(windows.window2, 1300, 1900, 0, false);

        // After the OK, the log keeps its 6 hours, its dose, its LEP,d and its saved form. It
        // raises no change event, the window is never asked to set a time, and the defaults keep 8
        // hours.
        EXPECT_FLOAT_EQ(log.objLogOptions.ExposureTime, 6.0f);
        EXPECT_FLOAT_EQ(log.DoseETCumA().CalcValue(), dose);
        EXPECT_FLOAT_EQ(log.LepdETCumA().CalcValue(), lepd);
        EXPECT_EQ(log.SetTagData(true).toStdString(), xml) << "the log as a save would write it";
        EXPECT_EQ(changes.count, 0);
        EXPECT_TRUE(windows.set2.isEmpty()) << "the calculator's row keeps its time";
        EXPECT_FLOAT_EQ(windows.options2.objLogOptions().ExposureTime, 8.0f);
    }
}

TEST_F(OptionsTest, WithoutAnOpenedLogOrForAnotherFamilyOnlyTheOptionChanges)
{
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened);
        clsOptions windowOptions;
        auto log = makeLog(false);
        // Without an opened log, or with a log of another family, the window's SetLogExposureTime
        // is never called. Only the window's option takes the new 6 hours.
        ExplorerWindowLink window{&windowOptions, opened ? log.get() : nullptr};
        int calls = 0;
        window.SetLogExposureTime = [&calls](float) { ++calls; };
        const float logHours = log->objLogOptions.ExposureTime;
        ChangeCounter changes(*log);
        whenShown<frmOptions>([&](frmOptions &dlg) {
            showTab(dlg, 2);
            typeInto(control<QLineEdit>(dlg, QStringLiteral("txtExposureTime")), QStringLiteral("6"));
            click(button(dlg, QStringLiteral("cmdOK")));
        });
        EXPECT_TRUE(frmOptions::ShowFromToolsMenu(1000, 700, window));
        EXPECT_FLOAT_EQ(windowOptions.objLogOptions().ExposureTime, 6.0f);
        EXPECT_FLOAT_EQ(log->objLogOptions.ExposureTime, logHours);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(changes.count, 0);
    }
}

TEST_F(OptionsTest, AfterOkTheProtectorComparisonIsRedrawnWhenItsTabIsShown)
{
    for (bool onTab : {false, true}) {
        clsOptions windowOptions;
        int redraws = 0;
        ExplorerWindowLink window{&windowOptions};
        // IsTabHPD tells the dialog whether the protector tab is showing. Only then does OK redraw
        // the comparison, once.
        window.IsTabHPD = [onTab] { return onTab; };
        window.ShowHPDComparison = [&redraws] { ++redraws; };
        whenShown<frmOptions>([&](frmOptions &dlg) { click(button(dlg, QStringLiteral("cmdOK"))); });
        frmOptions::ShowFromToolsMenu(1000, 700, window);
        EXPECT_EQ(redraws, onTab ? 1 : 0);
    }
}

// The log-tab popup's Display Options with the window's opened log and the copy it shows.
struct ExposureCase {
    const char *what;
    bool tavera;
    // When true, the window shows a copy of the opened log rather than the log itself.
    bool zoomed;            // the window shows a zoomed copy of the opened log
    const char *typed;      // the new exposure time ("" leaves it)
    int openedChanges;
    int shownChanges;
    QStringList calls;
};

TEST_F(OptionsTest, LogTabDisplayOptionsRecalculateTheOpenedLogAndItsZoomedCopyOnce)
{
    // Every change ends with ResetTabs, RebuildTree and RedrawCurrentTab, in that order. For a
    // Tavera log, SetLogExposureTime, RedrawCurrentTab and ResetTabs come before them.
    const QStringList refresh = {QStringLiteral("ResetTabs"), QStringLiteral("RebuildTree"),
                                 QStringLiteral("RedrawCurrentTab")};
    const QStringList taveraRefresh = QStringList{QStringLiteral("SetLogExposureTime"),
                                                  QStringLiteral("RedrawCurrentTab"), QStringLiteral("ResetTabs")}
        + refresh;
    // The window is given the new time for the log it shows and its calculator rows.
    const QStringList exposureRefresh = QStringList{QStringLiteral("SetLogExposureTime")} + refresh;
    const ExposureCase cases[] = {
        {"exposure changed, zoomed copy shown", false, true, "10", 1, 1, exposureRefresh},
        {"exposure changed, the log itself shown", false, false, "10", 1, 1, exposureRefresh},
        {"nothing changed", false, true, "", 0, 0, {}},
        {"Tavera log, zoomed copy shown", true, true, "10", 1, 1, taveraRefresh},
    };
    for (const ExposureCase &c : cases) {
        SCOPED_TRACE(c.what);
        clsOptions windowOptions;
        auto opened = makeLog(c.tavera);
        auto copy = std::make_unique<clsLog>();
        copy->Copy(*opened, 0, 0);
        clsLog *shown = c.zoomed ? copy.get() : opened.get();
        QStringList calls;
        ExplorerWindowLink window{&windowOptions, opened.get(), shown};
        // As a window does: the opened log and the copy it shows take the time,
        // each recalculated once.
        window.SetLogExposureTime = [&calls, log = opened.get(), shown](float h) {
            calls.append(QStringLiteral("SetLogExposureTime"));
            if (shown != log) {
                shown->objLogOptions.ExposureTime = h;
                shown->RecalcValues(0);
            }
            log->objLogOptions.ExposureTime = h;
            log->RecalcValues(0);
        };
        window.ResetTabs = [&calls] { calls.append(QStringLiteral("ResetTabs")); };
        window.RebuildTree = [&calls] { calls.append(QStringLiteral("RebuildTree")); };
        window.RedrawCurrentTab = [&calls] { calls.append(QStringLiteral("RedrawCurrentTab")); };
        ChangeCounter openedChanges(*opened);
        ChangeCounter copyChanges(*copy);

        whenShown<frmOptions>([&](frmOptions &dlg) {
            if (*c.typed)
                typeInto(control<QLineEdit>(dlg, QStringLiteral("txtExposureTime")), QString::fromLatin1(c.typed));
            click(button(dlg, QStringLiteral("cmdOK")));
        });
        frmOptions::DisplayOptionsFromLogTab(window, 1300, 1900, 0, false);

        // A new time raises one change event on the opened log and one on the zoomed copy. No
        // change raises none and calls nothing. Both logs end on 10 hours, or keep 8.
        EXPECT_EQ(openedChanges.count, c.openedChanges);
        if (c.zoomed) {
            EXPECT_EQ(copyChanges.count, c.shownChanges);
        }
        EXPECT_EQ(calls, c.calls);
        const float expected = *c.typed ? 10.0f : 8.0f;
        EXPECT_FLOAT_EQ(opened->objLogOptions.ExposureTime, expected);
        EXPECT_FLOAT_EQ(shown->objLogOptions.ExposureTime, expected);
    }
}

// The popup's choices are the opened log's own, and the zoomed copy the tabs
// show takes them too; the window's options (the defaults of new logs) keep theirs.
TEST_F(OptionsTest, LogTabDisplayChoicesReachTheLogAndItsZoomedCopyOnly)
{
    clsOptions windowOptions;
    const QStringList windowBefore = optionsText(windowOptions);
    auto opened = makeLog(false);
    // Copy with true gives the opened log the plottable flags of a new log, so the Lmax box shows,
    // starting ticked.
    opened->objLogOptions.Copy(windowOptions.objLogOptions(), true);
    auto copy = std::make_unique<clsLog>();
    copy->Copy(*opened, 0, 0);
    ExplorerWindowLink window{&windowOptions, opened.get(), copy.get()};
    ASSERT_TRUE(opened->objLogOptions.IsPlotted(1, 1, clsLogOptions::eLmax));
    whenShown<frmOptions>([&](frmOptions &dlg) {
        click(plotBox(dlg, 2));   // Lmax off on the cumulative chart
        click(button(dlg, QStringLiteral("optChartLines_1")));
        typeInto(control<QLineEdit>(dlg, QStringLiteral("txtExposureTime")), QStringLiteral("06:00:00"));
        click(button(dlg, QStringLiteral("cmdOK")));
    });
    frmOptions::DisplayOptionsFromLogTab(window, 1300, 1900, 0, false);
    // The opened log and the zoomed copy both take the unticked Lmax, the 3D style and the 6-hour
    // time; the window's options keep everything.
    for (const clsLog *log : {opened.get(), copy.get()}) {
        SCOPED_TRACE(log == opened.get() ? "opened log" : "zoomed copy");
        EXPECT_FALSE(log->objLogOptions.IsPlotted(1, 1, clsLogOptions::eLmax));
        EXPECT_EQ(log->objLogOptions.ChartStyle, clsLogOptions::eChartAs3D);
        EXPECT_FLOAT_EQ(log->objLogOptions.ExposureTime, 6.0f);
    }
    EXPECT_EQ(optionsText(windowOptions), windowBefore);
}

// ---------------------------------------------------------------------------
// Placing

TEST_F(OptionsTest, APositionPartlyOffTheScreenIsCentredInThatDirectionOnly)
{
    QDialog probe;
    probe.setFixedSize(200, 100);
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    // The centred position of a 200 by 100 dialog, e.g. on a 1920 by 1080 screen at the origin, is
    // x = round(1720 / 2) = 860 and y = round(980 / 2) = 490.
    const int centreX = area.x() + qRound((area.width() - 200) / 2.0);
    const int centreY = area.y() + qRound((area.height() - 100) / 2.0);
    // The screen's right edge in twips. Used as the left or top position, it puts the dialog
    // partly off the screen in that direction.
    const int farTwips = int(PixelsToTwips(area.right(), &probe));
    const struct {
        int left, top;
        // A position of -1 asks for centring. A position off the screen is centred in that
        // direction only, and the other direction keeps its twips converted to pixels.
        int x, y;   // -1: centred
    } cases[] = {
        {1500, 750, TwipsToPixels(1500, &probe), TwipsToPixels(750, &probe)},
        {-1, 750, -1, TwipsToPixels(750, &probe)},
        {1500, -1, TwipsToPixels(1500, &probe), -1},
        {farTwips, 750, -1, TwipsToPixels(750, &probe)},
        {1500, farTwips, TwipsToPixels(1500, &probe), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << ", " << c.top);
        PlaceDialog(&probe, c.left, c.top);
        EXPECT_EQ(probe.x(), c.x < 0 ? centreX : c.x);
        EXPECT_EQ(probe.y(), c.y < 0 ? centreY : c.y);
    }
}

} // namespace
