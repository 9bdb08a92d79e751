#pragma once
// Fixture of the chart-tab tests: the Explorer tests' fixture (open files, a
// fake main window, a recording shell), logs of one-minute intervals from 09:00
// on 05/03/2024 built in code, and helpers that open a log with a click on its
// node, pick tabs, options and list lines as a user does, and read a chart's model.

#include "ExplorerTesting.h"

#include "ChartControl.h"
#include "ViewsTesting.h"
#include "basCaptions.h"
#include "basShared.h"

#include <QComboBox>
#include <QDate>
#include "IntervalList.h"
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <initializer_list>

namespace chartstest {

using namespace explorertest;
using P = clsLogOptions;

inline void plotOnly(clsLogOptions &o, qint16 chn, qint16 chart, std::initializer_list<qint16> keys)
{
    PlotOnly(o, chn, chart, keys);
}
inline void plotNothing(clsLogOptions &o) { PlotNothing(o); }

// A log of `intervals` one-minute intervals from 09:00 on 05/03/2024, channel A
// A-weighted; interval i (from 1) has Leq 80 + i, Lmin 60 + i, Lmax 95 + i and a
// dose of i %. Nothing is plotted: each test says what it plots.
inline std::shared_ptr<clsLog> minuteLog(const QString &name, int intervals, qint16 mode = clsLog::modeBroadband(),
                                         const QString &insName = QStringLiteral("TK120"))
{
    auto log = std::make_shared<clsLog>();
    log->setMode(mode);
    log->Name = name;
    log->InsName = insName;
    log->Interval = 60;
    log->setFreqWeightA(QStringLiteral("A"));
    log->setTimeWeightA(QStringLiteral("Fast"));
    log->StartDate.setDate(QStringLiteral("05/03/2024"));
    log->StartTime.setTime(QStringLiteral("09:00:00"));
    log->LogIntervals.setArraySize(intervals);
    const double day = double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5)));
    const int last = log->LastBand();
    for (int i = 1; i <= intervals; ++i) {
        LogInterval &r = log->LogIntervals.Record(i);
        r.SampleDate = day;
        r.SampleTime = 9 * 3600 + (i - 1) * 60;
        r.mLngInterval = 60;
        for (int b = 0; b <= last; ++b) {
            r.mObjLeqA.set(b, 80 + i + b);
            r.mObjLminA.set(b, 60 + i + b);
            r.mObjLmaxA.set(b, 95 + i + b);
        }
        r.DoseA = i;
    }
    for (int b = 0; b <= last; ++b) {
        log->LeqCumA(b).setValue(85.0f + float(b));
        log->LminCumA(b).setValue(60.0f + float(b));
        log->LmaxCumA(b).setValue(101.0f + float(b));
    }
    plotNothing(log->objLogOptions);
    return log;
}

class ChartsTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        mDecimal = gStrDecimalSep;
        mDate = gStrDateSep;
        gStrDecimalSep = QStringLiteral(".");
        gStrDateSep = QStringLiteral("/");
    }
    void TearDown() override
    {
        gStrDecimalSep = mDecimal;
        gStrDateSep = mDate;
        ExplorerTest::TearDown();
    }

    // Opens the log with a click on its node in a new window.
    frmExplorer &openLog(const std::shared_ptr<clsLog> &log)
    {
        const QString insName = log->InsName;
        auto set = newDataSet(QStringLiteral("Site"), QStringLiteral("S1"), {log});
        log->InsName = insName;
        set->setInsName(insName);
        auto file = addFile(QStringLiteral("/d/site.xml"), {set});
        frmExplorer &w = newWindow();
        const QChar tag = log->Mode() == 0 ? NodeTag::Broadband : log->Mode() == 1 ? NodeTag::Octave : NodeTag::ThirdOctave;
        click(w, LogNodeKey(tag, log->LogId, set->InsDataId, file->FileId));
        EXPECT_EQ(w.mObjLog(), log);
        return w;
    }

    // Selects a tab with a click on the tab strip.
    static void clickTab(frmExplorer &w, int t)
    {
        QTabBar *bar = w.tabLog->tabBar();
        ASSERT_TRUE(w.tabLog->TabVisible(t)) << t;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
        ASSERT_EQ(w.tabLog->Tab(), t);
    }

    // Clicks an option button or a push button where a user would.
    static void clickButton(QAbstractButton *b)
    {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << qPrintable(b->objectName());
        const bool indicator = qobject_cast<QRadioButton *>(b) != nullptr;
        QTest::mouseClick(b, Qt::LeftButton, {}, indicator ? QPoint(8, b->height() / 2) : b->rect().center());
    }

    // Clicks line `row` (from 0) of a list.
    static void clickLine(IntervalList *list, int row)
    {
        ASSERT_NE(list, nullptr);
        const QModelIndex item = list->model()->index(row, 0);
        ASSERT_TRUE(item.isValid()) << row;
        list->scrollTo(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        ASSERT_EQ(list->currentRow(), row);
    }

    // Chooses an entry of the display-by combo box as a user does.
    static void chooseDisplayBy(frmExplorer &w, const QString &text)
    {
        const int i = w.cboDisplayBy->findText(text);
        ASSERT_GE(i, 0) << qPrintable(text);
        ASSERT_TRUE(w.cboDisplayBy->isEnabled());
        w.cboDisplayBy->setCurrentIndex(i);
    }

    static QStringList lines(const IntervalList *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->text(i);
        return out;
    }

    static QStringList columnLabels(const ChartControl &chart) { return ColumnLabels(chart); }
    static QStringList rowLabels(const ChartControl &chart) { return RowLabels(chart); }

    static QStringList comboTexts(const QComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }

private:
    QString mDecimal, mDate;
};

} // namespace chartstest
