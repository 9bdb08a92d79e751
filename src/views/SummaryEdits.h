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
#include <QtGlobal>

#include <memory>
#include <optional>

class ExplorerViewHost;
class clsLog;

class SummaryEdits : public QObject {
    Q_OBJECT
public:
    explicit SummaryEdits(ExplorerViewHost &host);

    // Writes the displayed log's criterion and exchange rate into their labels
    // and lists. With `keepEdits`, while the same log is shown again, a value the
    // user chose and has not applied stays in its list (and a date typed in its
    // box, see ShowUserCalibration); Apply and Revert are enabled while any does.
    void ShowCriterionAndExchRate(bool keepEdits = true);
    // The calibration date text of a fill: into its Tag, and into the text box
    // unless a date typed there and not applied stays. Called after
    // ShowCriterionAndExchRate.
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
    // What the user changed in the panel; a field left unset was not changed.
    struct Edits {
        std::optional<QString> calibration;
        std::optional<qint16> criterion;
        std::optional<qint16> exchange;
    };
    // Stores the fields the user changed into a log.
    static void Store(clsLog &log, const Edits &edits);
    static void StoreCalibration(clsLog &log, const QString &calibration);
    bool Recalculate(clsLog &log);
    // Whether the panel was last filled for the opened log it is filled for now
    // (the log whole or zoomed); notes that log.
    bool SameLogShown();
    // A value differs from what the panel was last filled with: the user's.
    bool CriterionEdited() const;
    bool ExchangeEdited() const;
    bool CalibrationEdited() const;

    ExplorerViewHost &mHost;
    std::weak_ptr<clsLog> mShownLog;   // the opened log the panel was last filled for
    QString mShownCriterion;           // the criterion and exchange rate it was filled with
    QString mShownExchange;
    bool mKeepCalibration = false;     // the fill keeps the date typed in the box
};
