#pragma once
// The settings edits of the cumulative data tab: the criterion and exchange
// rate (drop-down lists of their usual values) and the date of the last user
// calibration. Apply writes them into the displayed log (and, for a zoomed
// copy, at the user's choice into the opened log too) and recalculates when the
// criterion or exchange rate changed; Revert shows the log's values again.
//
// A criterion or exchange rate that is none of the entries is added to its list
// while its log is shown, so the list shows the log's own value, never another
// log's, and Apply with only a new date keeps it.
// The calibration text box keeps the last accepted date text of the displayed
// log in its dynamic property "Tag" (empty when the log has none); an empty box
// means no date.

#include <QObject>
#include <QString>

class ExplorerViewHost;
class clsLog;

class SummaryEdits : public QObject {
    Q_OBJECT
public:
    explicit SummaryEdits(ExplorerViewHost &host);

    // Writes the displayed log's criterion and exchange rate into their labels
    // and lists and disables Apply and Revert.
    void ShowCriterionAndExchRate();
    // The calibration date text of a fill: into the text box and its Tag.
    void ShowUserCalibration(const QString &dateText);

    // The handlers (the lists' choices are the user's own).
    void cmdApplyChanges_Click();
    void cmdRevertChanges_Click();
    void cboCriterion_Click();
    void cboExchRate_Click();
    void txtUserCal_GotFocus();
    void txtUserCal_LostFocus();

    // The property of txtUserCal that holds its Tag.
    static constexpr const char *TagProperty = "Tag";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void EnableButtons(bool on);
    QString Tag() const;
    // Stores the calibration date, criterion and exchange rate into a log.
    static void Store(clsLog &log, const QString &calibration, qint16 criterion, qint16 exchange);
    static void StoreCalibration(clsLog &log, const QString &calibration);
    bool Recalculate(clsLog &log);

    ExplorerViewHost &mHost;
};
