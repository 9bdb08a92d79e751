#pragma once
// The print dialog as the user answers it: a PDF file (A4, 1 cm margins, in the
// orientation the user picks), or Cancel once the answers run out. Installed for
// its lifetime; the test links Qt6::PrintSupport.

#include "PrinterChooser.h"

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QString>

class ScriptedPrinterChooser : public PrinterChooser {
public:
    struct Answer {
        QString path;          // empty: Cancel
        int orientation = 1;   // 1 portrait, 2 landscape
    };
    ScriptedPrinterChooser() { SetPrinterChooser(this); }
    ~ScriptedPrinterChooser() override { SetPrinterChooser(nullptr); }

    std::unique_ptr<QPrinter> ChoosePrinter(QWidget *, int orientation) override
    {
        presets.append(orientation);
        const Answer a = answers.isEmpty() ? Answer() : answers.takeFirst();
        if (a.path.isEmpty())
            return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(a.path);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        printer->setPageOrientation(a.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        return printer;
    }

    QList<Answer> answers;
    QList<int> presets;   // the orientation each dialog was shown with
};
