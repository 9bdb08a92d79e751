#include "ProtectorDialog.h"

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
