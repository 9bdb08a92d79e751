#pragma once
// The Find dialog: finds the next node of an Explorer window's tree whose text
// contains (or is) a typed text, among one kind of node, selects it and opens it
// as a click would. It stays open while Find Next is pressed again and again;
// the search goes on after the last hit and wraps to the top.

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmExplorer;

class frmFind : public QDialog {
    Q_OBJECT
public:
    // A dialog searching frm's tree (not shown yet).
    explicit frmFind(frmExplorer *frm, QWidget *parent = nullptr);

    // Shows the dialog modally for frm at lngLeft, lngTop (twips on the screen);
    // a position that is negative or would put the dialog past the screen's
    // right or bottom edge centres it on that axis. Returns when it is closed.
    static void ShowFind(frmExplorer *frm, qint32 lngLeft, qint32 lngTop);
    // Where ShowFind puts a dialog of the given size on a screen of the given
    // size (all in twips).
    static QPoint PlaceOnScreen(qint32 lngLeft, qint32 lngTop, QSize dialog, QSize screen);

    QLabel *lblFindWhat;
    QLineEdit *txtFindWhat;
    QLabel *lblSearch;
    QComboBox *cboSearch;
    QCheckBox *chkMatchCase;
    QCheckBox *chkFindEntire;
    QPushButton *cmdFind;
    QPushButton *cmdClose;

private:
    void FindNext();

    QPointer<frmExplorer> mFrmExplorer;
    QString mStrScope[6];
    QString strLastFind;
    QString strLastKey;
};
