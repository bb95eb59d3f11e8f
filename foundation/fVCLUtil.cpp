/*
 * Scales pixel values with 64-bit integer arithmetic and repaints visible forms.
 */
#include "foundation/fVCLUtil.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdint>

int mulDiv(int pNumber, int pNumerator, int pDenominator)
{
    if (pDenominator == 0)
        return -1;
    // The product of two 32-bit numbers fits into 64 bits. Sign and magnitude are then handled
    // apart, so that adding half the divisor rounds away from zero: 5 x 3 / 2 gives (15 + 1) / 2 =
    // 8, and -5 x 3 / 2 gives -8.
    const std::int64_t product = std::int64_t(pNumber) * pNumerator;
    const bool negative = (product < 0) != (pDenominator < 0);
    const std::uint64_t magnitude = std::uint64_t(product < 0 ? -product : product);
    const std::uint64_t divisor = std::uint64_t(pDenominator < 0 ? -std::int64_t(pDenominator) : pDenominator);
    const std::uint64_t rounded = (magnitude + divisor / 2) / divisor;
    // The negative range reaches one further than the positive one.
    if (rounded > (negative ? 2147483648ull : 2147483647ull))
        return -1;
    return negative ? int(-std::int64_t(rounded)) : int(rounded);
}

int scaleToScreenDpi(int pValue, int pDenominator)
{
    // Stays at 96 when there is no application object or no screen.
    int dpi = 96;
    if (QGuiApplication::instance())
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dpi = int(std::lround(screen->logicalDotsPerInchY()));
    return mulDiv(pValue, dpi, pDenominator);
}

void redrawForm(QWidget* pForm, bool pAllChildren, bool pUpdateNow)
{
    (void)pUpdateNow;
    if (!pForm || !pForm->isVisible())
        return;
    if (pAllChildren)
        for (QWidget* child : pForm->findChildren<QWidget*>())
            child->update();
    pForm->repaint();
}
