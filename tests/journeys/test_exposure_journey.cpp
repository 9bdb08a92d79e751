// The exposure calculator as a user fills it: a log dragged from the tree onto
// the grid, the rows' exposure times typed in, and the totals worked out.

#include "JourneyTesting.h"

#include "NodeDrag.h"
#include "TextInstruments.h"
#include "clsDoseLogSample.h"

#include <QCheckBox>
#include <QClipboard>
#include <QToolBar>
#include <QGuiApplication>
#include <QMimeData>

using namespace journey;

namespace {

enum Col { No, Cri, Ex, Date, Time, Note, Leq, ExpTime, Lepd, Dose, Inc };

class ExposureJourney : public JourneyTest {
protected:
    static QString cell(const frmExplorer &w, int row, int col) { return w.grdDose->TextMatrix(row, col); }
    static void clickCell(frmExplorer &w, int r, int c) { clickDoseCell(w, r, c); }
    static void typeInto(frmExplorer &w, int r, int c, const QString &text) { typeIntoDoseCell(w, r, c, text); }

    // The toolbar's clock: the exposure time typed into its dialog, OK.
    static void changeExposureTime(mdiMain &main, const QString &hours)
    {
        answerExposureTime(hours);
        QTest::mouseClick(main.tbToolBar()->widgetForAction(main.ToolbarButton(QStringLiteral("TIME"))),
                          Qt::LeftButton);
    }

    // The tab's popup > Display Options, a new exposure time typed on its Logs
    // page, OK.
    static void displayOptionsExposureTime(mdiMain &main, const QString &hours)
    {
        answerSettingsExposureTime(hours);
        main.EnableMenusAndButtons(MenuCode::TabPopup);
        main.mnuTabC(22)->trigger();
    }

    // A row typed by hand after the log's own (the tab's popup > Insert, one
    // row): `hours` at 90 dB.
    void insertTypedRow(mdiMain &main, frmExplorer &w, const QString &hours)
    {
        clickCell(w, 2, No);
        script.inputs = {QStringLiteral("1")};
        main.EnableMenusAndButtons(MenuCode::TabPopup);
        main.mnuTabC(1)->trigger();
        ASSERT_EQ(w.grdDose->Rows(), 4);
        typeInto(w, 2, Leq, QStringLiteral("90"));
        typeInto(w, 2, ExpTime, hours);
    }

    // The rows saved with the log ("Save to file?" ticked, File > Save), the
    // file closed and opened again, its log opened and given a new exposure
    // time from the Cumulative (Data) tab.
    void saveRowsOpenAgainAndGiveTime(mdiMain &main, frmExplorer &w, const QString &hours)
    {
        QTest::mouseClick(w.chkSave, Qt::LeftButton);
        ASSERT_TRUE(w.mObjLog()->SaveDoseCalc);
        main.mnuFile(6)->trigger();
        ASSERT_FALSE(gColFiles.item(1)->IsChanged());
        const std::shared_ptr<clsFile> again = closeAndOpenAgain(main, w, gColFiles.item(1));
        ASSERT_NE(again, nullptr);
        openLog(w, logKey(*again, 1));
        clickTab(w, eTabCumulativeData);
        changeExposureTime(main, hours);
    }

    // A number a cell shows (the C locale's point).
    static double number(const frmExplorer &w, int row, int col) { return cell(w, row, col).toDouble(); }

    // A node's drag let go over the grid, as the pointer of a real drag delivers it.
    static bool dropOnGrid(frmExplorer &w, const QString &nodeKey)
    {
        QMimeData data;
        SetNodeDragData(data, nodeKey);
        QWidget *viewport = w.grdDose->viewport();
        return DropOn(viewport, viewport->rect().center(), data, Qt::CopyAction);
    }
};

} // namespace

TEST_F(ExposureJourney, ALogDraggedOntoTheGridJoinsTheRowsAndTheTotalsFollowTheEdits)
{
    const QString path = writeDataFile(
        home.filePath(QStringLiteral("Documents/day shift.xml")),
        {surveyDataSet(QStringLiteral("Day shift"), QStringLiteral("TK216L"),
                       {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 90, 86),
                        surveyLog(clsLog::modeBroadband(), QStringLiteral("Canteen"), 30, 68)})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    const auto file = gColFiles.item(1);
    openLog(w, logKey(*file, 1));
    clickTab(w, eTabExpCalc);
    ASSERT_EQ(w.grdDose->Rows(), 3) << "one row of the whole log and the totals";
    const QString pressLeq = cell(w, 1, Leq);
    EXPECT_EQ(pressLeq, QString::number(double(w.mObjLog()->LeqCumA(0).CalcValue()), 'f', 1));

    // The canteen's log dragged from the tree becomes the second row.
    ASSERT_TRUE(dropOnGrid(w, logKey(*file, 2)));
    ASSERT_EQ(w.grdDose->Rows(), 4);
    const QString canteenLeq = cell(w, 2, Leq);
    EXPECT_EQ(canteenLeq, QString::number(double(file->InstrumentDatas.item(1)->Locations.item(2)->LeqCumA(0).CalcValue()),
                                          'f', 1));
    EXPECT_EQ(cell(w, 3, Note), QStringLiteral("TOTALS:"));

    // Six and a half hours in the press shop at criterion 85, 3 dB; the rest of
    // the shift in the canteen.
    typeInto(w, 1, ExpTime, QStringLiteral("06:30:00"));
    typeInto(w, 2, ExpTime, QStringLiteral("01:30:00"));
    typeInto(w, 2, Note, QStringLiteral("Lunch and breaks"));
    for (int r = 1; r <= 2; ++r) {
        typeInto(w, r, Cri, QStringLiteral("85"));
        typeInto(w, r, Ex, QStringLiteral("3"));
    }
    EXPECT_EQ(cell(w, 1, ExpTime), QStringLiteral("06:30:00"));
    EXPECT_EQ(cell(w, 2, ExpTime), QStringLiteral("01:30:00"));
    EXPECT_EQ(cell(w, 2, Note), QStringLiteral("Lunch and breaks"));

    // Each row's LEP,d (energy over eight hours) and dose (the level doubling
    // the dose every exchange rate), and the totals, from the logs' levels.
    const double hours[] = {6.5, 1.5};
    const auto &logs = file->InstrumentDatas.item(1)->Locations;
    const double levels[] = {double(logs.item(1)->LeqCumA(0).CalcValue()), double(logs.item(2)->LeqCumA(0).CalcValue())};
    double energy = 0, dose = 0;
    for (int r = 1; r <= 2; ++r) {
        SCOPED_TRACE(r);
        const double e = hours[r - 1] / 8.0 * std::pow(10.0, levels[r - 1] / 10.0);
        const double d = 100.0 * hours[r - 1] / 8.0 * std::pow(2.0, (levels[r - 1] - 85.0) / 3.0);
        energy += e;
        dose += d;
        EXPECT_EQ(cell(w, r, Lepd), QString::number(10.0 * std::log10(e), 'f', 1));
        EXPECT_EQ(cell(w, r, Dose), QString::number(d, 'f', 1));
    }
    EXPECT_EQ(cell(w, 3, ExpTime), QStringLiteral("08:00:00"));
    EXPECT_EQ(cell(w, 3, Lepd), QString::number(10.0 * std::log10(energy), 'f', 1));
    EXPECT_EQ(cell(w, 3, Dose), QString::number(dose, 'f', 1));

    // Leaving the canteen out of the totals.
    clickCell(w, 2, Inc);
    EXPECT_EQ(cell(w, 2, Inc), QStringLiteral("N"));
    EXPECT_EQ(cell(w, 3, ExpTime), QStringLiteral("06:30:00"));
    EXPECT_EQ(cell(w, 3, Lepd), cell(w, 1, Lepd));

    // Edit > Copy with the grid in focus puts the grid on the clipboard as text a
    // spreadsheet takes: a line per row, heading and totals included, each cell
    // followed by a tab.
    QGuiApplication::clipboard()->setText(QStringLiteral("before the copy"));
    clickCell(w, 1, No);
    ASSERT_EQ(QApplication::focusWidget(), w.grdDose) << "the grid has the focus";
    main.mnuEdit(1)->trigger();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    const QStringList rows = gridRows(w.grdDose);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringLiteral("No.|Criterion|Exch Rate|Date|Time|Note|Leq|Exp Time|LEP,d|Dose %|Inc"));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("2|85|3|"))) << rows[2].toStdString();
    EXPECT_TRUE(rows[2].endsWith(QStringLiteral("|Lunch and breaks|") + canteenLeq + QStringLiteral("|01:30:00|")
                                 + cell(w, 2, Lepd) + QLatin1Char('|') + cell(w, 2, Dose) + QStringLiteral("|N")))
        << rows[2].toStdString();
    EXPECT_EQ(rows[3], QStringLiteral("|||||TOTALS:||06:30:00|") + cell(w, 1, Lepd) + QLatin1Char('|')
                           + cell(w, 1, Dose) + QLatin1Char('|'));
    QString expected;
    for (const QString &row : rows)
        expected += QString(row).replace(QLatin1Char('|'), QLatin1Char('\t')) + QStringLiteral("\t\r\n");
    EXPECT_EQ(QString::fromUtf8(copied->data(QStringLiteral("text/plain"))), expected);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// Showing the calculator of a log whose file held no rows (a machine logger's
// file, which keeps the calculator with the log once saved) shows the log's own
// row and edits nothing: File > Close asks nothing, and a save writes what a
// save before the click wrote. An edit of that row is an edit of the file.
TEST_F(ExposureJourney, ShowingTheCalculatorOfALogWithoutRowsChangesNoFile)
{
    textsim::MachineLogText run;
    run.intervals = 3;
    const QString path = home.filePath(QStringLiteral("Documents/machine run.log"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(run.text());
    }
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    ASSERT_TRUE(w.mObjLog()->SaveDoseCalc);
    clickTab(w, eTabExpCalc);
    ASSERT_EQ(w.grdDose->Rows(), 3) << "the log's own row and the totals";
    clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
    main.mnuFile(3)->trigger();
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    ASSERT_TRUE(gColFiles.isEmpty());

    script.fileNames = {path};
    main.mnuFile(1)->trigger();
    ASSERT_TRUE(waitLoaded(main));
    const QString saved = home.filePath(QStringLiteral("Documents/machine run.xml"));
    script.fileNames = {saved};
    clickNode(w, FileNodeKey(gColFiles.item(1)->FileId));
    main.mnuFile(7)->trigger();
    const QByteArray before = readBytes(saved);
    ASSERT_FALSE(before.isEmpty());
    // (A first save as a data file says what an older program makes of it.)
    script.messages.clear();
    openLog(w, logKey(*gColFiles.item(1)));
    clickTab(w, eTabExpCalc);
    ASSERT_EQ(w.grdDose->Rows(), 3);
    main.mnuFile(6)->trigger();
    EXPECT_EQ(readBytes(saved), before);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();

    // A note typed into the log's row is the user's: the file holds the row.
    typeInto(w, 1, Note, QStringLiteral("Press 4"));
    main.mnuFile(6)->trigger();
    EXPECT_TRUE(readBytes(saved).contains("Press 4"));
}

// A new exposure time given from another tab moves the calculator's row made
// from the log (the log's own row, which carries its LEP,d and dose over the
// exposure time) and leaves a row typed by hand as it was; with the calculator
// on show, the selected row takes it too. Saved with its rows and opened again, the
// log's row goes on following the log.
TEST_F(ExposureJourney, ANewExposureTimeMovesTheLogsOwnRowAndLeavesTypedRowsAlone)
{
    const QString path = writeDataFile(
        home.filePath(QStringLiteral("Documents/day shift.xml")),
        {surveyDataSet(QStringLiteral("Day shift"), QStringLiteral("TK216L"),
                       {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 90, 86)})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1), 1));
    clickTab(w, eTabExpCalc);
    ASSERT_EQ(w.grdDose->Rows(), 3) << "one row of the whole log and the totals";
    ASSERT_EQ(cell(w, 1, ExpTime), QStringLiteral("08:00:00"));

    // A row typed by hand after the log's own: two hours at 90 dB (12.5 % × 2 ×
    // 2^(5/3) = 79.4 % at criterion 85, 3 dB), left selected.
    ASSERT_NO_FATAL_FAILURE(insertTypedRow(main, w, QStringLiteral("02:00:00")));
    const QString typedRow = gridRows(w.grdDose).at(2);
    EXPECT_EQ(cell(w, 2, Dose), QStringLiteral("79.4"));
    clickCell(w, 2, No);
    ASSERT_EQ(w.grdDose->RowSel(), 2);

    // The log's row carries the log's values over whatever time it is given; the
    // totals are those of both rows.
    const auto expectLogsRow = [&](const char *hours, const char *total) {
        SCOPED_TRACE(hours);
        const clsLog &log = *w.mObjLog();
        EXPECT_EQ(cell(w, 1, ExpTime), QLatin1String(hours));
        EXPECT_NEAR(number(w, 1, Lepd), double(log.LepdETCumA().CalcValue()), 0.051);
        EXPECT_NEAR(number(w, 1, Dose), double(log.DoseETCumA().CalcValue()), 0.051);
        EXPECT_EQ(cell(w, 3, ExpTime), QLatin1String(total));
        EXPECT_NEAR(number(w, 3, Dose), number(w, 1, Dose) + number(w, 2, Dose), 0.11);
    };

    // From the Cumulative (Data) tab, the toolbar's clock: nine hours.
    clickTab(w, eTabCumulativeData);
    changeExposureTime(main, QStringLiteral("09:00:00"));
    EXPECT_FLOAT_EQ(w.mObjLog()->objLogOptions.ExposureTime, 9.0f);
    clickTab(w, eTabExpCalc);
    EXPECT_EQ(gridRows(w.grdDose).at(2), typedRow) << "the row typed by hand changed";
    expectLogsRow("09:00:00", "11:00:00");

    // With the calculator on show, the row selected takes the new time, as the
    // user chose it; the log takes it too, and its row follows it.
    clickCell(w, 2, No);
    changeExposureTime(main, QStringLiteral("04:00:00"));
    EXPECT_FLOAT_EQ(w.mObjLog()->objLogOptions.ExposureTime, 4.0f);
    EXPECT_EQ(cell(w, 2, ExpTime), QStringLiteral("04:00:00"));
    EXPECT_EQ(cell(w, 2, Dose), QStringLiteral("158.7"));
    expectLogsRow("04:00:00", "08:00:00");

    // The log's own exposure time given through its Display Options is the
    // log's, from whatever tab: its row follows, and the row typed and selected
    // stays.
    const QString fourHours = gridRows(w.grdDose).at(2);
    for (const auto &[tab, hours, total] : {std::tuple{eTabCumulativeData, "06:00:00", "10:00:00"},
                                            std::tuple{eTabExpCalc, "07:00:00", "11:00:00"}}) {
        clickTab(w, tab);
        if (tab == eTabExpCalc)
            clickCell(w, 2, No);
        displayOptionsExposureTime(main, QLatin1String(hours));
        EXPECT_FLOAT_EQ(w.mObjLog()->objLogOptions.ExposureTime, QTime::fromString(QLatin1String(hours)).hour());
        clickTab(w, eTabExpCalc);
        EXPECT_EQ(gridRows(w.grdDose).at(2), fourHours) << "the row typed by hand changed";
        expectLogsRow(hours, total);
    }

    // Saved with its rows, closed and opened again: the log's row is still its own.
    ASSERT_NO_FATAL_FAILURE(saveRowsOpenAgainAndGiveTime(main, w, QStringLiteral("10:00:00")));
    clickTab(w, eTabExpCalc);
    ASSERT_EQ(w.grdDose->Rows(), 4);
    EXPECT_EQ(cell(w, 2, ExpTime), QStringLiteral("04:00:00"));
    EXPECT_EQ(cell(w, 2, Leq), QStringLiteral("90.0"));
    expectLogsRow("10:00:00", "14:00:00");
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// A calculator saved before rows were marked as the log's own: the log's row,
// and after it a row inserted as a copy of it with only a note typed, the same
// values. The first is the log's own and follows a new exposure time; the copy
// is the user's and stays, and so it is saved and read back.
TEST_F(ExposureJourney, InAFileWithoutMarksOnlyTheFirstRowOfTheLogsValuesIsItsOwn)
{
    auto press = surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 90, 86);
    press->SaveDoseCalc = true;
    for (const char *note : {"", "afternoon"}) {
        auto row = std::make_shared<clsDoseLogSample>();
        row->Criterion = press->Criterion;
        row->Exchange = press->Exchange;
        row->Leq.setValue(press->LeqCumA(0).CalcValue());
        row->Duration.setTime(QStringLiteral("08:00:00"));
        row->OfLog = true;
        row->Note = QLatin1String(note);
        row->IsIncluded = true;
        press->DoseLogIntervals.add(row);
    }
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/unmarked.xml")),
                                       {surveyDataSet(QStringLiteral("Day shift"), QStringLiteral("TK216L"), {press})});
    // As a file of an older version holds them: no row marked.
    QByteArray bytes = readBytes(path);
    bytes.replace(" of-log=\"-1\"", "").replace(" of-log=\"0\"", "");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    ASSERT_FALSE(bytes.contains("of-log"));
    ASSERT_EQ(bytes.count("<dl-intvl>"), 2);

    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1), 1));
    clickTab(w, eTabCumulativeData);
    changeExposureTime(main, QStringLiteral("10:00:00"));
    clickTab(w, eTabExpCalc);
    ASSERT_EQ(w.grdDose->Rows(), 4);
    EXPECT_EQ(cell(w, 1, ExpTime), QStringLiteral("10:00:00")) << "the log's row";
    EXPECT_EQ(cell(w, 2, ExpTime), QStringLiteral("08:00:00")) << "the copy with a note";
    EXPECT_EQ(cell(w, 2, Note), QStringLiteral("afternoon"));

    // Saved and opened again: the copy is still the user's.
    main.mnuFile(6)->trigger();
    const std::shared_ptr<clsFile> again = closeAndOpenAgain(main, w, gColFiles.item(1));
    ASSERT_NE(again, nullptr);
    openLog(w, logKey(*again, 1));
    clickTab(w, eTabCumulativeData);
    changeExposureTime(main, QStringLiteral("11:00:00"));
    clickTab(w, eTabExpCalc);
    EXPECT_EQ(cell(w, 1, ExpTime), QStringLiteral("11:00:00")) << "the log's row";
    EXPECT_EQ(cell(w, 2, ExpTime), QStringLiteral("08:00:00")) << "the copy with a note";
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// A date and a time typed into the log's own row stay through the changes of
// the log's values that follow (an exposure time, a rule) and through a save and
// an open again; the row goes on following the log in the rest.
TEST_F(ExposureJourney, ADateAndTimeTypedIntoTheLogsRowStayWhileItFollowsTheLog)
{
    auto press = surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 90, 86);
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/typed date.xml")),
                                       {surveyDataSet(QStringLiteral("Day shift"), QStringLiteral("TK216L"), {press})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1), 1));
    clickTab(w, eTabExpCalc);
    ASSERT_EQ(cell(w, 1, Date), QStringLiteral("04/03/2024"));
    ASSERT_EQ(cell(w, 1, Time), QStringLiteral("08:00:00"));
    typeInto(w, 1, Date, QStringLiteral("05/03/2024"));
    typeInto(w, 1, Time, QStringLiteral("13:30"));

    const auto expectRow = [&](const char *step, const char *criterion, const char *hours) {
        SCOPED_TRACE(step);
        clickTab(w, eTabExpCalc);
        EXPECT_EQ(cell(w, 1, Date), QStringLiteral("05/03/2024"));
        EXPECT_EQ(cell(w, 1, Time), QStringLiteral("13:30:00"));
        EXPECT_EQ(cell(w, 1, Cri), QLatin1String(criterion));
        EXPECT_EQ(cell(w, 1, ExpTime), QLatin1String(hours));
        EXPECT_NEAR(number(w, 1, Dose), double(w.mObjLog()->DoseETCumA().CalcValue()), 0.051);
    };
    expectRow("typed", "85", "08:00:00");
    clickTab(w, eTabCumulativeData);
    changeExposureTime(main, QStringLiteral("10:00:00"));
    expectRow("a new exposure time", "85", "10:00:00");
    applyRule(main, w, QStringLiteral("90"));
    expectRow("a new criterion", "90", "10:00:00");

    ASSERT_NO_FATAL_FAILURE(saveRowsOpenAgainAndGiveTime(main, w, QStringLiteral("11:00:00")));
    expectRow("saved, opened again and given another exposure time", "90", "11:00:00");
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// The log's own row shows the log as it is now in what a save writes, whether
// or not the calculator was shown since the log changed: showing it then edits
// nothing. Each change is made with the calculator's tab hidden, one after the
// other on one log.
TEST_F(ExposureJourney, TheLogsOwnRowIsSavedAsTheLogIsNowWithoutTheCalculatorShown)
{
    auto press = surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 90, 86);
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/own row.xml")),
                                       {surveyDataSet(QStringLiteral("Day shift"), QStringLiteral("TK216L"), {press})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    const std::shared_ptr<clsFile> file = gColFiles.item(1);
    openLog(w, logKey(*file, 1));
    // The log's own row made and saved.
    clickTab(w, eTabExpCalc);
    script.answers = {AnswerYes};
    QTest::mouseClick(w.cmdReset(0), Qt::LeftButton);
    if (!w.chkSave->isChecked())
        QTest::mouseClick(w.chkSave, Qt::LeftButton);
    ASSERT_TRUE(w.mObjLog()->SaveDoseCalc);
    main.mnuFile(6)->trigger();
    ASSERT_FALSE(file->IsChanged());
    ASSERT_EQ(readBytes(path).count("</dl-intvl>"), 1);
    script.messages.clear();

    const struct {
        const char *what;
        std::function<void()> change;
        const char *cri;
        const char *ex;
    } changes[] = {
        {"a rule applied in the summary", [&] { applyRule(main, w, QStringLiteral("90"), QStringLiteral("5")); },
         "90", "5"},
        {"intervals left out", [&] { leaveOutWithWizard(main, 1, 30); }, "90", "5"},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        clickTab(w, eTabCumulativeData);
        c.change();
        ASSERT_TRUE(waitLoaded(main));
        const QString leq = QString::number(double(w.mObjLog()->ExposureLeqA()), 'f', 1);
        main.mnuFile(6)->trigger();
        ASSERT_FALSE(file->IsChanged());
        const QByteArray saved = readBytes(path);
        const qsizetype row = saved.indexOf("<dl-intvl>") >= 0 ? saved.indexOf("<dl-intvl>") : saved.indexOf("<dl-intvl ");
        ASSERT_GE(row, 0);
        const QByteArray rowText = saved.mid(row, saved.indexOf("</dl-intvl>", row) - row);
        EXPECT_TRUE(rowText.contains(QByteArray("<cri>") + c.cri + "</cri>")) << rowText.constData();
        EXPECT_TRUE(rowText.contains(QByteArray("<ex>") + c.ex + "</ex>")) << rowText.constData();

        // Showing the calculator now changes nothing the file holds.
        clickTab(w, eTabCumulativeData);
        const QString before = file->BuildXmlText(true);
        clickTab(w, eTabExpCalc);
        EXPECT_EQ(cell(w, 1, Cri), QLatin1String(c.cri));
        EXPECT_EQ(cell(w, 1, Leq), leq);
        EXPECT_FALSE(file->IsChanged());
        EXPECT_TRUE(file->BuildXmlText(true) == before) << "showing the calculator changed the data";
        EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    }
}

namespace {

// The ways a user gives a log a new exposure time.
enum class Way { Toolbar, ViewMenu, TabPopup, CellPopup, DisplayOptions, Settings };

const char *wayName(Way way)
{
    switch (way) {
    case Way::Toolbar: return "the toolbar's clock";
    case Way::ViewMenu: return "View > Change Exposure Time";
    case Way::TabPopup: return "the tab's popup";
    case Way::CellPopup: return "the popup of the calculator's cell";
    case Way::DisplayOptions: return "the tab's Display Options";
    case Way::Settings: return "Tools > Settings";
    }
    return "";
}

class WhicheverWay : public ExposureJourney {
protected:
    // The new time given one way, from the tab on show.
    static void give(mdiMain &main, frmExplorer &w, Way way, const QString &hours)
    {
        switch (way) {
        case Way::Toolbar:
            changeExposureTime(main, hours);
            break;
        case Way::ViewMenu:
            answerExposureTime(hours);
            main.EnableMenusAndButtons(MenuCode::View);
            main.mnuView(7)->trigger();
            break;
        case Way::TabPopup:
            answerExposureTime(hours);
            main.EnableMenusAndButtons(MenuCode::TabPopup);
            main.mnuTabC(15)->trigger();
            break;
        case Way::CellPopup: {
            // The right button on the selected row of the calculator.
            answerExposureTime(hours);
            bool chosen = false;
            choosePopupItem(QStringLiteral("Change Exposure Time..."), &chosen);
            FlexGrid *g = w.grdDose;
            const QModelIndex at = g->model()->index(g->RowSel() - g->FixedRows(), No);
            QTest::mousePress(g->viewport(), Qt::RightButton, {}, g->visualRect(at).center());
            QTest::mouseRelease(g->viewport(), Qt::RightButton, {}, g->visualRect(at).center());
            EXPECT_TRUE(chosen) << "the calculator's popup offers the command";
            break;
        }
        case Way::DisplayOptions:
            displayOptionsExposureTime(main, hours);
            break;
        case Way::Settings:
            answerSettingsExposureTime(hours);
            main.EnableMenusAndButtons(MenuCode::Tools);
            main.mnuTools(0)->trigger();
            break;
        }
    }
};

} // namespace

// A new exposure time ends the same whichever way it is given, from whichever
// tab, for every meter family: the log takes it (Tools > Settings gives it only
// to a Tavera log, whose display options are the program's defaults) and is
// worked out once; the calculator's row made from the log shows the log as it
// now is; a row typed by hand takes the time only when the user picked it, that
// is, selected it with the calculator on show and gave the command (not the
// log's Display Options, which are the log's own). A criterion applied in the
// Cumulative tab reaches the log's row the same way.
TEST_F(WhicheverWay, ANewExposureTimeEndsTheSameWhicheverWayItIsGiven)
{
    const struct Family {
        const char *model;
        qint16 mode;
    } families[] = {
        {"TK221", clsLog::modeBroadband()},  {"TK221", clsLog::modeFullOctave()}, {"TK216L", clsLog::modeBroadband()},
        {"Tavera SE", clsLog::modeBroadband()}, {"TK111", clsLog::modeBroadband()},
        {"TK154", clsLog::modeBroadband()},
    };
    const Way ways[] = {Way::Toolbar, Way::ViewMenu, Way::TabPopup, Way::CellPopup, Way::DisplayOptions, Way::Settings};
    const int tabs[] = {eTabCumulativeData, eTabFullLog, eTabExpCalc};
    QStringList paths;
    for (const Family &f : families)
        paths << writeDataFile(
            home.filePath(QStringLiteral("Documents/%1-%2.xml").arg(QLatin1String(f.model)).arg(f.mode)),
            {surveyDataSet(QStringLiteral("Day shift"), QLatin1String(f.model),
                           {surveyLog(f.mode, QStringLiteral("Press shop"), 60, 88)})});
    mdiMain &main = start(paths);
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    ASSERT_EQ(gColFiles.count(), qint32(std::size(families)));
    const auto hoursText = [](int hours) { return QStringLiteral("%1:00:00").arg(hours, 2, 10, QLatin1Char('0')); };

    int hour = 2;
    for (int k = 1; k <= gColFiles.count(); ++k) {
        const Family &f = families[k - 1];
        SCOPED_TRACE(::testing::Message() << f.model << " mode " << f.mode);
        // The popups and dialogs of the last family may leave no window active.
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main))
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none") << " "
            << (QApplication::activePopupWidget() ? "popup" : "") << " "
            << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "");
        if (w.tabLog->isVisible())
            clickTab(w, eTabCumulativeData);
        openLog(w, logKey(*gColFiles.item(k), 1));
        const std::shared_ptr<clsLog> log = w.mObjLog();
        ASSERT_NE(log, nullptr);
        const bool tavera = log->IsTaveraMeter();
        const bool calculator = w.tabLog->TabVisible(eTabExpCalc);
        EXPECT_EQ(calculator, !log->IsOldDoseMeter());

        // The log's own row, and a row typed by hand after it: two hours at 90 dB.
        int typedHours = 2;
        if (calculator) {
            clickTab(w, eTabExpCalc);
            ASSERT_EQ(w.grdDose->Rows(), 3);
            ASSERT_NO_FATAL_FAILURE(insertTypedRow(main, w, hoursText(typedHours)));
        }
        // The calculator as it shows the log's row, the typed one and the totals.
        const auto expectRows = [&] {
            clickTab(w, eTabExpCalc);
            ASSERT_EQ(w.grdDose->Rows(), 4);
            const int logHours = qRound(log->objLogOptions.ExposureTime);
            EXPECT_EQ(cell(w, 1, Cri), QString::number(log->Criterion)) << "the log's row";
            EXPECT_EQ(cell(w, 1, ExpTime), hoursText(logHours)) << "the log's row";
            // Each within the rounding of its last digit shown.
            const auto near = [&](int col, float value) {
                const QString text = cell(w, 1, col);
                const double step = text.contains(QLatin1Char('.')) ? 0.051 : 0.51;
                EXPECT_NEAR(text.toDouble(), double(value), step) << "the log's row, column " << col;
            };
            near(Lepd, log->LepdETCumA().CalcValue());
            near(Dose, log->DoseETCumA().CalcValue());
            EXPECT_EQ(cell(w, 2, ExpTime), hoursText(typedHours)) << "the typed row";
            EXPECT_EQ(cell(w, 2, Leq), QStringLiteral("90.0")) << "the typed row";
            EXPECT_EQ(cell(w, 3, ExpTime), hoursText(logHours + typedHours)) << "the totals";
        };

        for (const Way way : ways) {
            for (const int tab : tabs) {
                if ((tab == eTabExpCalc && !calculator) || (way == Way::CellPopup && tab != eTabExpCalc))
                    continue;
                SCOPED_TRACE(::testing::Message() << wayName(way) << " from tab " << tab);
                // The typed row selected; then the tab the command is given from.
                if (calculator) {
                    clickTab(w, eTabExpCalc);
                    clickCell(w, 2, No);
                    ASSERT_EQ(w.grdDose->RowSel(), 2);
                }
                clickTab(w, tab);
                // A time the dialog does not show already (the log's, or the defaults' in Settings).
                do
                    hour = hour % 22 + 2;
                while (hour == qRound(log->objLogOptions.ExposureTime)
                       || hour == qRound(Options().objLogOptions().ExposureTime));
                const float before = log->objLogOptions.ExposureTime;
                int passes = 0;
                const QMetaObject::Connection counting =
                    QObject::connect(log.get(), &clsLog::LogValuesChanged, [&passes] { ++passes; });
                give(main, w, way, hoursText(hour));
                ASSERT_TRUE(waitLoaded(main));
                QObject::disconnect(counting);

                const bool logTakes = way != Way::Settings || tavera;
                EXPECT_FLOAT_EQ(log->objLogOptions.ExposureTime, logTakes ? float(hour) : before);
                EXPECT_EQ(passes, logTakes ? 1 : 0) << "the log's recalculations";
                if (tab == eTabExpCalc && way != Way::DisplayOptions && way != Way::Settings)
                    typedHours = hour;
                if (calculator)
                    expectRows();
            }
        }

        // A new criterion applied in the Cumulative tab: the log's row follows.
        if (calculator) {
            ASSERT_NO_FATAL_FAILURE(applyRule(main, w, QStringLiteral("90")));
            ASSERT_EQ(log->Criterion, 90);
            expectRows();
        }
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}
