#pragma once
// Fixture of the copy and print tests: a real Explorer window with the program's
// views (the table views' fixture), the en_GB locale, a printer chooser that
// answers as the user would in the print dialog (a PDF file, or Cancel), and
// helpers that read back the clipboard and the printed PDF.

#include "TablesTesting.h"

#include "ChartControl.h"
#include "FlexGrid.h"
#include "PdfText.h"
#include "ScriptedPrinterChooser.h"
#include "ViewsTesting.h"
#include "basHPD.h"
#include "basTextTables.h"
#include "clsDoseLogSample.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>
#include <QUrl>

namespace copyprinttest {

using namespace tablestest;

// The printable area starts this far from the paper's corner (the chooser's margins).
constexpr double kMarginCm = 1.0;
// Positions read back from a PDF carry the font's ascent and the tool's rounding.
constexpr double kToleranceCm = 0.1;

// The rows of an HTML table on the clipboard: the text of each cell.
inline QList<QStringList> HtmlRows(const QString &html)
{
    static const QRegularExpression kRow(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression kCell(QStringLiteral("<td[^>]*>(.*?)</td>"));
    QList<QStringList> rows;
    for (auto r = kRow.globalMatch(html); r.hasNext();) {
        QStringList cells;
        const QString row = r.next().captured(1);
        for (auto c = kCell.globalMatch(row); c.hasNext();)
            cells << c.next().captured(1);
        rows << cells;
    }
    return rows;
}

class CopyPrintTest : public TablesTest {
protected:
    void SetUp() override
    {
        TablesTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        TablesTest::TearDown();
    }

    static const QMimeData &clipboard()
    {
        static const QMimeData none;
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data ? *data : none;
    }
    static QString clipboardText() { return clipboard().text(); }
    static QImage clipboardPng()
    {
        QImage image;
        image.loadFromData(clipboard().data(QStringLiteral("image/png")), "PNG");
        return image;
    }
    // Puts a list of files on the clipboard, as a file manager's copy does.
    static void putFileList(const QList<QUrl> &files)
    {
        auto *data = new QMimeData;
        data->setUrls(files);
        QGuiApplication::clipboard()->setMimeData(data);
    }

    QString pdfPath(const QString &name = QStringLiteral("view.pdf")) const { return dir.filePath(name); }

    // Prints the current tab of the window to a PDF, answering the dialog with the
    // orientation; the PDF read back.
    PdfText printToPdf(frmExplorer &w, int orientation = 1, const QString &name = QStringLiteral("view.pdf"))
    {
        chooser.answers.append({pdfPath(name), orientation});
        w.PrintGraph();
        EXPECT_TRUE(chooser.answers.isEmpty()) << "the print dialog was not shown";
        return ReadPdfText(pdfPath(name));
    }

    // The log of a meter that reports its exposure calculator rows: criterion,
    // exchange rate, date, time, Leq, exposure time.
    struct DoseRow {
        qint16 criterion, exchange;
        const char *date, *time;
        float leq;
        const char *duration;
    };
    static void giveDoseRows(clsLog &l, std::initializer_list<DoseRow> rows)
    {
        l.DoseLogIntervals.clear();
        for (const DoseRow &r : rows) {
            auto s = std::make_shared<clsDoseLogSample>();
            s->Criterion = r.criterion;
            s->Exchange = r.exchange;
            s->SampleDate.setDate(QString::fromLatin1(r.date));
            s->SampleTime.setTime(QString::fromLatin1(r.time));
            s->Leq.setValue(r.leq);
            s->Duration.setTime(QString::fromLatin1(r.duration));
            s->IsIncluded = true;
            l.DoseLogIntervals.add(s);
        }
        l.CopyDoseLogSamples(false);
    }

    ScriptedPrinterChooser chooser;
};

} // namespace copyprinttest
