/*
 * Measures a printer's page once, when a context is created, and then answers GetDeviceCaps from
 * the stored numbers. Creation asks the backend for the printer, lays the caller's device mode
 * over its defaults, and files the results in a mutex-guarded table under a new handle. Later
 * changes to the printer or its defaults therefore do not reach an existing context. DeleteDC must
 * be called to drop the entry.
 */
#include "platform/print/printdc.h"

#include "platform/print/DeviceModes_p.h"
#include "platform/print/winspool.h"
#include "platform/win/lasterror.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

namespace {

constexpr DWORD InvalidHandle = 6; // ERROR_INVALID_HANDLE

struct DeviceCaps {
    std::map<int, int> values;
};

struct ContextTable {
    std::mutex lock;
    std::map<std::uintptr_t, DeviceCaps> contexts;
    std::uintptr_t next = 0x9000;
};

ContextTable& contexts()
{
    static ContextTable t;
    return t;
}

// Hundredths of a millimetre at pDpi, to whole pixels.
int pixels(LONG pHundredthsMm, LONG pDpi)
{
    // Rounds to the nearest pixel: the A4 width 21000 at 300 dpi is 2480.3, so 2480, and the
    // length 29700 is 3507.9, so 3508.
    return static_cast<int>(std::lround(static_cast<double>(pHundredthsMm) * pDpi / 2540.0));
}

DeviceCaps measure(const print::PrinterDescription& pPrinter, const print::DeviceSettings& pSettings)
{
    // A printer that names no resolution is measured at 300 dpi, the usual CUPS raster default.
    const LONG dpiX = pSettings.resolution.x > 0 ? pSettings.resolution.x : 300;
    // A printer that gives only x is taken as square: 600 x 0 measures as 600 x 600.
    const LONG dpiY = pSettings.resolution.y > 0 ? pSettings.resolution.y : dpiX;
    LONG width = 0, length = 0;
    print::Margins margins;
    const int paper = print::detail::paperIndex(pPrinter, pSettings.paper);
    // Codes, sizes and margins are separate lists that may differ in length, so the index is
    // checked against each. Without a size, the page measures 0 by 0.
    if (paper >= 0 && paper < static_cast<int>(pPrinter.paperSizes.size())) {
        width = pPrinter.paperSizes[paper].x * 10; // tenths to hundredths of a millimetre
        length = pPrinter.paperSizes[paper].y * 10;
        if (paper < static_cast<int>(pPrinter.paperMargins.size()))
            margins = pPrinter.paperMargins[paper];
    }
    // Turned before the conversion to pixels, so the new width is measured with dpiX. Margins left
    // 1, top 2, right 3, bottom 4 become left 4, top 1, right 2, bottom 3.
    if (pSettings.orientation == DMORIENT_LANDSCAPE) {
        std::swap(width, length);
        margins = {margins.bottom, margins.left, margins.top, margins.right};
    }
    DeviceCaps caps;
    auto& v = caps.values;
    v[TECHNOLOGY] = DT_RASPRINTER;
    v[LOGPIXELSX] = dpiX;
    v[LOGPIXELSY] = dpiY;
    v[PHYSICALWIDTH] = pixels(width, dpiX);
    v[PHYSICALHEIGHT] = pixels(length, dpiY);
    v[PHYSICALOFFSETX] = pixels(margins.left, dpiX);
    v[PHYSICALOFFSETY] = pixels(margins.top, dpiY);
    // Subtracted before rounding, so this can differ by a pixel from subtracting the rounded
    // values.
    v[HORZRES] = pixels(width - margins.left - margins.right, dpiX);
    v[VERTRES] = pixels(length - margins.top - margins.bottom, dpiY);
    v[HORZSIZE] = static_cast<int>((width - margins.left - margins.right) / 100);
    v[VERTSIZE] = static_cast<int>((length - margins.top - margins.bottom) / 100);
    v[BITSPIXEL] = pPrinter.canColor ? 24 : 1;
    v[PLANES] = 1;
    return caps;
}

HDC create(LPCWSTR pDevice, const DEVMODEW* pDevMode)
{
    const std::optional<print::PrinterDescription> printer =
        print::printBackend().describe(pDevice ? QString::fromUtf16(pDevice) : QString());
    if (!printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    print::DeviceSettings settings = printer->defaults.value_or(print::DeviceSettings{});
    if (pDevMode)
        settings = print::detail::mergeDevMode(*printer, settings, *pDevMode);
    // Locked only after the backend has answered, so a slow print system does not hold up other
    // contexts.
    ContextTable& t = contexts();
    std::lock_guard guard(t.lock);
    const std::uintptr_t handle = (t.next += 0x10);
    t.contexts.emplace(handle, measure(*printer, settings));
    return reinterpret_cast<HDC>(handle);
}

} // namespace

extern "C" {

HDC CreateDCW(LPCWSTR /*pDriver*/, LPCWSTR pDevice, LPCWSTR /*pPort*/, const DEVMODEW* pDevMode)
{
    return create(pDevice, pDevMode);
}

HDC CreateICW(LPCWSTR /*pDriver*/, LPCWSTR pDevice, LPCWSTR /*pPort*/, const DEVMODEW* pDevMode)
{
    return create(pDevice, pDevMode);
}

BOOL DeleteDC(HDC hdc)
{
    ContextTable& t = contexts();
    std::lock_guard guard(t.lock);
    if (t.contexts.erase(reinterpret_cast<std::uintptr_t>(hdc)) == 0) {
        SetLastError(InvalidHandle);
        return FALSE;
    }
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    ContextTable& t = contexts();
    std::lock_guard guard(t.lock);
    auto it = t.contexts.find(reinterpret_cast<std::uintptr_t>(hdc));
    if (it == t.contexts.end())
        return 0;
    auto value = it->second.values.find(index);
    return value == it->second.values.end() ? 0 : value->second;
}

} // extern "C"
