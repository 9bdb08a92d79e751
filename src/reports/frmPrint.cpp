#include "frmPrint.h"

#include "AppError.h"
#include "BrandPictures.h"
#include "PrintSurface.h"
#include "PrinterChooser.h"
#include "ShellServices.h"
#include "basReportTexts.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QPrinter>

namespace {

// The logo box and the header's right margin, in centimetres.
constexpr double kLogoLeft = 1.5;
constexpr double kLogoTop = 1.5;
constexpr double kLogoWidth = 6.0;
constexpr double kLogoHeight = 2.0;
constexpr double kHeaderRightMargin = 2.5;
constexpr double kHeaderFontSize = 14;

// The company's logo file as a picture; null when none is set or the file is no
// picture that can be read.
QImage ReadCompanyLogo(const QString &path)
{
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

// Clears the job's pointers however the job ends.
template <typename T>
class ResetOnExit {
public:
    explicit ResetOnExit(T *&pointer) : mPointer(pointer) {}
    ~ResetOnExit() { mPointer = nullptr; }
    ResetOnExit(const ResetOnExit &) = delete;
    ResetOnExit &operator=(const ResetOnExit &) = delete;

private:
    T *&mPointer;
};

} // namespace

void frmPrint::Printout(const std::shared_ptr<clsLog> &objLog, const std::shared_ptr<clsInsData> &objInsData,
                        bool bPrintIntervalsData, bool bModified)
{
    if (!objLog || !objInsData)
        return;
    // Each report gets a printer of its own: the system's default and the printer
    // the next print starts from stay as they were.
    const std::unique_ptr<QPrinter> printer = CurrentPrinterChooser().ChoosePrinter(QApplication::activeWindow(), 1);
    if (!printer)
        return;
    // Read for every report, so a logo set or mended since the last one is used.
    mCompanyLogo = ReadCompanyLogo(Options().CompanyLogoFile);

    bool started = false;
    try {
        PrintSurface surface(printer.get());
        const ResetOnExit<QPrinter> clearPrinter(mPrinter);
        const ResetOnExit<PrintSurface> clearSurface(mSurface);
        mPrinter = printer.get();
        mSurface = &surface;
        try {
            PrintCumulativeReport(*objLog, *objInsData, bModified);
            if (bPrintIntervalsData)
                PrintIntervalReport(*objLog, bModified);
        } catch (...) {
            started = surface.PageCount() > 0;
            throw;
        }
        started = true;
        if (!surface.EndDoc())
            throw AppError(ErrPrinter);
    } catch (...) {
        AbandonPrintJob(*printer, started);
    }
    mCompanyLogo = QImage();
}

void frmPrint::PrintPageHeader(const clsLog &objLog, bool bModified)
{
    PrintSurface &s = *mSurface;
    if (!mCompanyLogo.isNull())
        s.PaintPicture(mCompanyLogo, kLogoLeft, kLogoTop, kLogoWidth, kLogoHeight);
    else
        s.PaintPicture([](QPainter &painter, const QRectF &box) { DrawBrandLogo(painter, box, gIntBrandIndex); },
                       kLogoLeft, kLogoTop, kLogoWidth, kLogoHeight);
    // The first drawing starts the job: a printer that cannot start has no page.
    if (s.PageCount() == 0)
        throw AppError(ErrPrinter);

    const QString title = ReportTitle(objLog);
    const bool wasItalic = s.FontItalic();
    const bool wasBold = s.FontBold();
    const double wasSize = s.FontSize();
    s.SetFontItalic(false);
    s.SetFontBold(true);
    s.SetFontSize(kHeaderFontSize);

    auto rightAligned = [&s](const QString &text) { return s.ScaleWidth() - s.TextWidth(text) - kHeaderRightMargin; };
    const QString company = Options().CompanyName;
    if (company.isEmpty()) {
        // The title alone, centred on the logo's band.
        s.SetCurrentX(rightAligned(title));
        s.SetCurrentY((kLogoHeight - s.TextHeight(title)) / 2 + kLogoTop);
        s.Print(title);
    } else {
        s.SetCurrentX(rightAligned(company));
        s.SetCurrentY(kLogoTop + s.TextHeight(company));
        s.Print(company);
        // The title's foot on the foot of the logo's band.
        s.SetCurrentX(rightAligned(title));
        s.SetCurrentY(kLogoTop + kLogoHeight - s.TextHeight(title));
        s.Print(title);
    }
    if (bModified) {
        const QString modified = LoadResStringEx(5067);
        const double line = s.TextHeight(QStringLiteral("Xy"));
        s.SetCurrentX(rightAligned(modified));
        s.SetCurrentY(s.CurrentY() + line + 0.2);
        s.Print(modified);
        s.SetCurrentY(s.CurrentY() - line - 0.2);
    }
    s.Print(QString());

    s.SetFontItalic(wasItalic);
    s.SetFontBold(wasBold);
    s.SetFontSize(wasSize);
}
