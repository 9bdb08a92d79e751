#pragma once
// Where a print job goes: the printer the user picks in the print dialog. The
// dialog is preset to an orientation; the printer it hands back carries the user's
// choices (device, copies, orientation, paper). Each print gets a printer of its
// own, so the system's default printer, and the one the next print starts from,
// never change.
//
// Tests install a chooser of their own that answers at once (a PDF file, or a
// cancel) so that no dialog blocks them.

#include <QtGlobal>
#include <memory>

class QPrinter;
class QWidget;

class PrinterChooser {
public:
    virtual ~PrinterChooser() = default;
    // The printer chosen, or none when the user cancelled. orientation: 1 portrait,
    // 2 landscape, as the dialog first shows it.
    virtual std::unique_ptr<QPrinter> ChoosePrinter(QWidget *parent, int orientation) = 0;
};

// The chooser in use: the one installed, else the print dialog.
PrinterChooser &CurrentPrinterChooser();
// Installs a chooser (nullptr: the print dialog again). The caller keeps it.
void SetPrinterChooser(PrinterChooser *chooser);

// Ends a print job that failed: the job is abandoned, a print to file leaves no
// half-written file, and the error in hand is shown as "number: description",
// titled "Error Connecting to Printer" when the printer never started. Call it
// from the catch block.
void AbandonPrintJob(QPrinter &printer, bool started);
