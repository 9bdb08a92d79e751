#include "ZoomPanel.h"

#include "AppError.h"
#include "ExplorerViewHost.h"
#include "ExplorerViews.h"
#include "IntervalList.h"
#include "ShellServices.h"
#include "TabSet.h"
#include "basSelections.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsLog.h"
#include "clsOptions.h"
#include "frmCutIntervals.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QThreadPool>

namespace {

// A zoomed copy's recalculation runs in the background; the zoom waits for it
// at most this long, then shows the copy, which is drawn again when its values come.
constexpr int kRecalcWaitMs = 10 * 60 * 1000;
// Message-box style: the second button (No) is the default.
constexpr qint32 kSecondButtonDefault = 256;
// The lines of a log of more intervals are taken off the main thread.
constexpr qint32 kLinesInBackground = 20000;
// Lines a list lays out between two events.
constexpr int kLinesLaidOutAtOnce = 50000;

void showError()
{
    const AppError e = CurrentAppError();
    ShowMessage(e.text(), MsgOkOnly, gStrAppTitle);
}

} // namespace

ZoomPanel::ZoomPanel(ExplorerViewHost &host) : mHost(host)
{
    for (int i = 0; i <= 1; ++i)
        connect(mHost.optZoom(i), &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optZoom_Click(qint16(i));
        });
    connect(mHost.cmdApplyZoom, &QPushButton::clicked, this, [this] { cmdApplyZoom_Click(); });
    connect(mHost.lstInterval, &IntervalList::currentRowChanged, this, [this] { lstInterval_Click(); });
    // The panel lies over the interval list of the interval graph: it hides it.
    mHost.fraZoom->setAutoFillBackground(true);
    mHost.fraZoom->raise();
    // One line per interval, and there may be a million: all lines are one height,
    // and a long list lays its lines out a stretch at a time between events
    // (laid out at once, a million lines hold the window for a tenth of a second).
    // The lines fit the lists' width; a scroll bar across would only take room.
    for (IntervalList *list : {mHost.lstInterval, mHost.lstZoom(0), mHost.lstZoom(1)}) {
        list->setUniformItemSizes(true);
        list->setLayoutMode(QListView::Batched);
        list->setBatchSize(kLinesLaidOutAtOnce);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void ZoomPanel::TakeLines(const std::shared_ptr<clsLog> &log, quint64 &number, LinesUse use)
{
    const quint64 asked = ++number;
    if (!log || log->LogIntervals.Count() <= kLinesInBackground) {
        use(log ? std::make_shared<const IntervalLines>(*log) : nullptr, false);
        return;
    }
    // The lines are read from a snapshot of the records: the log may change, or
    // go, meanwhile.
    QThreadPool::globalInstance()->start([self = QPointer<ZoomPanel>(this), records = log->LogIntervals.Share(),
                                          &number, asked, use = std::move(use)]() mutable {
        auto lines = std::make_shared<const IntervalLines>(records);
        records = RecordSnapshot();
        QMetaObject::invokeMethod(
            qApp,
            [self = std::move(self), lines = std::move(lines), &number, asked, use = std::move(use)] {
                // `number` is a member of the panel: read only while it is there.
                if (self && number == asked)
                    use(lines, true);
            },
            Qt::QueuedConnection);
    });
}

void ZoomPanel::FillIntervalLists()
{
    mHost.mBlnFromCode = true;
    mHost.optZoom(0)->setChecked(true);
    mHost.mBlnFromCode = false;
    IntervalList *lists[] = {mHost.lstInterval, mHost.lstZoom(0), mHost.lstZoom(1)};
    // Nothing of another log stays shown while a long log's lines are taken.
    for (IntervalList *list : lists) {
        const QSignalBlocker blocker(list);
        list->SetLines(nullptr);
    }
    // A zoom's refill of the interval list waiting for its lines is overtaken.
    ++mRefillJob;
    const std::shared_ptr<clsLog> log = mHost.mObjLog();
    TakeLines(log, mListsJob, [this, lists, opened = std::weak_ptr<clsLog>(log)](std::shared_ptr<const IntervalLines> lines, bool later) {
        if (later && opened.lock() != mHost.mObjLog())
            return;   // another log is opened now
        mHost.mBlnFromCode = true;
        // The three lists show the same lines: taken once.
        for (IntervalList *list : lists) {
            const QSignalBlocker blocker(list);
            list->SetLines(lines);
        }
        for (IntervalList *list : lists) {
            const QSignalBlocker blocker(list);
            if (list->count() > 0)
                list->setCurrentRow(list == mHost.lstZoom(1) ? list->count() - 1 : 0);
        }
        mHost.mBlnFromCode = false;
        // The interval graph, drawn meanwhile without a chosen interval, shows the first.
        if (later && mHost.tabLog->Tab() == eTabIntervalsGraph) {
            mHost.ResetTabs();
            mHost.tabLog_Click(-1);
        }
    });
}

void ZoomPanel::optZoom_Click(qint16 Index)
{
    for (int i = 0; i <= 1; ++i) {
        mHost.lblZoom(i)->setEnabled(Index == 1);
        mHost.lstZoom(i)->setEnabled(Index == 1);
    }
}

void ZoomPanel::cmdApplyZoom_Click()
{
    switch (mHost.tabLog->Tab()) {
    case eTabFullLog:
    case eTabIntervalsTable:
    case eTabIntervalsGraph:
        ApplyZoom(true, true);
        break;
    case eTabCumulativeGraph:
    case eTabCumulativeData:
        ApplyZoom(true, false);
        break;
    default:
        break;
    }
}

bool ZoomPanel::waitForRecalculation(clsLog &log, const std::shared_ptr<clsLog> &opened)
{
    // Meanwhile the user may open another log, cut intervals or close the
    // window: the zoom then has nothing left to show.
    QPointer<ZoomPanel> self(this);
    const std::shared_ptr<clsLog> displayed = mHost.mObjDisplayLog();
    const auto overtaken = [&] { return !self || mHost.mObjLog() != opened || mHost.mObjDisplayLog() != displayed; };
    mBlnWaiting = true;
    WaitForRecalculation(log, kRecalcWaitMs, overtaken);
    if (!self)
        return false;
    mBlnWaiting = false;
    return !overtaken();
}

void ZoomPanel::ApplyZoom(bool bHidePanel, bool bAsk)
{
    if (mBlnWaiting)
        return;
    const bool all = mHost.optZoom(0)->isChecked();
    IntervalList *from = mHost.lstZoom(0);
    IntervalList *to = mHost.lstZoom(1);
    if (!IsZoomRangeValid(all, from->currentRow(), to->currentRow())) {
        ShowMessage(LoadResStringEx(4541), MsgExclamation, gStrAppTitle);
        return;
    }
    const std::shared_ptr<clsLog> opened = mHost.mObjLog();
    if (!opened)
        return;

    std::shared_ptr<clsLog> shown = opened;
    if (all) {
        if (from->count() > 0) {
            from->setCurrentRow(0);
            to->setCurrentRow(to->count() - 1);
        }
    } else {
        const qint32 first = from->currentRow() + 1;
        const qint32 last = to->currentRow() + 1;
        if (first != 1 || last != opened->LogIntervals.Count()) {
            // A copy made while the log is recalculated would keep its values of
            // before (a criterion or ranges just applied), and nothing brings a
            // copy up to date: it is made once the log's recalculation is in.
            if (opened->IsRecalculating() && !waitForRecalculation(*opened, opened))
                return;
            try {
                auto copy = std::make_shared<clsLog>();
                copy->Copy(*opened, first, last);
                copy->IsZoomed = true;
                copy->IsParent5Mins = opened->getTime(QStringLiteral("m"), false, true) >= 5.0f;
                const bool recalc = bAsk ? ShowMessage(LoadResStringEx(4906), MsgYesNo + MsgQuestion + kSecondButtonDefault,
                                                       QString())
                                               == AnswerYes
                                         : bHidePanel || Options().RecalcOnOpen;
                if (recalc) {
                    copy->RecalcValues(2);
                    if (!waitForRecalculation(*copy, opened))
                        return;
                    copy->SetPlottableValues();
                }
                shown = copy;
            } catch (...) {
                mBlnWaiting = false;
                showError();
                return;
            }
        }
    }

    mHost.SetDisplayLog(shown);
    mHost.ResetTabs();
    RefillIntervalList(shown);
    if (bHidePanel) {
        mHost.gBlnShowZoomPanel = false;
        mHost.ShowControls();
    }
    mHost.ResetTabs();
    mHost.tabLog_Click(-1);
}

void ZoomPanel::RefillIntervalList(const std::shared_ptr<clsLog> &log)
{
    const QString chosen = mHost.lstInterval->currentText();
    TakeLines(log, mRefillJob, [this, chosen, shown = std::weak_ptr<clsLog>(log)](std::shared_ptr<const IntervalLines> lines, bool later) {
        if (later && shown.lock() != mHost.mObjDisplayLog())
            return;   // another log is displayed now
        IntervalList *list = mHost.lstInterval;
        {
            const QSignalBlocker blocker(list);
            list->SetLines(std::move(lines));
            const int again = chosen.isEmpty() ? -1 : list->findLine(chosen);
            if (again >= 0)
                list->setCurrentRow(again);
            else if (list->count() > 0)
                list->setCurrentRow(0);
        }
        if (later && mHost.tabLog->Tab() == eTabIntervalsGraph) {
            mHost.ResetTabs();
            mHost.tabLog_Click(-1);
        }
    });
}

void ZoomPanel::lstInterval_Click()
{
    IntervalList *list = mHost.lstInterval;
    if (list->count() == 0)
        return;
    if (list->currentRow() < 0) {
        const QSignalBlocker blocker(list);
        list->setCurrentRow(0);
    }
    if (!mHost.mBlnFromCode)
        mHost.tabLog_Click(-1);
}

bool ZoomPanel::CutIntervalWizard()
{
    const std::shared_ptr<clsLog> opened = mHost.mObjLog();
    if (!opened)
        return false;
    bool chosen = false;
    if (frmCutIntervals::getIntervals(opened->LogIntervals, mBlnWizardDone, mHost.ExplorerWindow())) {
        opened->MarkEdited();
        mHost.SetDisplayLog(opened);
        // The lists follow the log now displayed: a zoomed copy's lines would
        // draw the whole log's intervals under the copy's times.
        FillIntervalLists();
        try {
            opened->RecalcValues(4);
        } catch (...) {
            showError();
        }
        chosen = true;
    }
    mBlnWizardDone = true;
    return chosen;
}
