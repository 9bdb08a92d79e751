#include "SummaryEdits.h"

#include "AppError.h"
#include "ExplorerViewHost.h"
#include "ShellServices.h"
#include "basStrings.h"
#include "basTypedDate.h"
#include "clsLog.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Validation failures: the exclamation icon and the title "Error".
void ShowInvalid(QWidget *control, qint32 id)
{
    control->setFocus();
    ShowMessage(LoadResStringEx(id), MsgExclamation, QStringLiteral("Error"));
}

// The text of a calibration entry as it is stored: "" for none, else the date
// rewritten day/month/four-digit year; nullopt when the text is no date.
std::optional<QString> CalibrationText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    const std::optional<clsDate> date = ReadTypedDate(text);
    if (!date)
        return std::nullopt;
    return date->Format();
}

// Marks the entry a list holds only for the log shown (its value is none of the
// usual ones).
constexpr int kLogOwnEntryRole = Qt::UserRole + 1;

// Chooses `value` in a list of numbers. A value that is none of the usual entries
// becomes an entry of its own, in numeric order, for as long as its log is shown:
// the log keeps its value when only something else is applied. So does the
// meter's own value (`meters`, when it has one): a rule given can be given back.
void ChooseValue(QComboBox *list, const QString &value, const QString &meters = QString())
{
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->itemData(i, kLogOwnEntryRole).toBool())
            list->removeItem(i);
    const auto entry = [list](const QString &text) {
        int at = list->findText(text);
        if (at < 0) {
            at = 0;
            while (at < list->count() && list->itemText(at).toInt() < text.toInt())
                ++at;
            list->insertItem(at, text);
            list->setItemData(at, true, kLogOwnEntryRole);
        }
        return at;
    };
    if (!meters.isEmpty())
        entry(meters);
    list->setCurrentIndex(entry(value));
}

} // namespace

SummaryEdits::SummaryEdits(ExplorerViewHost &host) : mHost(host)
{
    connect(host.cmdApplyChanges, &QPushButton::clicked, this, [this] { cmdApplyChanges_Click(); });
    connect(host.cmdRevertChanges, &QPushButton::clicked, this, [this] { cmdRevertChanges_Click(); });
    // A choice in a list counts only when the user makes it: code that shows a
    // log's values sets the lists without this.
    connect(host.cboCriterion, &QComboBox::activated, this, [this] { cboCriterion_Click(); });
    connect(host.cboExchRate, &QComboBox::activated, this, [this] { cboExchRate_Click(); });
    host.txtUserCal->installEventFilter(this);
    host.txtUserCal->setProperty(TagProperty, QString());
}

bool SummaryEdits::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mHost.txtUserCal) {
        // Focus that moves to a popup or to another window comes back to the box:
        // the user has not left it.
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                txtUserCal_GotFocus();
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                txtUserCal_LostFocus();
        }
    }
    return QObject::eventFilter(watched, event);
}

QString SummaryEdits::Tag() const
{
    return mHost.txtUserCal->property(TagProperty).toString();
}

void SummaryEdits::EnableButtons(bool on)
{
    mHost.cmdApplyChanges->setEnabled(on);
    mHost.cmdRevertChanges->setEnabled(on);
}

bool SummaryEdits::SameLogShown()
{
    // The opened log, whether the window shows it whole or a zoomed copy of it.
    const std::shared_ptr<clsLog> opened = mHost.mObjLog();
    const bool same = opened && mShownLog.lock() == opened;
    mShownLog = opened;
    return same;
}

bool SummaryEdits::CriterionEdited() const
{
    return mHost.cboCriterion->currentText() != mShownCriterion;
}

bool SummaryEdits::ExchangeEdited() const
{
    return mHost.cboExchRate->currentText() != mShownExchange;
}

bool SummaryEdits::CalibrationEdited() const
{
    return mHost.txtUserCal->text() != Tag();
}

void SummaryEdits::ShowCriterionAndExchRate(bool keepEdits)
{
    // What the user chose and has not applied stays while the same log is shown
    // again (another window applied something to it): only the rest follows it.
    const bool keep = SameLogShown() && keepEdits;
    const bool criterionEdited = keep && CriterionEdited();
    const bool exchangeEdited = keep && ExchangeEdited();
    mKeepCalibration = keep && CalibrationEdited();
    const std::shared_ptr<clsLog> log = mHost.mObjDisplayLog();
    if (log) {
        const QString criterion = QString::number(log->Criterion);
        const QString exchange = QString::number(log->Exchange);
        mHost.lblCriterion.forEach([&](QLabel *l) { l->setText(criterion); });
        mHost.lblExchRate.forEach([&](QLabel *l) { l->setText(exchange); });
        const bool meters = log->HasReading();
        if (!criterionEdited)
            ChooseValue(mHost.cboCriterion, criterion, meters ? QString::number(log->MeterCriterion) : QString());
        if (!exchangeEdited)
            ChooseValue(mHost.cboExchRate, exchange, meters ? QString::number(log->MeterExchange) : QString());
        mShownCriterion = criterion;
        mShownExchange = exchange;
    }
    EnableButtons(log && (CriterionEdited() || ExchangeEdited() || mKeepCalibration));
}

void SummaryEdits::ShowUserCalibration(const QString &dateText)
{
    // A date typed and not applied stays (see ShowCriterionAndExchRate).
    if (!mKeepCalibration)
        mHost.txtUserCal->setText(dateText);
    mHost.txtUserCal->setProperty(TagProperty, dateText);
    mKeepCalibration = false;
}

void SummaryEdits::cboCriterion_Click()
{
    const std::shared_ptr<clsLog> log = mHost.mObjDisplayLog();
    if (log && mHost.cboCriterion->currentText() != QString::number(log->Criterion))
        EnableButtons(true);
}

void SummaryEdits::cboExchRate_Click()
{
    const std::shared_ptr<clsLog> log = mHost.mObjDisplayLog();
    if (log && mHost.cboExchRate->currentText() != QString::number(log->Exchange))
        EnableButtons(true);
}

void SummaryEdits::txtUserCal_GotFocus()
{
    mHost.txtUserCal->selectAll();
}

void SummaryEdits::txtUserCal_LostFocus()
{
    QLineEdit *box = mHost.txtUserCal;
    const std::optional<clsDate> date = ReadTypedDate(box->text());
    const QString text = date ? date->Format() : QString();
    if (text.isEmpty()) {
        // No date (an empty box too): the last accepted text comes back.
        box->setText(Tag());
        return;
    }
    box->setText(text);
    if (text != Tag())
        EnableButtons(true);
}

void SummaryEdits::StoreCalibration(clsLog &log, const QString &calibration)
{
    if (calibration.isEmpty())
        log.CalibDate = clsDate();   // no date
    else
        log.CalibDate.setDate(calibration);
}

void SummaryEdits::Store(clsLog &log, const Edits &edits)
{
    if (edits.calibration || edits.criterion || edits.exchange)
        log.MarkEdited();
    if (edits.calibration)
        StoreCalibration(log, *edits.calibration);
    if (edits.criterion)
        log.Criterion = *edits.criterion;
    if (edits.exchange)
        log.Exchange = *edits.exchange;
}

bool SummaryEdits::Recalculate(clsLog &log)
{
    try {
        log.RecalcValues(4);
        return true;
    } catch (const AppError &e) {
        ShowMessage(e.text(), MsgCritical, QString());
        return false;
    }
}

void SummaryEdits::cmdApplyChanges_Click()
{
    // The logs are held: a recalculation may display others meanwhile.
    const std::shared_ptr<clsLog> displayed = mHost.mObjDisplayLog();
    const std::shared_ptr<clsLog> opened = mHost.mObjLog();
    if (!displayed || !opened)
        return;
    const QString criterionText = mHost.cboCriterion->currentText();
    const QString exchangeText = mHost.cboExchRate->currentText();
    if (criterionText.isEmpty()) {
        ShowInvalid(mHost.cboCriterion, 4902);
        return;
    }
    if (exchangeText.isEmpty()) {
        ShowInvalid(mHost.cboExchRate, 4903);
        return;
    }
    const std::optional<QString> calibration = CalibrationText(mHost.txtUserCal->text());
    if (!calibration) {
        ShowInvalid(mHost.txtUserCal, 4904);
        return;
    }

    // Only what the user changed in this panel goes to the log: what it shows
    // besides may be older than the log (another window applied something since).
    Edits edits;
    if (CriterionEdited())
        edits.criterion = qint16(criterionText.toShort());
    if (ExchangeEdited())
        edits.exchange = qint16(exchangeText.toShort());
    if (*calibration != Tag())
        edits.calibration = *calibration;
    const bool changed = (edits.criterion && *edits.criterion != displayed->Criterion)
        || (edits.exchange && *edits.exchange != displayed->Exchange);
    if (changed && displayed == opened) {
        if (ShowMessage(LoadResStringEx(4901), MsgYesNo + MsgQuestion, QString()) != AnswerYes)
            return;
        Store(*opened, edits);
        Recalculate(*opened);
    } else if (changed) {
        const qint16 answer = ShowMessage(LoadResStringEx(4905), MsgYesNoCancel + MsgQuestion + 256, QString());
        if (answer == AnswerCancel)
            return;
        Store(*displayed, edits);
        if (answer == AnswerYes)
            Store(*opened, edits);
        Recalculate(*displayed);
        if (answer == AnswerYes)
            Recalculate(*opened);
    } else {
        Edits calibrationOnly;
        calibrationOnly.calibration = edits.calibration;
        Store(*displayed, calibrationOnly);
        Store(*opened, calibrationOnly);
    }

    // Applied: the panel shows the log's values from here on.
    mShownLog.reset();
    EnableButtons(false);
    displayed->AmendedDisplayValues();
    // A copy's change is heard by the log only through its own signal.
    if (displayed != opened && !changed && edits.calibration)
        opened->AmendedDisplayValues();
    mHost.ExplorerWindow()->setFocus();
}

void SummaryEdits::cmdRevertChanges_Click()
{
    ShowCriterionAndExchRate(false);
}
