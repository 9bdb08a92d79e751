#include "IntervalTableView.h"

#include "ControlGeometry.h"
#include "ExplorerViewHost.h"
#include "GridColumns.h"
#include "IntervalTableModel.h"
#include "NodeKeys.h"
#include "TabSet.h"
#include "Twips.h"
#include "basModelRules.h"
#include "basPlotRules.h"
#include "basSelections.h"
#include "clsInsData.h"
#include "clsLog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>

IntervalTableView::IntervalTableView(ExplorerViewHost &host) : mHost(host), mModel(new IntervalTableModel(host.grdTable))
{
    QTableView &grid = *host.grdTable;
    grid.setModel(mModel);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control, as from the calculator's grid.
    grid.setTabKeyNavigation(false);
    grid.setWordWrap(false);
    grid.verticalHeader()->hide();
    // Rows of one line of text, all alike: the view then never measures rows.
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.verticalHeader()->setMinimumSectionSize(1);
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 4);
    grid.horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid.horizontalHeader()->setHighlightSections(false);
}

void IntervalTableView::ShowIntervalTable()
{
    const std::shared_ptr<clsLog> log = mHost.mObjDisplayLog();
    const std::shared_ptr<clsLog> opened = mHost.mObjLog();
    if (!log || !opened)
        return;

    // The channel choice shows only for a log with channel B; the grid sits below it.
    const bool channelB = opened->IsChannelBOn;
    mHost.fraTable->setVisible(channelB);
    QTableView &grid = *mHost.grdTable;
    SetTopTwips(&grid, channelB ? 720 : 120);
    SetHeightTwips(&grid, TwipsRect(mHost.tabLog).height() - (channelB ? 1140 : 540));

    const qint16 channel = mHost.optChannelX(1)->isChecked() ? 2 : 1;
    const NodeObjects shown = FindNodeObjects(mHost.DisplayedLogKey());
    const bool peakColumns = shown.dataSet && shown.dataSet->IsOldNimbet();

    // The Tavera meters' own rules apply to a copy: drawing a table changes nothing of the log.
    const clsLogOptions options = ViewOptions(*opened);

    DisplayBySelection choice = GetDisplayBySelection(
        mHost.cboDisplayBy->isEnabled(), mHost.cboDisplayBy->currentText(), mHost.optDisplayBy(0)->isChecked(),
        mHost.optDisplayBy(1)->isChecked(), opened.get());
    // Channel B has no band values.
    if (choice.freq.isEmpty() && channel == 2)
        choice.freq = QStringLiteral("\u00AC");

    const bool updates = grid.updatesEnabled();
    grid.setUpdatesEnabled(false);
    mModel->Show(log, opened,
                 BuildIntervalTableLayout(*log, *opened, options, channel, choice.param, choice.freq, peakColumns));
    for (int c = 0; c < mModel->Cols(); ++c)
        grid.setColumnWidth(c, TwipsToPixels(1750, &grid));
    SizeGridColumns(grid);
    grid.scrollToTop();
    grid.setUpdatesEnabled(updates);

    mHost.UpdateDoseTotals();
}
