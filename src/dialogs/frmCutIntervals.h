#pragma once
// The interval-selection wizard: the user picks one or more ranges of a log's
// intervals, one range per page, and says whether those ranges are the only
// intervals that count (include) or are left out (exclude). The wizard works on
// a copy of the log's ranges and writes the result into the log's interval store
// only when the user finishes; the caller then recalculates the log.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QListView;
class QRadioButton;
class clsLogIntervals;

namespace Ui {
class frmCutIntervals;
}

class frmCutIntervals : public QDialog {
    Q_OBJECT

public:
    // Runs the wizard on a log's interval store. bDoneBefore: the caller's window
    // has run the wizard before, so the welcome page is skipped. True when the user
    // finished with a result other than what the store held: then CutIntervals
    // holds the new ranges ("first~last", 1-based) and IntervalsToBeIncluded the
    // choice. False (cancelled, or finished without a change) leaves the store as
    // it was.
    static bool getIntervals(clsLogIntervals &objLogIntervals, bool bDoneBefore, QWidget *parent = nullptr);

    // The range texts of a stored list that can be shown for a log of `count`
    // intervals: two whole numbers joined by "~" with 1 <= first <= last <= count.
    // Anything else (a damaged or hand-made file) is left out.
    static QStringList UsableRanges(const QStringList &ranges, qint32 count);

    explicit frmCutIntervals(clsLogIntervals &objLogIntervals, bool bDoneBefore, QWidget *parent = nullptr);
    ~frmCutIntervals() override;

    // The ranges as edited so far and the include/exclude choice (0 none, 1 include, 2 exclude).
    const QStringList &Ranges() const { return mColRanges; }
    int IncludeChoice() const { return mIntInclude; }
    bool Finished() const { return mBlnFinished; }

private slots:
    void optInclude_Click(int index);
    void cmdNav_Click(int index);
    void cmdFinish_Click();
    void cmdClear_Click();
    void chkDontShowAgain_Click(bool checked);

private:
    void ShowPage();
    QString ValidateRange(bool bAllowEmpty) const;
    void ShowRangeSelection();
    void StoreRange();
    int selectedRow(int list) const;
    void selectRow(int list, int row);
    void setIncludeButtons(bool include, bool exclude);

    std::unique_ptr<Ui::frmCutIntervals> ui;
    QAbstractItemModel *mModel = nullptr;
    std::vector<QListView *> lstIntervals;
    std::vector<QRadioButton *> optInclude;

    bool mBlnFinished = false;
    int mIntRange = 0;
    bool mBlnShowWelcome = false;
    QStringList mColRanges;
    int mIntInclude = 0;
};
