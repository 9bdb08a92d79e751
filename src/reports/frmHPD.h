#pragma once
// The hearing-protector database dialog. Always shown modally, in one of two
// modes:
// - maintenance (ShowMaintenanceScreen): browse the protectors, add, edit and
//   delete them, or replace the database by a download; as the dialog closes,
//   the changes the file lacks (this showing's, or an earlier one's whose save
//   failed) are written;
// - comparison (ShowHPDComparisonScreen): choose one protector and a correction
//   factor for a log; the list offers only the protectors some rating method can
//   compare with the log, with the log's A-weighted level and the protected
//   level. The choice is handed back in gObjHP and gIntCorrectionFactor.
// One dialog object serves every showing; its results stay readable after it
// has closed, until the next showing.

#include "basHPDEntries.h"
#include "clsHP.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidgetItem;
class clsLog;
class clsOptions;

namespace Ui {
class frmHPD;
}

class frmHPD : public QDialog {
    Q_OBJECT

public:
    explicit frmHPD(QWidget *parent = nullptr);
    ~frmHPD() override;

    // Maintenance mode at a screen position in twips; returns once the dialog has closed.
    void ShowMaintenanceScreen(qint32 lngLeft, qint32 lngTop, const clsOptions &objOptions);
    // Comparison mode for a log; returns once the dialog has closed, with the
    // choice in gObjHP (empty after Cancel or closing) and gIntCorrectionFactor.
    void ShowHPDComparisonScreen(qint32 lngLeft, qint32 lngTop, const clsOptions &objOptions, const clsLog &objLog);

    std::shared_ptr<clsHP> gObjHP;    // the protector chosen with OK (comparison mode)
    qint32 gIntCorrectionFactor = 0;  // 0 none, 1 two standard deviations, 2 4 dB, 3 one standard deviation

    // The pending changes of the details, one line each; empty when there are none.
    QString DescribeChanges() const;
    // Checks the details for an edit state (1 new, 2 edit); 0 when they may be stored.
    qint32 ValidateEntries(qint32 state);

    qint32 EditState() const { return mIntEditState; }
    bool DatabaseChanged() const { return mBlnDatabaseChanged; }

public slots:
    // Escape acts as the Cancel button.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Mode { Maintenance = 0, Comparison = 1 };

    // The stored protector the details are being edited for; nullptr for a new one.
    const clsHP *editedProtector() const;

    void SetupHPDScreen(qint32 left, qint32 top);
    void FillHPDList();
    // An empty database: the list says so and how to fill it.
    // The note over an empty list: the database is empty, or (comparing) why
    // no protector in it can be compared with the log.
    void ShowEmptyDatabaseNote();
    QString NoComparisonNote() const;
    void AddHPDListItem(const clsHP &protector);
    void SetItemProtection(const clsHP &protector, QTreeWidgetItem *item, qint32 code);
    void RefreshProtectionColumn();
    // Whether any correction factor offered gives the protector's level.
    bool CalculableUnderAnyFactor(const clsHP &protector) const;
    void FillTypeCombo();
    void FillCorrectionFactorCombo();
    void SetEditState(qint32 state);
    void ClearDetails(qint32 state);
    void ShowDetails();
    void ShowUSValues(bool blnUS);
    void SelectEntryText(QLineEdit *box);
    void FormatEntryText(QLineEdit *box);

    void lvwHPD_Click();
    void lvwHPD_DblClick();
    void lvwHPD_ColumnClick(int logicalIndex);
    void cboCorrectionFactor_Click();
    void chkUS_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdNew_Click();
    void cmdSelect_Click();
    void cmdDelete_Click();
    void cmdDownload_Click();

    // Runs the unloading (setting, database file) and closes.
    void closeDialog(int result);
    void sortList();
    void fitColumns();
    QTreeWidgetItem *selectedItem() const;
    QTreeWidgetItem *itemWithKey(const QString &key) const;
    HPDEntries entries() const;
    std::vector<QLineEdit *> numericBoxes() const;
    QString resultName() const;
    qint32 currentCorrectionCode() const;
    bool editing() const { return mIntEditState == HPDNew || mIntEditState == HPDEdit; }

    std::unique_ptr<Ui::frmHPD> ui;
    QLabel *lblEmptyDatabase = nullptr;   // over the list's empty area
    std::vector<QLineEdit *> txtOctMean, txtOctSD, txtOctMeanUS, txtOctSDUS, txtHML;

    Mode mMode = Maintenance;
    const clsOptions *mObjOptions = nullptr;   // set for one showing
    const clsLog *mObjLog = nullptr;           // comparison mode, one showing
    bool mBlnDatabaseChanged = false;   // this showing added, edited or deleted a protector
    QString mStrEditedKey;
    qint32 mIntEditState = HPDBrowse;
    qint32 mIntShownCorrection = -1;   // the correction factor as the list was filled
    int mIntSortColumn = 0;   // 0-based; may be a hidden copy column
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    std::vector<int> mColumnWidths;   // designed widths in pixels; 0 for a hidden column
    HPDValidation mValidation;
    QHash<QLineEdit *, QString> mEntryTags;   // the text a box had when it got focus
};
