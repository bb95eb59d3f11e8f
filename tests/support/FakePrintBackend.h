#pragma once
// A print backend for tests: printers described in full by the test (including drivers CUPS could not give: paper
// names and codes of different counts, no device mode), a print system that can be made unreachable, and a record
// of the defaults stored. Installed with print::ScopedPrintBackend. Needs the platform library.

#include "platform/print/PrintBackend.h"

#include <map>
#include <utility>
#include <vector>

namespace testenv {

class FakePrintBackend : public print::PrintBackend {
public:
    void add(const print::PrinterDescription& pPrinter)
    {
        if (!m_printers.count(pPrinter.name))
            m_order << pPrinter.name;
        m_printers[pPrinter.name] = pPrinter;
    }
    void remove(const QString& pName)
    {
        m_printers.erase(pName);
        m_order.removeAll(pName);
    }
    print::PrinterDescription& printer(const QString& pName) { return m_printers.at(pName); }

    QString defaultName;
    bool reachable = true;
    bool storeFails = false;
    std::vector<std::pair<QString, print::DeviceSettings>> stored;
    int describeCalls = 0;

    std::optional<QStringList> printers() override
    {
        if (!reachable)
            return std::nullopt;
        return m_order;
    }
    QString defaultPrinter() override { return reachable ? defaultName : QString(); }
    std::optional<print::PrinterDescription> describe(const QString& pName) override
    {
        ++describeCalls;
        auto it = m_printers.find(pName);
        if (!reachable || it == m_printers.end())
            return std::nullopt;
        return it->second;
    }
    bool storeDefaults(const QString& pName, const print::DeviceSettings& pSettings) override
    {
        if (storeFails || !m_printers.count(pName))
            return false;
        stored.emplace_back(pName, pSettings);
        m_printers[pName].defaults = pSettings;
        return true;
    }

private:
    std::map<QString, print::PrinterDescription> m_printers;
    QStringList m_order;
};

// A printer like the tests' CUPS queue: A4 (code 9, the default), Letter (1) and A5 (11); upper (1, the default),
// lower (2) and manual (4) trays; 300 and 600 dpi (600 the default). Margins of a quarter inch.
inline print::PrinterDescription officePrinter(const QString& pName = QStringLiteral("Office"))
{
    print::PrinterDescription p;
    p.name = pName;
    p.portName = QStringLiteral("file:/dev/null");
    p.driverName = QStringLiteral("Test Printer");
    p.comment = QStringLiteral("second floor");
    p.dataFile = QStringLiteral("/etc/cups/ppd/") + pName + QStringLiteral(".ppd");
    p.driverVersion = 3;
    p.attributes = 0x40;
    p.paperNames = {QStringLiteral("A4"), QStringLiteral("Letter"), QStringLiteral("A5")};
    p.paperCodes = {9, 1, 11};
    p.paperSizes = {POINT{2100, 2970}, POINT{2159, 2794}, POINT{1480, 2100}};
    p.paperMargins = std::vector<print::Margins>(3, print::Margins{635, 635, 635, 635});
    p.binNames = {QStringLiteral("Upper Tray"), QStringLiteral("Lower Tray"), QStringLiteral("Manual Feed")};
    p.binCodes = {1, 2, 4};
    p.resolutions = {print::Resolution{300, 300}, print::Resolution{600, 600}};
    p.maxCopies = 99;
    print::DeviceSettings d;
    d.paper = 9;
    d.source = 1;
    d.resolution = {600, 600};
    p.defaults = d;
    return p;
}

} // namespace testenv
