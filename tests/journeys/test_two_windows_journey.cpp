// One log open in two Explorer windows, the second showing all of it or a zoomed
// range: what one window applies to the log stays when the other applies
// something else, and what the user chose in a window and has not applied yet
// stays there when the other window changes the log.

#include "JourneyTesting.h"

#include "NodeDrag.h"
#include "basAcoustics.h"
#include "clsDoseLogSample.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>

using namespace journey;

namespace {

class TwoWindowsJourney : public JourneyTest {
protected:
    // A calibration date typed into the box and left with Tab.
    static void typeDate(frmExplorer &w, const QString &text)
    {
        w.txtUserCal->setFocus(Qt::TabFocusReason);
        w.txtUserCal->selectAll();
        QTest::keyClicks(w.txtUserCal, text);
        QTest::keyClick(w.txtUserCal, Qt::Key_Tab);
    }

    // Apply, and Yes to the question (the opened log's recalculation too);
    // waits for every window's log on show, zoomed copies too.
    void apply(mdiMain &main, frmExplorer &w)
    {
        script.answers = {AnswerYes};
        QTest::mouseClick(w.cmdApplyChanges, Qt::LeftButton);
        ASSERT_TRUE(waitLoaded(main));
        ASSERT_TRUE(waitUntil([&main] {
            for (frmExplorer *window : main.ExplorerWindows())
                if (window->mObjDisplayLog() && window->mObjDisplayLog()->IsRecalculating())
                    return false;
            return true;
        }));
    }

    // Makes a window the active one, as a click on its title does.
    static void activate(mdiMain &main, frmExplorer &w)
    {
        for (QMdiSubWindow *child : main.mdiArea()->subWindowList())
            if (child->widget() == &w)
                main.mdiArea()->setActiveSubWindow(child);
        ASSERT_EQ(main.ActiveExplorer(), &w);
    }

    // The file's first log opened in the active window and in a new second one,
    // which is the active one then.
    std::pair<frmExplorer *, frmExplorer *> openInTwoWindows(mdiMain &main, const clsFile &file)
    {
        frmExplorer &first = explorer(main);
        openLog(first, logKey(file));
        main.mnuWindow(0)->trigger();
        frmExplorer &second = explorer(main);
        EXPECT_NE(&first, &second);
        openLog(second, logKey(file));
        return {&first, &second};
    }

    // The window's Cumulative (Data) tab, its window active.
    static void showData(mdiMain &main, frmExplorer &w)
    {
        activate(main, w);
        clickTab(w, eTabCumulativeData);
    }
};

} // namespace

TEST_F(TwoWindowsJourney, WhatEachWindowAppliesStaysInTheLog)
{
    for (const bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed ? "the second window zoomed" : "the second window showing the whole log");
        auto press = surveyLog(clsLog::modeBroadband(), QStringLiteral("Press line"), 30, 88);
        press->Criterion = 90;
        const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/press-%1.xml").arg(zoomed)),
                                           {surveyDataSet(QStringLiteral("Line"), QStringLiteral("TK221"), {press})});
        mdiMain &main = zoomed ? *LoadedMainWindow() : start({path});
        if (zoomed) {
            script.fileNames = {path};
            main.mnuFile(1)->trigger();
        }
        ASSERT_TRUE(waitLoaded(main));
        const auto file = gColFiles.item(gColFiles.count());
        const std::shared_ptr<clsLog> log = file->InstrumentDatas.item(1)->Locations.item(1);
        const auto [firstWindow, secondWindow] = openInTwoWindows(main, *file);
        frmExplorer &first = *firstWindow;
        frmExplorer &second = *secondWindow;
        if (zoomed) {
            zoom(main, second, 1, 4);
            ASSERT_NE(second.mObjDisplayLog(), log) << "the second window shows a zoomed copy";
        }

        // In the first, criterion 85; the second shows it.
        showData(main, first);
        chooseWithKeys(first.cboCriterion, QStringLiteral("85"));
        apply(main, first);
        ASSERT_EQ(log->Criterion, 85);
        showData(main, second);
        EXPECT_EQ(second.lblCriterion(1)->text(), QStringLiteral("85"));
        EXPECT_EQ(second.cboCriterion->currentText(), QStringLiteral("85"));
        EXPECT_EQ(second.mObjDisplayLog()->Criterion, 85);

        // In the second, only the exchange rate: the criterion stays 85.
        chooseWithKeys(second.cboExchRate, QStringLiteral("5"));
        apply(main, second);
        EXPECT_EQ(log->Criterion, 85);
        EXPECT_EQ(log->Exchange, 5);

        // A calibration date given in the first stays when the second applies a
        // criterion, and is saved.
        showData(main, first);
        typeDate(first, QStringLiteral("3/4/2024"));
        apply(main, first);
        ASSERT_EQ(log->CalibDate.FileText(), QStringLiteral("03/04/2024"));
        showData(main, second);
        EXPECT_EQ(second.txtUserCal->text(), QStringLiteral("03/04/2024"));
        chooseWithKeys(second.cboCriterion, QStringLiteral("80"));
        apply(main, second);
        EXPECT_EQ(log->Criterion, 80);
        EXPECT_EQ(log->Exchange, 5);
        EXPECT_EQ(log->CalibDate.FileText(), QStringLiteral("03/04/2024"));

        // A date typed and an exchange rate chosen in the first, not applied,
        // stay there while the second applies a criterion; applied then, the log
        // has all three.
        showData(main, first);
        typeDate(first, QStringLiteral("9/4/2024"));
        chooseWithKeys(first.cboExchRate, QStringLiteral("3"));
        ASSERT_TRUE(first.cmdApplyChanges->isEnabled());
        showData(main, second);
        chooseWithKeys(second.cboCriterion, QStringLiteral("90"));
        apply(main, second);
        ASSERT_EQ(log->Criterion, 90);
        EXPECT_EQ(first.txtUserCal->text(), QStringLiteral("09/04/2024")) << "the date typed";
        EXPECT_EQ(first.cboExchRate->currentText(), QStringLiteral("3")) << "the exchange rate chosen";
        EXPECT_EQ(first.cboCriterion->currentText(), QStringLiteral("90")) << "the criterion applied in the other";
        EXPECT_TRUE(first.cmdApplyChanges->isEnabled());
        showData(main, first);
        apply(main, first);
        EXPECT_EQ(log->Criterion, 90);
        EXPECT_EQ(log->Exchange, 3);
        EXPECT_EQ(log->CalibDate.FileText(), QStringLiteral("09/04/2024"));

        // Saved and read back: the log as both windows left it.
        activate(main, first);
        clickNode(first, FileNodeKey(file->FileId));
        main.mnuFile(6)->trigger();
        ASSERT_FALSE(file->IsChanged());
        const QByteArray saved = readBytes(path);
        EXPECT_TRUE(saved.contains("<cri>90</cri>")) << "criterion";
        EXPECT_TRUE(saved.contains("<ex>3</ex>")) << "exchange rate";
        EXPECT_TRUE(saved.contains("<cdt>09&#47;04&#47;2024</cdt>")) << "calibration date";

        // The windows go, for the next case to start afresh.
        for (frmExplorer *w : main.ExplorerWindows())
            if (w != &first)
                w->parentWidget()->close();
        script.messages.clear();
    }
}

// A zoom in the second window given an exchange rate of its own keeps it while
// the first gives the log what the zoom was not given (a calibration date) and
// takes what the log is given (a criterion) beside it, worked out afresh: every
// interval's dose is that of the zoom's criterion and exchange rate.
TEST_F(TwoWindowsJourney, AZoomTakesWhatTheLogIsGivenAndKeepsWhatWasGivenToItAlone)
{
    auto press = surveyLog(clsLog::modeBroadband(), QStringLiteral("Press line"), 30, 88);
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/press.xml")),
                                       {surveyDataSet(QStringLiteral("Line"), QStringLiteral("TK221"), {press})});
    mdiMain &main = start({path});
    ASSERT_TRUE(waitLoaded(main));
    const auto file = gColFiles.item(1);
    const std::shared_ptr<clsLog> log = file->InstrumentDatas.item(1)->Locations.item(1);
    const auto [firstWindow, secondWindow] = openInTwoWindows(main, *file);
    frmExplorer &first = *firstWindow;
    frmExplorer &second = *secondWindow;
    zoom(main, second, 1, 4);
    const std::shared_ptr<clsLog> zoomed = second.mObjDisplayLog();
    ASSERT_NE(zoomed, log);

    // The zoomed range alone at exchange rate 5.
    showData(main, second);
    chooseWithKeys(second.cboExchRate, QStringLiteral("5"));
    script.answers = {AnswerNo};
    QTest::mouseClick(second.cmdApplyChanges, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&zoomed] { return !zoomed->IsRecalculating(); }));
    ASSERT_EQ(zoomed->Exchange, 5);
    ASSERT_EQ(log->Exchange, 3);

    // The zoom's rule and its intervals' doses, worked out under it.
    const auto expectZoomOf = [&](const char *step, qint16 criterion, qint16 exchange, const QString &date) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(waitUntil([&] { return !zoomed->IsRecalculating() && !log->IsRecalculating(); }));
        ASSERT_EQ(second.mObjDisplayLog(), zoomed);
        EXPECT_EQ(zoomed->Criterion, criterion);
        EXPECT_EQ(zoomed->Exchange, exchange);
        EXPECT_EQ(zoomed->CalibDate.FileText(), date);
        for (int i = 1; i <= zoomed->LogIntervals.Count(); ++i) {
            const LogInterval &r = zoomed->LogIntervals.Record(i);
            const double dose = IntervalDoseFromLeq(r.mObjLeqA[0], criterion, exchange, 1.0 / 60.0);
            EXPECT_NEAR(r.DoseA, dose, 1e-3 * dose) << "interval " << i;
        }
        showData(main, second);
        EXPECT_EQ(second.lblCriterion(1)->text(), QString::number(criterion));
        EXPECT_EQ(second.lblExchRate(1)->text(), QString::number(exchange));
    };
    expectZoomOf("the zoom's own exchange rate", 85, 5, QString());

    // The first window gives the log a date: the zoom takes it, and keeps its rule.
    showData(main, first);
    typeDate(first, QStringLiteral("3/4/2024"));
    apply(main, first);
    ASSERT_EQ(log->CalibDate.FileText(), QStringLiteral("03/04/2024"));
    expectZoomOf("a date given to the log", 85, 5, QStringLiteral("03/04/2024"));

    // And a criterion: the zoom takes it beside its own exchange rate.
    showData(main, first);
    chooseWithKeys(first.cboCriterion, QStringLiteral("90"));
    apply(main, first);
    ASSERT_EQ(log->Criterion, 90);
    ASSERT_EQ(log->Exchange, 3);
    expectZoomOf("a criterion given to the log", 90, 5, QStringLiteral("03/04/2024"));

    // Force Recalc in the first window gives the zoom nothing.
    activate(main, first);
    main.EnableMenusAndButtons(MenuCode::TabPopup);
    main.mnuTabC(17)->trigger();
    ASSERT_TRUE(waitLoaded(main));
    expectZoomOf("the log worked out afresh", 90, 5, QStringLiteral("03/04/2024"));
}

namespace {

enum DoseCol { DNo = 0, DCri, DEx, DDate, DTime, DNote, DLeq, DExpTime, DLepd, DDose, DInc };

// Two Explorer windows on one log's exposure calculator: a log whose file
// holds five rows, "first" to "fifth", and a second log to drop on the grid.
class TwoCalculatorsJourney : public TwoWindowsJourney {
protected:
    struct Scene {
        mdiMain *main = nullptr;
        frmExplorer *first = nullptr;
        frmExplorer *second = nullptr;
        std::shared_ptr<clsFile> file;
        std::shared_ptr<clsLog> log;
        QString path;
    };

    Scene openCalculators()
    {
        Scene s;
        auto press = surveyLog(clsLog::modeBroadband(), QStringLiteral("Press line"), 30, 88);
        const char *notes[] = {"first", "second", "third", "fourth", "fifth"};
        for (int i = 0; i < 5; ++i) {
            auto row = std::make_shared<clsDoseLogSample>();
            row->Criterion = 85;
            row->Exchange = 3;
            row->SampleDate.setDate(QStringLiteral("04/03/2024"));
            row->SampleTime.setTime(QStringLiteral("08:00:00"));
            row->Note = QString::fromLatin1(notes[i]);
            row->Leq.setValue(80.0f + 3.0f * float(i));
            row->Duration.setTime(QStringLiteral("01:30:00"));
            row->IsIncluded = true;
            press->DoseLogIntervals.add(row);
        }
        press->SaveDoseCalc = true;
        auto canteen = surveyLog(clsLog::modeBroadband(), QStringLiteral("Canteen"), 20, 68);
        s.path = writeDataFile(home.filePath(QStringLiteral("Documents/shift.xml")),
                               {surveyDataSet(QStringLiteral("Line"), QStringLiteral("TK221"), {press, canteen})});
        s.main = &start({s.path});
        EXPECT_TRUE(waitLoaded(*s.main));
        s.file = gColFiles.item(1);
        s.log = s.file->InstrumentDatas.item(1)->Locations.item(1);
        const auto [first, second] = openInTwoWindows(*s.main, *s.file);
        s.first = first;
        s.second = second;
        // Side by side, as a user works with two windows on one log.
        s.main->mnuWindow(4)->trigger();
        for (frmExplorer *w : {first, second}) {
            activate(*s.main, *w);
            clickTab(*w, eTabExpCalc);
        }
        EXPECT_EQ(gridRows(first->grdDose).size(), 7) << "the heading, five rows and the totals";
        return s;
    }

    // The notes of the calculator rows of the file's first log, as saved.
    static QStringList savedNotes(const QString &path)
    {
        clsFile file;
        file.FileName = path;
        if (!file.FileOpen())
            return {QStringLiteral("(not read)")};
        QStringList notes;
        for (const auto &row : file.InstrumentDatas.item(1)->Locations.item(1)->DoseLogIntervals)
            notes << row.item->Note;
        return notes;
    }

    static QStringList notesShown(const frmExplorer &w)
    {
        QStringList notes;
        for (int r = 1; r < w.grdDose->Rows() - 1; ++r)
            notes << w.grdDose->TextMatrix(r, DNote);
        return notes;
    }

    // The popup's Delete Row(s) or Insert Row(s) on a row of the active window,
    // the answer typed into its box.
    void rowCommand(mdiMain &main, frmExplorer &w, int row, bool insert, const QString &answer)
    {
        clickDoseCell(w, row, DNo);
        script.inputs = {answer};
        main.EnableMenusAndButtons(MenuCode::TabPopup);
        main.mnuTabC(insert ? 1 : 0)->trigger();
    }

    static void save(mdiMain &main)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(waitLoaded(main));
    }
};

} // namespace

// A row deleted in one window goes from the other window's calculator at once,
// with its totals, and what is typed there afterwards lands on the row it
// shows, in the file too.
TEST_F(TwoCalculatorsJourney, AnEditLandsOnTheRowItWasTypedInAfterADeleteInTheOtherWindow)
{
    Scene s = openCalculators();
    mdiMain &main = *s.main;
    frmExplorer &first = *s.first;
    frmExplorer &second = *s.second;

    rowCommand(main, second, 1, false, QStringLiteral("1"));
    ASSERT_EQ(notesShown(second), QStringList({"second", "third", "fourth", "fifth"}));
    EXPECT_EQ(gridRows(first.grdDose), gridRows(second.grdDose)) << "the other window shows the rows as they are";

    activate(main, first);
    typeIntoDoseCell(first, 2, DNote, QStringLiteral("stale edit"));
    EXPECT_EQ(notesShown(first), QStringList({"second", "stale edit", "fourth", "fifth"}));
    EXPECT_EQ(gridRows(first.grdDose), gridRows(second.grdDose));
    save(main);
    EXPECT_EQ(savedNotes(s.path), QStringList({"second", "stale edit", "fourth", "fifth"}));
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// Whatever one window does to the rows, the other's calculator shows them and
// their totals as they now are, on show or on another tab, and keeps the
// keyboard focus where the user works.
TEST_F(TwoCalculatorsJourney, EveryChangeOfTheRowsShowsInTheOtherWindow)
{
    struct Change {
        const char *what;
        std::function<void(Scene &)> make;
        bool rowsChange = true;
    };
    const std::vector<Change> changes = {
        {"a row deleted",
         [this](Scene &s) { rowCommand(*s.main, *s.second, 1, false, QStringLiteral("1")); }},
        {"rows inserted",
         [this](Scene &s) { rowCommand(*s.main, *s.second, 2, true, QStringLiteral("2")); }},
        {"a note typed",
         [](Scene &s) { typeIntoDoseCell(*s.second, 2, DNote, QStringLiteral("typed")); }},
        {"a level typed",
         [](Scene &s) { typeIntoDoseCell(*s.second, 3, DLeq, QStringLiteral("99")); }},
        {"a row left out", [](Scene &s) { clickDoseCell(*s.second, 1, DInc); }},
        {"a new exposure time, a row selected",
         [](Scene &s) {
             clickDoseCell(*s.second, 2, DNo);
             static int hours = 3;
             changeExposureTime(*s.main, QString::number(++hours));
         }},
        {"a log dropped on the grid",
         [](Scene &s) {
             QMimeData data;
             SetNodeDragData(data, logKey(*s.file, 2));
             QWidget *viewport = s.second->grdDose->viewport();
             ASSERT_TRUE(DropOn(viewport, viewport->rect().center(), data, Qt::CopyAction));
         }},
        {"Reset",
         [this](Scene &s) {
             script.answers = {AnswerYes};
             QTest::mouseClick(s.second->cmdReset(0), Qt::LeftButton);
         }},
        {"File",
         [this](Scene &s) {
             script.answers = {AnswerYes};
             QTest::mouseClick(s.second->cmdReset(1), Qt::LeftButton);
         }},
        {"Save to file? clicked",
         [](Scene &s) { QTest::mouseClick(s.second->chkSave, Qt::LeftButton); }, false},
        {"a criterion applied to the log, which the other window redraws",
         [this](Scene &s) {
             static int criterion = 0;
             clickTab(*s.second, eTabCumulativeData);
             chooseWithKeys(s.second->cboCriterion, criterion++ % 2 ? QStringLiteral("85") : QStringLiteral("90"));
             apply(*s.main, *s.second);
             clickTab(*s.second, eTabExpCalc);
         },
         false},
    };
    Scene s = openCalculators();
    mdiMain &main = *s.main;
    frmExplorer &first = *s.first;
    frmExplorer &second = *s.second;
    // The other window was worked in last on its calculator's grid.
    activate(main, first);
    clickDoseCell(first, 1, DNo);
    ASSERT_EQ(QApplication::focusWidget(), first.grdDose);
    for (const bool onShow : {true, false}) {
        SCOPED_TRACE(onShow ? "the other calculator on show" : "the other window on another tab");
        for (const Change &c : changes) {
            SCOPED_TRACE(c.what);
            if (!onShow) {
                activate(main, first);
                clickTab(first, eTabFullLog);
            }
            // The program's window is the one the user works in (a dialog
            // closed may leave no window active on a virtual display).
            QApplication::setActiveWindow(&main);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
            activate(main, second);
            const QStringList before = gridRows(second.grdDose);
            c.make(s);
            ASSERT_TRUE(waitLoaded(main));
            EXPECT_EQ(main.ActiveExplorer(), &second) << "the window worked in stays active";
            QWidget *focus = QApplication::focusWidget();
            EXPECT_FALSE(focus && first.isAncestorOf(focus)) << "the other window took the focus";
            if (!onShow) {
                activate(main, first);
                clickTab(first, eTabExpCalc);
            }
            const QStringList rows = gridRows(second.grdDose);
            EXPECT_EQ(rows != before, c.rowsChange) << "the change shows where it was made";
            EXPECT_EQ(gridRows(first.grdDose), rows);
            EXPECT_EQ(first.grdDose->Rows() - 2, std::max(1, int(s.log->DoseLogIntervals.count())));
            EXPECT_EQ(first.chkSave->isChecked(), s.log->SaveDoseCalc);
            EXPECT_FALSE(first.txtEd->isVisible() || first.cboEd->isVisible());
        }
    }
    EXPECT_EQ(prompts().filter(QStringLiteral("Are you sure?")).size(), 4) << "Reset and File asked";
    EXPECT_EQ(prompts().filter(QStringLiteral("Proceed with calculation?")).size(), 2) << "the criterion's question";
    EXPECT_EQ(prompts().size(), 6) << prompts().join(" | ").toStdString();
}

// An entry typed in one window and not left is stored as the user turns to the
// other window: an edit made there afterwards is the newer, in both windows
// and in the file. An entry its cell refuses keeps its window active, said.
TEST_F(TwoCalculatorsJourney, AnEntryIsStoredAsTheUserTurnsToTheOtherWindow)
{
    Scene s = openCalculators();
    mdiMain &main = *s.main;
    frmExplorer &first = *s.first;
    frmExplorer &second = *s.second;

    activate(main, second);
    clickDoseCell(second, 2, DNote);
    ASSERT_EQ(QApplication::focusWidget(), second.txtEd);
    QTest::keyClick(second.txtEd, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(second.txtEd, QStringLiteral("older"));

    // A click into the other window's cell of the same row.
    clickDoseCell(first, 2, DNote);
    ASSERT_EQ(main.ActiveExplorer(), &first);
    EXPECT_FALSE(second.txtEd->isVisible());
    EXPECT_EQ(second.grdDose->TextMatrix(2, DNote), QStringLiteral("older"));
    ASSERT_EQ(QApplication::focusWidget(), first.txtEd);
    EXPECT_EQ(first.txtEd->text(), QStringLiteral("older")) << "the cell as it now is";
    QTest::keyClick(first.txtEd, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(first.txtEd, QStringLiteral("newer"));
    QTest::keyClick(first.txtEd, Qt::Key_Return);
    EXPECT_EQ(second.grdDose->TextMatrix(2, DNote), QStringLiteral("newer"));
    save(main);
    EXPECT_EQ(savedNotes(s.path), QStringList({"first", "newer", "third", "fourth", "fifth"}));
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();

    // No level: said, and its window is the active one again, the entry in its editor.
    clickDoseCell(first, 3, DLeq);
    QTest::keyClick(first.txtEd, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(first.txtEd, QStringLiteral("9x"));
    clickDoseCell(second, 3, DNote);
    ASSERT_TRUE(waitUntil([&] { return !script.messages.isEmpty() && main.ActiveExplorer() == &first; }));
    EXPECT_EQ(prompts(), QStringList({"\"9x\" is no value of \"Leq\". It stays in its cell, not stored: correct it, or "
                                      "press Esc to drop it, and try again."}));
    EXPECT_EQ(first.txtEd->text(), QStringLiteral("9x"));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == first.txtEd; }));
    QTest::keyClick(first.txtEd, Qt::Key_Escape);
    script.messages.clear();
    clickDoseCell(second, 3, DNote);
    EXPECT_EQ(main.ActiveExplorer(), &second);
    EXPECT_EQ(first.grdDose->TextMatrix(3, DLeq), second.grdDose->TextMatrix(3, DLeq));
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}
