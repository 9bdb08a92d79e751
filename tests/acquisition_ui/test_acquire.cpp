// The download options dialog, driven offscreen as a user would: clicks and keys
// on the shown dialog, and RunAcquireDialog end to end with its modal loop.

#include "frmAcquire.h"

#include "AppIcon.h"
#include "basSoftwareByFirm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace {

// Four entries, so that rows 0 to 3 match kAllRows and the row indices used by clickEntry in the
// tests below.
const QStringList kLogs = {QStringLiteral("Log 1"), QStringLiteral("Log 2"), QStringLiteral("Log 3"),
                           QStringLiteral("Log 4")};

// Each test starts with the firm branding set and ends with it reset. The application-title
// caption that the tests expect, "CorvexPro", is the second argument given here.
class AcquireTest : public ::testing::Test {
protected:
    void SetUp() override { InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro")); }
    void TearDown() override { ResetBranding(); }
};

// Uses EXPECT rather than ASSERT, so a missing control is reported by its object name and the test
// goes on; in that case the result is null.
template <typename T>
T *control(QWidget &dlg, const char *name)
{
    T *w = dlg.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// What a family download does between the mode operation and showing the dialog.
void fillLikeADownload(frmAcquire &dlg)
{
    dlg.lblInsType()->setText(QStringLiteral("Model 7"));
    dlg.lblInsSerial()->setText(QStringLiteral("SN 04411"));
    dlg.lstLocs()->clear();
    for (const QString &log : kLogs)
        (new QListWidgetItem(log, dlg.lstLocs()))->setSelected(true);
    // The box is ticked after every row is already selected, which leaves all four rows selected,
    // the state that a download hands to the user.
    dlg.chkSelectAll()->setChecked(true);
}

// Collects indices in row order, so a comparison with kAllRows or {0, 2, 3} checks both which rows
// are selected and that none repeat.
QList<int> selectedRows(QListWidget *list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            rows.append(i);
    }
    return rows;
}

const QList<int> kAllRows = {0, 1, 2, 3};

// Clicks the centre of the row's rectangle on the viewport, the widget that receives item mouse
// events, with no modifier keys. The tests expect each such click to toggle only that row.
void clickEntry(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Chooses an option button as the user would; a hidden one (out of the user's
// reach) is set by the program, to show that OK ignores it in that mode.
void choose(QRadioButton *option)
{
    // A click works only on a visible button, so a hidden one is set directly; the check below
    // confirms the option ended up chosen either way.
    if (option->isVisible())
        QTest::mouseClick(option, Qt::LeftButton);
    else
        option->setChecked(true);
    EXPECT_TRUE(option->isChecked()) << option->objectName().toStdString();
}

// Maps the widget's origin into dialog coordinates, so that controls nested in different frames
// can be compared by position.
QRect placeIn(QWidget &dlg, QWidget *w) { return QRect(w->mapTo(&dlg, QPoint(0, 0)), w->size()); }

// 1440 twips make an inch. At 96 dpi, 2310 twips give 2310 * 96 / 1440 = 154 pixels, and 2760
// twips give 184.
int twipsToPixels(QWidget *w, int twips) { return qRound(twips * w->logicalDpiY() / 1440.0); }

// ---------------------------------------------------------------------------
// One row per mode operation.

struct ModeCase {
    const char *name;
    std::function<void(frmAcquire &)> setMode;
    bool logList;            // details and options frames, with the log list
    bool exchange;           // exchange-rate frame
    bool criterion;          // criterion frame
    // The octave box can be shown yet disabled (Gradwell without octaves). Only Gradwell with
    // octaves is also ticked.
    bool octavesShown, octavesEnabled, octavesTicked;
    // Only read when logList is true; the single-frame modes carry 0.
    int listTwips;           // height of the log list when shown
    bool appTitleCaption;    // caption is the application title, not "Download Options"
    // Is 5 only where the exchange frame is shown, since "5dB" is optGpExchange2. Elsewhere OK
    // leaves the default of 3.
    qint16 exchangeAfterOk;  // after choosing "5dB" and OK
    // Is 75 only in Criterion mode; every other mode keeps 90.
    qint16 criterionAfterOk; // after choosing "75" and OK
};

// One entry per mode setter, with Gradwell split by its octave flag, so the mode tests below run
// seven times.
const ModeCase kModes[] = {
    {"OldNimbet", [](frmAcquire &d) { d.setOldNimbet(); }, true, true, false, false, false, false, 2760, false, 5, 90},
    {"GradwellNoOctaves", [](frmAcquire &d) { d.setGradwell(false); }, true, false, false, true, false, false, 2310, false, 3, 90},
    {"GradwellOctaves", [](frmAcquire &d) { d.setGradwell(true); }, true, false, false, true, true, true, 2310, false, 3, 90},
    {"Marlet", [](frmAcquire &d) { d.setMarlet(); }, true, false, false, false, false, false, 2310, false, 3, 90},
    {"NewNimbet", [](frmAcquire &d) { d.setNewNimbet(); }, true, false, false, false, false, false, 2310, false, 3, 90},
    {"ExchRate", [](frmAcquire &d) { d.setExchRate(); }, false, true, false, false, false, false, 0, true, 5, 90},
    {"Criterion", [](frmAcquire &d) { d.setCriterion(); }, false, false, true, false, false, false, 0, true, 3, 75},
};

class AcquireModeTest : public AcquireTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    // Sets the mode, fills the dialog as its download would (the single-frame
    // modes are shown without touching a control first) and shows it.
    void open(frmAcquire &dlg)
    {
        // A dialog in a log-list mode is filled before showing, as its download fills it. The
        // ExchRate and Criterion modes are shown with no control touched first.
        const ModeCase &m = GetParam();
        m.setMode(dlg);
        if (m.logList)
            fillLikeADownload(dlg);
        dlg.show();
        // An ASSERT inside a void helper ends only this helper, not the calling test.
        ASSERT_TRUE(dlg.isVisible());
    }
};

TEST_P(AcquireModeTest, LaysItselfOutForTheMode)
{
    const ModeCase &m = GetParam();
    frmAcquire dlg;
    open(dlg);

    auto *fraDetails = control<QGroupBox>(dlg, "fraDetails");
    auto *fraOptions = control<QGroupBox>(dlg, "fraOptions");
    auto *fraExchange = control<QGroupBox>(dlg, "fraExchange");
    auto *fraCriterion = control<QGroupBox>(dlg, "fraCriterion");
    auto *cmdOK = control<QPushButton>(dlg, "cmdOK");
    auto *cmdCancel = control<QPushButton>(dlg, "cmdCancel");

    // The two frames of the log list appear together; the exchange and criterion frames follow
    // their own flags.
    EXPECT_EQ(fraDetails->isVisible(), m.logList);
    EXPECT_EQ(fraOptions->isVisible(), m.logList);
    EXPECT_EQ(fraExchange->isVisible(), m.exchange);
    EXPECT_EQ(fraCriterion->isVisible(), m.criterion);
    EXPECT_TRUE(cmdOK->isVisible());
    EXPECT_TRUE(cmdCancel->isVisible());
    EXPECT_EQ(dlg.windowTitle(), m.appTitleCaption ? QStringLiteral("CorvexPro") : QStringLiteral("Download Options"));

    EXPECT_EQ(dlg.chkOctaves()->isVisible(), m.octavesShown);
    EXPECT_EQ(dlg.chkOctaves()->isChecked(), m.octavesTicked);
    if (m.octavesShown) {
        EXPECT_EQ(dlg.chkOctaves()->isEnabled(), m.octavesEnabled);
    }

    const QRect ok = placeIn(dlg, cmdOK);
    const QRect cancel = placeIn(dlg, cmdCancel);
    // OK and Cancel sit on one row, with OK on the left.
    EXPECT_EQ(ok.top(), cancel.top());
    EXPECT_LT(ok.right(), cancel.left());
    EXPECT_TRUE(dlg.rect().contains(cancel)) << "buttons cut off by the dialog's edge";

    if (m.logList) {
        // Compares against the twips height converted at the list's own DPI, so the check holds on
        // any screen.
        EXPECT_EQ(dlg.lstLocs()->height(), twipsToPixels(dlg.lstLocs(), m.listTwips));
        EXPECT_EQ(dlg.lblInsType()->text(), QStringLiteral("Model 7"));
        EXPECT_EQ(dlg.lblInsSerial()->text(), QStringLiteral("SN 04411"));
        EXPECT_EQ(selectedRows(dlg.lstLocs()), kAllRows);
        // Buttons at the right, below the log list (beside the exchange-rate frame
        // when it is shown).
        const QRect options = placeIn(dlg, fraOptions);
        EXPECT_GT(ok.top(), options.bottom());
        // Cancel's right edge lies within half a button's width of the options frame's right edge,
        // meaning the buttons are right-aligned under the list.
        EXPECT_GE(cancel.right(), options.right() - cancel.width() / 2);
        if (m.exchange) {
            EXPECT_GT(ok.left(), placeIn(dlg, fraExchange).right());
        }
    } else {
        // The one frame at the top left, OK and Cancel beneath it at its left, and
        // the dialog no wider than the wider of the frame and the buttons.
        const QRect frame = placeIn(dlg, m.exchange ? static_cast<QWidget *>(fraExchange) : fraCriterion);
        EXPECT_LT(frame.top(), 20);
        EXPECT_LT(frame.left(), 20);
        EXPECT_GT(ok.top(), frame.bottom());
        EXPECT_EQ(ok.left(), frame.left());
        // Measured from OK's left edge to Cancel's right edge. The width allowed below adds the
        // frame's left margin once on each side.
        const int buttonsWidth = cancel.x() + cancel.width() - ok.x();
        EXPECT_LE(dlg.width(), std::max(frame.width(), buttonsWidth) + 2 * frame.left());
    }
}

TEST_P(AcquireModeTest, OkStoresTheChoicesOfItsModeAndKeepsTheRest)
{
    const ModeCase &m = GetParam();
    frmAcquire dlg;
    open(dlg);
    // Both options are chosen in every mode, including modes where they are hidden. This lets the
    // stored values show which frames OK actually reads.
    choose(control<QRadioButton>(dlg, "optGpExchange2"));
    choose(control<QRadioButton>(dlg, "optCriterion0"));
    QTest::mouseClick(control<QPushButton>(dlg, "cmdOK"), Qt::LeftButton);

    // OK hides the dialog but keeps it loaded, so its controls can still be read below.
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.gBlnCancel);
    EXPECT_EQ(dlg.gIntExchange, m.exchangeAfterOk);
    EXPECT_EQ(dlg.gIntCriterion, m.criterionAfterOk);
    // Hidden, not unloaded: the caller reads the list and the octave box next.
    if (m.logList) {
        EXPECT_EQ(selectedRows(dlg.lstLocs()), kAllRows);
    }
    EXPECT_EQ(dlg.chkOctaves()->isChecked(), m.octavesTicked);
}

TEST_P(AcquireModeTest, EveryWayOfClosingGivesItsResult)
{
    const ModeCase &m = GetParam();
    struct Ending {
        const char *name;
        std::function<void(frmAcquire &)> act;
        bool cancels;
    };
    // A fresh dialog is used for each ending. The two ticking endings store choices; the three
    // cancelling endings leave the defaults in place.
    const Ending endings[] = {
        {"OK button", [](frmAcquire &d) { QTest::mouseClick(control<QPushButton>(d, "cmdOK"), Qt::LeftButton); }, false},
        {"Return key", [](frmAcquire &d) { QTest::keyClick(&d, Qt::Key_Return); }, false},
        {"Cancel button", [](frmAcquire &d) { QTest::mouseClick(control<QPushButton>(d, "cmdCancel"), Qt::LeftButton); }, true},
        {"Escape key", [](frmAcquire &d) { QTest::keyClick(&d, Qt::Key_Escape); }, true},
        {"close box", [](frmAcquire &d) { d.windowHandle()->close(); }, true},
    };
    for (const Ending &e : endings) {
        SCOPED_TRACE(e.name);
        frmAcquire dlg;
        open(dlg);
        choose(control<QRadioButton>(dlg, "optGpExchange2"));
        choose(control<QRadioButton>(dlg, "optCriterion0"));
        e.act(dlg);

        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.gBlnCancel, e.cancels);
        // Only OK stores the choices.
        EXPECT_EQ(dlg.gIntExchange, e.cancels ? 3 : m.exchangeAfterOk);
        EXPECT_EQ(dlg.gIntCriterion, e.cancels ? 90 : m.criterionAfterOk);
    }
}

// Each instance is named after the mode's name field, for example
// AcquireModes/AcquireModeTest.LaysItselfOutForTheMode/Marlet.
INSTANTIATE_TEST_SUITE_P(AcquireModes, AcquireModeTest, ::testing::ValuesIn(kModes),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST_F(AcquireTest, CaptionsAndIconComeFromTheProgram)
{
    // The icon is set up before the dialog loads. The check below compares cacheKey, so the dialog
    // must carry the same icon data, not merely an equal picture.
    InitAppIcon();
    frmAcquire dlg;
    dlg.setOldNimbet();
    // Loads the dialog without showing it, which is enough to read its captions and titles.
    dlg.load();

    EXPECT_EQ(dlg.windowIcon().cacheKey(), gObjAppIcon.cacheKey());
    struct Caption { const char *control, *text; } captions[] = {
        {"Label1_0", "Instrument Type:"}, {"Label1_1", "Instrument Serial:"},
        {"chkSelectAll", "Select All"},   {"chkOctaves", "Download Octave Data"},
        {"optGpExchange0", "3dB"},        {"optGpExchange1", "4dB"},
        {"optGpExchange2", "5dB"},        {"optCriterion0", "75"},
        {"optCriterion1", "80"},          {"optCriterion2", "85"},
        {"optCriterion3", "90"},          {"cmdOK", "OK"},
        {"cmdCancel", "Cancel"},
    };
    for (const Caption &c : captions) {
        auto *w = control<QWidget>(dlg, c.control);
        // Reading the "text" property works across labels, check boxes, option buttons and push
        // buttons without casting each one.
        const QString shown = w->property("text").toString();
        EXPECT_EQ(shown, QString::fromLatin1(c.text)) << c.control;
    }
    struct Frame { const char *control, *title; } frames[] = {
        {"fraDetails", "Instrument Details"}, {"fraOptions", "Download Options"},
        {"fraExchange", "Exchange Rate"},     {"fraCriterion", "Criterion"},
    };
    for (const Frame &f : frames)
        EXPECT_EQ(control<QGroupBox>(dlg, f.control)->title(), QString::fromLatin1(f.title)) << f.control;
    // The design's choices.
    EXPECT_TRUE(control<QRadioButton>(dlg, "optGpExchange0")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(dlg, "optCriterion3")->isChecked());
}

TEST_F(AcquireTest, SelectAllSelectsOrClearsEveryEntryButNotTheOtherWayRound)
{
    frmAcquire dlg;
    dlg.setMarlet();
    fillLikeADownload(dlg);
    dlg.show();
    QCheckBox *all = dlg.chkSelectAll();
    QListWidget *list = dlg.lstLocs();

    // The box starts ticked from the fill, so the first click unticks it and clears every row.
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_FALSE(all->isChecked());
    EXPECT_TRUE(selectedRows(list).isEmpty());

    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_TRUE(all->isChecked());
    EXPECT_EQ(selectedRows(list), kAllRows);

    // By hand, entries come and go one at a time; the box stays as it is.
    clickEntry(list, 1);
    EXPECT_EQ(selectedRows(list), (QList<int>{0, 2, 3}));
    EXPECT_TRUE(all->isChecked());
    clickEntry(list, 1);
    EXPECT_EQ(selectedRows(list), kAllRows);

    // Unticking clears all rows, then one row is picked by hand.
    QTest::mouseClick(all, Qt::LeftButton);
    clickEntry(list, 2);
    EXPECT_EQ(selectedRows(list), QList<int>{2});
    EXPECT_FALSE(all->isChecked());

    // Set by the program, the box acts as when clicked.
    all->setChecked(true);
    EXPECT_EQ(selectedRows(list), kAllRows);
    all->setChecked(false);
    EXPECT_TRUE(selectedRows(list).isEmpty());
}

TEST_F(AcquireTest, LaysItselfOutOnceForTheModeSetWhenItLoads)
{
    frmAcquire dlg;
    dlg.setMarlet();
    // The mode is read when the dialog loads. Switching to OldNimbet afterwards changes nothing:
    // the exchange frame stays hidden and the list keeps the Marlet height of 2310 twips, not
    // 2760.
    dlg.lstLocs();  // the first touch of a control loads the dialog
    EXPECT_TRUE(dlg.isLoaded());
    dlg.setOldNimbet();
    dlg.show();
    EXPECT_FALSE(control<QGroupBox>(dlg, "fraExchange")->isVisible());
    EXPECT_EQ(dlg.lstLocs()->height(), twipsToPixels(dlg.lstLocs(), 2310));
}

// ---------------------------------------------------------------------------
// RunAcquireDialog: the dialog as a download uses it, modal loop included.

// Runs the dialog and plays the user's part once it is up. A user part that
// leaves the dialog open is a failure; the dialog is then unloaded so the test ends.
AcquireResult runAsUser(const AcquireRequest &request, const std::function<void(frmAcquire &)> &user)
{
    // The timer is queued before RunAcquireDialog starts its modal loop. It fires once that loop
    // processes events, by which time the dialog should be the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<frmAcquire *>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "the dialog is not shown modally";
            // No modal dialog was found, so every loaded frmAcquire is unloaded; this lets a loop
            // that is still waiting on one return.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<frmAcquire *>(w))
                    d->unload();
            }
            return;
        }
        user(*dlg);
        // The user part left the dialog open, so it is unloaded here to let RunAcquireDialog
        // return and the test end.
        if (dlg->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dlg->unload();
        }
    });
    return RunAcquireDialog(request);
}

// Octaves default to off. The name, serial and logs match what fillLikeADownload uses, so the same
// checks apply to both.
AcquireRequest requestFor(qint16 mode, bool octaves = false)
{
    AcquireRequest r;
    r.mode = mode;
    r.octaves = octaves;
    r.insName = QStringLiteral("Model 7");
    r.insSerial = QStringLiteral("SN 04411");
    r.entries = kLogs;
    return r;
}

TEST_F(AcquireTest, RunOkWithoutChangesTakesEveryLogAndTheDefaults)
{
    const AcquireResult r = runAsUser(requestFor(AcquireRequest::OldNimbet), [](frmAcquire &dlg) {
        const QRect screen = dlg.screen()->geometry();
        // The dialog is centred on its screen; integer division rounds any odd leftover pixel
        // down.
        EXPECT_EQ(dlg.x(), screen.x() + (screen.width() - dlg.width()) / 2);
        EXPECT_EQ(dlg.y(), screen.y() + (screen.height() - dlg.height()) / 2);
        EXPECT_EQ(dlg.lblInsType()->text(), QStringLiteral("Model 7"));
        EXPECT_EQ(dlg.lblInsSerial()->text(), QStringLiteral("SN 04411"));
        ASSERT_EQ(dlg.lstLocs()->count(), kLogs.size());
        for (int i = 0; i < kLogs.size(); ++i)
            EXPECT_EQ(dlg.lstLocs()->item(i)->text(), kLogs[i]);
        EXPECT_TRUE(dlg.chkSelectAll()->isChecked());
        QTest::mouseClick(control<QPushButton>(dlg, "cmdOK"), Qt::LeftButton);
    });
    EXPECT_FALSE(r.gBlnCancel);
    EXPECT_EQ(r.selected, kAllRows);
    EXPECT_FALSE(r.octaves);
    // With nothing changed, OK returns the design's defaults of 3 and 90.
    EXPECT_EQ(r.gIntExchange, 3);
    EXPECT_EQ(r.gIntCriterion, 90);
}

TEST_F(AcquireTest, RunReadsBackWhatTheUserChose)
{
    struct Case {
        const char *name;
        AcquireRequest request;
        std::function<void(frmAcquire &)> user;
        bool cancel;
        QList<int> selected;
        bool octaves;
        qint16 exchange, criterion;
    };
    const auto click = [](frmAcquire &d, const char *name) {
        QTest::mouseClick(control<QAbstractButton>(d, name), Qt::LeftButton);
    };
    // A single-frame request still reports all four rows, because the list is filled from the
    // request's entries. When octaves are off, chkOctaves is disabled, so clicking it leaves
    // octaves false. Mode 7 falls back to the log-list layout.
    const Case cases[] = {
        {"old Nimbet at 5dB", requestFor(AcquireRequest::OldNimbet),
         [&](frmAcquire &d) { click(d, "optGpExchange2"); click(d, "cmdOK"); }, false, kAllRows, false, 5, 90},
        {"Gradwell, octaves and one log left out", requestFor(AcquireRequest::Gradwell, true),
         [&](frmAcquire &d) { clickEntry(d.lstLocs(), 2); click(d, "cmdOK"); }, false, {0, 1, 3}, true, 3, 90},
        {"Gradwell, octaves unticked", requestFor(AcquireRequest::Gradwell, true),
         [&](frmAcquire &d) { click(d, "chkOctaves"); click(d, "cmdOK"); }, false, kAllRows, false, 3, 90},
        {"Gradwell without octave data", requestFor(AcquireRequest::Gradwell, false),
         [&](frmAcquire &d) { click(d, "chkOctaves"); click(d, "cmdOK"); }, false, kAllRows, false, 3, 90},
        {"log list only, none chosen", requestFor(AcquireRequest::LogListOnly),
         [&](frmAcquire &d) { click(d, "chkSelectAll"); click(d, "cmdOK"); }, false, {}, false, 3, 90},
        {"exchange rate only", requestFor(AcquireRequest::ExchangeRateOnly),
         [&](frmAcquire &d) { click(d, "optGpExchange1"); click(d, "cmdOK"); }, false, kAllRows, false, 4, 90},
        {"criterion only", requestFor(AcquireRequest::CriterionOnly),
         [&](frmAcquire &d) { click(d, "optCriterion1"); click(d, "cmdOK"); }, false, kAllRows, false, 3, 80},
        {"unknown mode: the log list alone", requestFor(7),
         [&](frmAcquire &d) {
             EXPECT_FALSE(control<QGroupBox>(d, "fraExchange")->isVisible());
             EXPECT_TRUE(control<QGroupBox>(d, "fraOptions")->isVisible());
             click(d, "cmdOK");
         },
         false, kAllRows, false, 3, 90},
        {"cancelled after choosing", requestFor(AcquireRequest::OldNimbet),
         [&](frmAcquire &d) { click(d, "optGpExchange2"); click(d, "cmdCancel"); }, true, kAllRows, false, 3, 90},
        {"closed from the close box", requestFor(AcquireRequest::LogListOnly),
         [&](frmAcquire &d) { d.windowHandle()->close(); }, true, kAllRows, false, 3, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AcquireResult r = runAsUser(c.request, c.user);
        EXPECT_EQ(r.gBlnCancel, c.cancel);
        EXPECT_EQ(r.selected, c.selected);
        EXPECT_EQ(r.octaves, c.octaves);
        EXPECT_EQ(r.gIntExchange, c.exchange);
        EXPECT_EQ(r.gIntCriterion, c.criterion);
    }
    // After every run, no modal widget is left, meaning each run closed its dialog.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
