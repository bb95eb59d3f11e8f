// The driver's dialog of the spooler functions: Qt Print Support's page-setup dialog on a QPrinter bound to the
// printer, started from the device mode's paper and orientation and mapped back into it on OK. The dialog
// offers the paper sizes Qt knows for the printer; a size the printer does not list keeps the device mode's paper.

#include "platform/print/DeviceModes_p.h"
#include "platform/win/WidgetWindows.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QThread>

#include <cmath>

namespace print::detail {

namespace {

// The printer's paper whose size (tenths of a millimetre) is nearest to pSize within a millimetre, or -1.
int paperOfSize(const PrinterDescription& pPrinter, const QSizeF& pMillimetres)
{
    int best = -1;
    double bestDistance = 10.0; // tenths of a millimetre
    for (std::size_t i = 0; i < pPrinter.paperSizes.size() && i < pPrinter.paperCodes.size(); ++i) {
        const double dx = std::fabs(pPrinter.paperSizes[i].x - pMillimetres.width() * 10.0);
        const double dy = std::fabs(pPrinter.paperSizes[i].y - pMillimetres.height() * 10.0);
        if (dx <= 10.0 && dy <= 10.0 && dx + dy < bestDistance * 2) {
            best = static_cast<int>(i);
            bestDistance = (dx + dy) / 2;
        }
    }
    return best;
}

} // namespace

PromptResult promptDevMode(HWND pParent, const PrinterDescription& pPrinter, DEVMODEW& pMode)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return PromptResult::Unavailable;

    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(pPrinter.name);
    const int paper = paperIndex(pPrinter, pMode.dmPaperSize);
    if (paper >= 0 && paper < static_cast<int>(pPrinter.paperSizes.size())) {
        const QSizeF size(pPrinter.paperSizes[paper].x / 10.0, pPrinter.paperSizes[paper].y / 10.0);
        const QString name = paper < pPrinter.paperNames.size() ? pPrinter.paperNames[paper] : QString();
        printer.setPageSize(QPageSize(size, QPageSize::Millimeter, name, QPageSize::FuzzyMatch));
    }
    printer.setPageOrientation(pMode.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);

    QPageSetupDialog dialog(&printer, win::widgetOf(pParent));
    dialog.setWindowTitle(QCoreApplication::translate("PrintSetup", "Document Properties - %1").arg(pPrinter.name));
    if (dialog.exec() != QDialog::Accepted)
        return PromptResult::Cancelled;

    const QPageLayout layout = printer.pageLayout();
    const int chosen = paperOfSize(pPrinter, layout.pageSize().size(QPageSize::Millimeter));
    if (chosen >= 0) {
        pMode.dmPaperSize = static_cast<SHORT>(pPrinter.paperCodes[chosen]);
        pMode.dmFields |= DM_PAPERSIZE;
    }
    pMode.dmOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    pMode.dmFields |= DM_ORIENTATION;
    return PromptResult::Confirmed;
}

} // namespace print::detail
