#pragma once
// The print backend over CUPS (libcups2): the scheduler named by the CUPS client settings (CUPS_SERVER, client.conf)
// is asked afresh on each call, over one connection per call that gives up after a few seconds, so a scheduler
// that is down or hangs gives the empty answers rather than a wait. A destination's capabilities come from
// cupsCopyDestInfo and its media database, with names localised by CUPS; media and sources get Windows codes from
// MediaCodes. Stored defaults are the user's destination options (cupsSetDests2: ~/.cups/lpoptions, or the
// lpoptions of CUPS_SERVERROOT for root). Depends on libcups and QtCore.

#include "platform/print/PrintBackend.h"

namespace print {

class CupsBackend : public PrintBackend {
public:
    std::optional<QStringList> printers() override;
    QString defaultPrinter() override;
    std::optional<PrinterDescription> describe(const QString& pName) override;
    bool storeDefaults(const QString& pName, const DeviceSettings& pSettings) override;

    // A device address without user name and password (they must not reach reports).
    static QString withoutCredentials(const QString& pUri);
};

} // namespace print
