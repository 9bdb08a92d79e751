#pragma once
// Fixture of the exposure calculator's tests: an Explorer window with a log's
// "Exp Calc" tab open and active, rows given as (criterion, exchange rate, Leq,
// exposure time), and helpers that drive the real grid with the mouse and keys
// and read its cells.

#include "../explorer/ExplorerTesting.h"

#include "DoseCalcView.h"
#include "FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

namespace dosecalctest {

using namespace explorertest;

enum Col { No, Cri, Ex, Date, Time, Note, Leq, ExpTime, Lepd, Dose, Inc };

struct Row {
    qint16 criterion;
    qint16 exchange;
    float leq;
    const char *duration;
    const char *note = "";
};

inline std::shared_ptr<clsDoseLogSample> sample(const Row &r)
{
    auto s = std::make_shared<clsDoseLogSample>();
    s->Criterion = r.criterion;
    s->Exchange = r.exchange;
    s->SampleDate.setDate(QStringLiteral("04/03/2024"));
    s->SampleTime.setTime(QStringLiteral("09:00:00"));
    s->Note = QString::fromUtf8(r.note);
    s->Leq.setValue(r.leq);
    s->Duration.setTime(QString::fromUtf8(r.duration));
    s->IsIncluded = true;
    return s;
}

// The rows as a data file would have brought them: the log's rows and the
// snapshot the "File" button restores.
inline void giveRows(clsLog &log, std::initializer_list<Row> rows)
{
    log.DoseLogIntervals.clear();
    for (const Row &r : rows)
        log.DoseLogIntervals.add(sample(r));
    log.CopyDoseLogSamples(false);
}

class DoseCalcTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        SetDoseCalcClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    }
    void TearDown() override
    {
        SetDoseCalcClock(nullptr);
        ExplorerTest::TearDown();
    }

    // Opens the log in a new, active window and shows its "Exp Calc" tab.
    frmExplorer &openCalc(const std::shared_ptr<clsLog> &log)
    {
        auto set = newDataSet(QStringLiteral("Meter"), QStringLiteral("S1"), {log});
        auto file = addFile(QStringLiteral("/d/calc.xml"), {set});
        frmExplorer &w = activeWindow();
        click(w, keyOf(*log, *set, *file));
        clickTab(w, eTabExpCalc);
        return w;
    }

    // A new window with the keyboard focus, as the user's window has.
    frmExplorer &activeWindow()
    {
        frmExplorer &w = newWindow();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    static void clickTab(frmExplorer &w, int t)
    {
        QTabBar *bar = w.tabLog->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
        EXPECT_EQ(w.tabLog->Tab(), t);
    }

    static QString keyOf(const clsLog &log, const clsInsData &set, const clsFile &file)
    {
        const QChar tag = log.Mode() == 0 ? NodeTag::Broadband : log.Mode() == 1 ? NodeTag::Octave : NodeTag::ThirdOctave;
        return LogNodeKey(tag, log.LogId, set.InsDataId, file.FileId);
    }

    static DoseCalcView &view(frmExplorer &w)
    {
        return *dynamic_cast<DoseCalcView *>(w.views().tabs[eTabExpCalc].get());
    }

    static QString cell(const frmExplorer &w, int row, int col) { return w.grdDose->TextMatrix(row, col); }

    // Cells of a row, from the first column on.
    static QStringList row(const frmExplorer &w, int r, int from = 0, int to = Inc)
    {
        QStringList out;
        for (int c = from; c <= to; ++c)
            out << cell(w, r, c);
        return out;
    }

    // The TOTALS row's exposure time, LEP,d and dose.
    static QStringList totals(const frmExplorer &w)
    {
        return row(w, w.grdDose->Rows() - 1, ExpTime, Dose);
    }

    static int sampleRows(const frmExplorer &w) { return w.grdDose->Rows() - 2; }

    // The notes of the log's rows, in order.
    static QStringList notes(const clsLog &log)
    {
        QStringList out;
        for (const auto &e : log.DoseLogIntervals)
            out << e.item->Note;
        return out;
    }

    static QRect cellRect(const frmExplorer &w, int r, int c)
    {
        const FlexGrid *g = w.grdDose;
        return g->visualRect(g->model()->index(r - g->FixedRows(), c));
    }

    static void clickCell(frmExplorer &w, int r, int c, Qt::MouseButton button = Qt::LeftButton)
    {
        w.grdDose->scrollTo(w.grdDose->model()->index(r - 1, c));
        QTest::mouseClick(w.grdDose->viewport(), button, {}, cellRect(w, r, c).center());
    }

    // Keys go where the keyboard focus is at each key, as a user's keys do.
    static void type(const QString &keys)
    {
        for (const QChar ch : keys) {
            QWidget *target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, ch.toLatin1());
        }
    }
    static void press(Qt::Key key)
    {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
    }

    // The editor shown, or nullptr.
    static QWidget *editor(const frmExplorer &w)
    {
        if (!w.txtEd->isHidden())
            return w.txtEd;
        if (!w.cboEd->isHidden())
            return w.cboEd;
        return nullptr;
    }
    static QString editorText(const frmExplorer &w)
    {
        if (!w.txtEd->isHidden())
            return w.txtEd->text();
        return w.cboEd->isHidden() ? QString() : w.cboEd->currentText();
    }

    // Makes a cell current without an editor over it: a click, then Esc.
    static void select(frmExplorer &w, int r, int c)
    {
        clickCell(w, r, c);
        if (editor(w))
            press(Qt::Key_Escape);
    }
};

} // namespace dosecalctest
