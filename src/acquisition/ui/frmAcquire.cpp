/*
 * Drives the download options dialog. A mode setter records which layout is wanted, and the first
 * accessor call or show runs load(), which sets the result defaults and lays the frames out once
 * for that mode. OK or Cancel then write the choices into the public result fields.
 * RunAcquireDialog chains these steps for one request: it picks the mode, fills the labels and
 * list, centres and runs the dialog modally, then copies the results, the octave box and the
 * selected row numbers into an AcquireResult.
 */
#include "frmAcquire.h"

#include "AppIcon.h"
#include "LoadFormStrings.h"
#include "basSoftwareByFirm.h"
#include "ui_frmAcquire.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// The window's measures were designed in twips, 1440 to the inch.
constexpr int kTwipsPerInch = 1440;
// Log list heights and the options width, in twips; at 96 dpi they come to 184, 154 and 345 pixels
// (for example 2760 × 96 / 1440 = 184).
constexpr int kListHeightWithExchange = 2760;
constexpr int kListHeight = 2310;
constexpr int kOptionsFrameWidth = 5175;
} // namespace

frmAcquire::frmAcquire(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmAcquire>())
{
    ui->setupUi(this);
    connect(ui->chkSelectAll, &QCheckBox::toggled, this, &frmAcquire::chkSelectAll_Toggled);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmAcquire::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmAcquire::cmdCancel_Click);
}

frmAcquire::~frmAcquire() = default;

void frmAcquire::setOldNimbet() { m_mode = AcquireRequest::OldNimbet; }

void frmAcquire::setGradwell(bool blnOctaves)
{
    m_mode = AcquireRequest::Gradwell;
    m_octaves = blnOctaves;
}

// Marlet and new Nimbet share one mode, so their layout and OK handling are the same.
void frmAcquire::setMarlet() { m_mode = AcquireRequest::LogListOnly; }
void frmAcquire::setNewNimbet() { m_mode = AcquireRequest::LogListOnly; }
void frmAcquire::setExchRate() { m_mode = AcquireRequest::ExchangeRateOnly; }
void frmAcquire::setCriterion() { m_mode = AcquireRequest::CriterionOnly; }

QLabel *frmAcquire::lblInsType()
{
    load();
    return ui->lblInsType;
}

QLabel *frmAcquire::lblInsSerial()
{
    load();
    return ui->lblInsSerial;
}

QListWidget *frmAcquire::lstLocs()
{
    load();
    return ui->lstLocs;
}

QCheckBox *frmAcquire::chkSelectAll()
{
    load();
    return ui->chkSelectAll;
}

QCheckBox *frmAcquire::chkOctaves()
{
    load();
    return ui->chkOctaves;
}

void frmAcquire::load()
{
    // The guard makes load() run once, so the defaults below are set only at the first load and
    // cannot overwrite choices read back later.
    if (m_loaded)
        return;
    m_loaded = true;
    setWindowIcon(gObjAppIcon);
    LoadFormStrings(this);
    gBlnCancel = false;
    gIntExchange = 3;
    gIntCriterion = 90;
    layOutForMode();
}

// Reads m_mode as it stands at load time; a mode set afterwards does not move any frame.
void frmAcquire::layOutForMode()
{
    const bool exchangeOnly = m_mode == AcquireRequest::ExchangeRateOnly;
    const bool criterionOnly = m_mode == AcquireRequest::CriterionOnly;

    if (exchangeOnly || criterionOnly) {
        // A single frame, with OK and Cancel beneath it at its left.
        ui->fraDetails->hide();
        ui->fraOptions->hide();
        ui->fraExchange->setVisible(exchangeOnly);
        ui->fraCriterion->setVisible(criterionOnly);
        // Both frames share the first cell (one of them is hidden), so the shown
        // one and the buttons line up at the left edge.
        ui->layBottom->removeWidget(ui->fraCriterion);
        ui->layBottom->addWidget(ui->fraCriterion, 0, 0);
        ui->layBottom->removeItem(ui->layButtons);
        // removeItem leaves the layout's parent set, and Qt refuses with a warning to add a layout
        // that still has a parent, so it is detached before being re-added in row 1.
        ui->layButtons->setParent(nullptr);
        ui->layBottom->addLayout(ui->layButtons, 1, 0, Qt::AlignLeft);
        setWindowTitle(gStrAppTitle);
    } else {
        // The log list; below it the exchange-rate frame in the old Nimbet mode,
        // with OK and Cancel at the right of the bottom row.
        const bool oldNimbet = m_mode == AcquireRequest::OldNimbet;
        const bool gradwell = m_mode == AcquireRequest::Gradwell;
        ui->fraExchange->setVisible(oldNimbet);
        ui->fraCriterion->hide();
        // The list is set taller when the exchange frame is shown below it.
        ui->lstLocs->setFixedHeight(twipsY(oldNimbet ? kListHeightWithExchange : kListHeight));
        ui->fraOptions->setMinimumWidth(twipsX(kOptionsFrameWidth));
        ui->fraDetails->setMinimumWidth(twipsX(kOptionsFrameWidth));
        ui->chkOctaves->setVisible(gradwell);
        if (gradwell) {
            // With blnOctaves false the box is unticked and disabled, so the user cannot ask for
            // octave data.
            ui->chkOctaves->setEnabled(m_octaves);
            ui->chkOctaves->setChecked(m_octaves);
        }
    }
}

void frmAcquire::unload()
{
    // done() hides without going through reject(), so gBlnCancel is untouched; after exec() has
    // returned the dialog is already hidden and nothing happens.
    if (isVisible())
        QDialog::done(QDialog::Rejected);
}

void frmAcquire::centreOnScreen()
{
    // Loading first and activating the layout make width() and height() final before the position
    // is worked out; on a 1920-pixel screen a 400-pixel dialog gets x = 760.
    load();
    if (layout())
        layout()->activate();
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void frmAcquire::setVisible(bool visible)
{
    // show() and exec() both go through setVisible, so the dialog loads even if no accessor was
    // called.
    if (visible)
        load();
    QDialog::setVisible(visible);
}

void frmAcquire::reject()
{
    gBlnCancel = true;
    QDialog::reject();
}

void frmAcquire::chkSelectAll_Toggled(bool checked)
{
    if (checked)
        ui->lstLocs->selectAll();
    else
        ui->lstLocs->clearSelection();
}

void frmAcquire::cmdOK_Click()
{
    // With no option button checked, the value keeps its load-time default; in the Gradwell and
    // log-list modes OK stores neither value.
    if (m_mode == AcquireRequest::OldNimbet || m_mode == AcquireRequest::ExchangeRateOnly) {
        if (ui->optGpExchange0->isChecked())
            gIntExchange = 3;
        else if (ui->optGpExchange1->isChecked())
            gIntExchange = 4;
        else if (ui->optGpExchange2->isChecked())
            gIntExchange = 5;
    } else if (m_mode == AcquireRequest::CriterionOnly) {
        if (ui->optCriterion0->isChecked())
            gIntCriterion = 75;
        else if (ui->optCriterion1->isChecked())
            gIntCriterion = 80;
        else if (ui->optCriterion2->isChecked())
            gIntCriterion = 85;
        else if (ui->optCriterion3->isChecked())
            gIntCriterion = 90;
    }
    // Hidden, not unloaded: the caller still reads the list and the boxes.
    accept();
}

void frmAcquire::cmdCancel_Click()
{
    reject();
}

int frmAcquire::twipsX(int twips) const { return qRound(double(twips) * logicalDpiX() / kTwipsPerInch); }
int frmAcquire::twipsY(int twips) const { return qRound(double(twips) * logicalDpiY() / kTwipsPerInch); }

// The list widget is owned by the dialog on the stack, so every read of it happens before the
// function returns.
AcquireResult RunAcquireDialog(const AcquireRequest &request, QWidget *parent)
{
    frmAcquire dlg(parent);
    switch (request.mode) {
    case AcquireRequest::OldNimbet: dlg.setOldNimbet(); break;
    case AcquireRequest::Gradwell: dlg.setGradwell(request.octaves); break;
    case AcquireRequest::ExchangeRateOnly: dlg.setExchRate(); break;
    case AcquireRequest::CriterionOnly: dlg.setCriterion(); break;
    default: dlg.setNewNimbet(); break;
    }

    dlg.lblInsType()->setText(request.insName);
    dlg.lblInsSerial()->setText(request.insSerial);
    QListWidget *list = dlg.lstLocs();
    list->clear();
    for (const QString &entry : request.entries)
        (new QListWidgetItem(entry, list))->setSelected(true);
    // This ticks the box after the items are already selected; the toggled slot's selectAll then
    // changes nothing.
    dlg.chkSelectAll()->setChecked(true);

    dlg.centreOnScreen();
    dlg.exec();

    AcquireResult result;
    result.gBlnCancel = dlg.gBlnCancel;
    result.gIntExchange = dlg.gIntExchange;
    result.gIntCriterion = dlg.gIntCriterion;
    result.octaves = dlg.chkOctaves()->isChecked();
    // Selected entries are reported as 0-based row numbers, in list order.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            result.selected.append(i);
    }
    dlg.unload();
    return result;
}
