#pragma once
// The hearing-protector dialog in its selection mode, as the Explorer window
// opens it to choose the protector of a comparison. The dialog lives in a
// library above the Explorer's; the program installs it here at start-up.
// Until one is installed the comparison tab is not offered.

#include <QtGlobal>
#include <memory>

class clsHP;
class clsLog;
class clsOptions;

// What the dialog hands back: the protector chosen (none when cancelled) and
// the correction-factor code chosen with it (0 none, 1 two SDs, 2 4 dB, 3 one SD).
struct ProtectorChoice {
    std::shared_ptr<clsHP> gObjHP;
    qint32 gIntCorrectionFactor = 0;
};

class ProtectorDialog {
public:
    virtual ~ProtectorDialog() = default;
    // Shows the dialog modally at lngLeft, lngTop (twips, screen) to choose a
    // protector for objLog under objOptions; returns when it is closed.
    virtual ProtectorChoice ShowHPDComparisonScreen(qint32 lngLeft, qint32 lngTop, clsOptions &objOptions,
                                                    const std::shared_ptr<clsLog> &objLog) = 0;
};

// Installs the dialog (nullptr removes it); the caller keeps ownership.
void SetProtectorDialog(ProtectorDialog *dialog);
ProtectorDialog *GetProtectorDialog();

// The program's protector dialog (frmHPD) behind this interface; the program
// installs one at start-up with SetProtectorDialog.
class HPDComparisonDialog : public ProtectorDialog {
public:
    ProtectorChoice ShowHPDComparisonScreen(qint32 lngLeft, qint32 lngTop, clsOptions &objOptions,
                                            const std::shared_ptr<clsLog> &objLog) override;
};
