#pragma once
// SoxExporter: the SOX order export. exportProjectToSOX writes the current host project as one order document in
// SOX, an XML order-exchange format whose element names are fixed by the format: a header, the head with the
// buyer address of the project's settings, the Organizer's shipping, invoice and assembly contacts, defaults
// (currency, VAT, sales person, dealer), the project's front and end texts, and one position per item of the
// current basket view with the prices of the host's calculation.
//
// The document goes through a QSaveFile: a file is replaced only by a complete document, so a host failure half
// way leaves the old file byte for byte and no temporary behind. Host failures and a file that cannot be written
// raise (com::EOleException, EBasketManagerError, EFCreateError); nothing here shows a message.
//
// Numbers are written as "%.2f" with "," whatever the process locale (the host's locale is not ours to set),
// dates as "dd.mm.yyyy".
//
// Used by the export data module. Depends on the framework (basket manager, document access, value wrappers,
// globals), the contact list, the XML content writer and the module message bus; no Qt Widgets. User-interface
// thread only.

#include <QDateTime>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QSaveFile;
class TBaseContactItem;
class TPluginBasketManager;
class TVANTBasketDOM;
class TXMLSAXContentWriter;
namespace WYICOM {
struct BasketItemData;
struct ProjectSettings2;
struct BasketViewItem;
} // namespace WYICOM

// What the document says about the project beyond the host's data. The contacts are not owned; null for a
// contact the Organizer does not have (or that holds no data).
struct TSOXProjectData {
    QDateTime OfferDate;
    QString ApplicationName;
    QString AppExecutable;
    QString AppMod;
    QString AppVer;
    const TBaseContactItem* ConsultantAddress = nullptr;
    const TBaseContactItem* DealerAddress = nullptr;
    const TBaseContactItem* ShippingAddress = nullptr;
    const TBaseContactItem* AssemblyAddress = nullptr;
    const TBaseContactItem* AccountAddress = nullptr; // filled, never written
    const TBaseContactItem* InvoiceAddress = nullptr;
};

// Writes the document of the host project that pBskMan is attached to (the host application the Organizer was
// given).
class TXQB2SOXExporter {
public:
    TXQB2SOXExporter(TPluginBasketManager& pBskMan, TVANTBasketDOM& pBKDOM, const TSOXProjectData& pProjectData);
    ~TXQB2SOXExporter();
    TXQB2SOXExporter(const TXQB2SOXExporter&) = delete;
    TXQB2SOXExporter& operator=(const TXQB2SOXExporter&) = delete;

    // True when the whole document was written and pFileName replaced by it. Raises on every failure; the file
    // then stays as it was.
    bool doExport(const QString& pFileName);

private:
    void writeDocument();
    void writeHeader();
    void writeHead();
    // (type, value) of the phone numbers and addresses: "tyAdrKOMs" with one "typeKOM" per value that is not empty,
    // nothing at all when every value is empty.
    using TCommunication = std::vector<std::pair<QString, QString>>;
    void writeCommunication(const TCommunication& pEntries);
    void writeBuyerAddress(WYICOM::ProjectSettings2& pSettings);
    void writeContactAddress(const QString& pKey, const TBaseContactItem* pContact);
    void writeTexts();
    void writePositions();
    void writePosition(WYICOM::BasketViewItem& pViewItem);
    void writeSimplePosition(const QString& pType, WYICOM::BasketViewItem& pViewItem, WYICOM::BasketItemData& pData);
    void writeArticlePosition(WYICOM::BasketViewItem& pViewItem, WYICOM::BasketItemData& pData);

    template <typename Content>
    void nested(const QString& pKey, Content&& pContent);
    void element(const QString& pKey, const QString& pValue);
    void text(const QString& pType, const QString& pValue);

    TPluginBasketManager& FBskMan;
    const TSOXProjectData& FProjectData;
    TVANTBasketDOM& FBKDOM;
    QString FCurrency;
    // The file before its writer: the writer writes into it.
    std::unique_ptr<QSaveFile> FFile;
    std::unique_ptr<TXMLSAXContentWriter> FXMLWriter;
};

class TSOXExporter {
public:
    static bool doExport(TPluginBasketManager& pBskMan, TVANTBasketDOM& pBKDOM, const TSOXProjectData& pProjectData,
                         const QString& pFileName);
};

// Asks the open editors to store their content (module message 500), gathers the project data and exports the
// current project to pFileName. Raises on failure (see above); True when the file was written.
bool exportProjectToSOX(const QString& pFileName);

// "%.2f" with "," as decimal separator, without thousands separator: 1234.5 gives "1234,50".
QString soxNumber(double pValue);
// A file that exists and may not be written: its owner may not write it, or this process may not. Such a file is
// never replaced by an export.
bool isReadOnlyFile(const QString& pFileName);
