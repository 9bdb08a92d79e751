/*
 * Supplies the print dialog as the default way to pick a printer, lets tests swap in another
 * chooser through a file-scope pointer, and cleans up after a failed job. CurrentPrinterChooser
 * answers the installed chooser when there is one, else a dialog chooser built on first use.
 * AbandonPrintJob captures the error in hand before it aborts the job.
 */
#include "PrinterChooser.h"

#include "AppError.h"
#include "ShellServices.h"
#include "basStrings.h"

#include <QFile>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace {

class PrintDialogChooser : public PrinterChooser {
public:
    std::unique_ptr<QPrinter> ChoosePrinter(QWidget *parent, int orientation) override
    {
        // HighResolution makes the printer use the device's own resolution rather than the
        // screen's.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Any value other than 2, including 0 or 1, gives portrait.
        printer->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPrintDialog dialog(printer.get(), parent);
        // One view or report a time: no page ranges, no selection to print.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize
                          | QAbstractPrintDialog::PrintCollateCopies);
        // On cancel the printer is destroyed with its unique_ptr.
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
        return printer;
    }
};

PrinterChooser *gChooser = nullptr;

} // namespace

PrinterChooser &CurrentPrinterChooser()
{
    static PrintDialogChooser dialog;
    return gChooser ? *gChooser : dialog;
}

void SetPrinterChooser(PrinterChooser *chooser)
{
    gChooser = chooser;
}

void AbandonPrintJob(QPrinter &printer, bool started)
{
    const AppError e = CurrentAppError();
    printer.abort();
    // Only a PDF written to a named file is removed; other jobs are only aborted.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    // The title is a resource string only when the job never started; once it has, the title is
    // empty.
    ShowMessage(e.text(), MsgOkOnly, started ? QString() : LoadResStringEx(9000));
}
