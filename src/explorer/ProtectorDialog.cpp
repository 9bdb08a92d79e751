/*
 * Holds the one installed protector dialog in a file-level pointer that SetProtectorDialog writes
 * and GetProtectorDialog reads, and implements it by showing a frmHPD over the active window.
 */
#include "ProtectorDialog.h"

#include "frmHPD.h"

#include <QApplication>

namespace {
ProtectorDialog *gDialog = nullptr;
}

void SetProtectorDialog(ProtectorDialog *dialog)
{
    gDialog = dialog;
}

ProtectorDialog *GetProtectorDialog()
{
    return gDialog;
}

ProtectorChoice HPDComparisonDialog::ShowHPDComparisonScreen(qint32 lngLeft, qint32 lngTop, clsOptions &objOptions,
                                                             const std::shared_ptr<clsLog> &objLog)
{
    // Without a log there is nothing to compare.
    if (!objLog)
        return ProtectorChoice();
    frmHPD dialog(QApplication::activeWindow());
    dialog.ShowHPDComparisonScreen(lngLeft, lngTop, objOptions, *objLog);
    // The choice is read from the dialog's fields once its ShowHPDComparisonScreen has returned,
    // while the local dialog still exists.
    return ProtectorChoice{dialog.gObjHP, dialog.gIntCorrectionFactor};
}
