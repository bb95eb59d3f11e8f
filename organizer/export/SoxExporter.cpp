/*
 * Streams the open project as one XML document, drawing on the host's basket objects, the
 * document's texts and the Organizer's contacts. exportProjectToSOX collects dates, application
 * data and contacts into a TSOXProjectData; a TXQB2SOXExporter made for that one run then writes
 * the sections from top to bottom, so the order of the calls is the order of the elements. The
 * currency is read once at the start and shared by the head and the positions. Failures travel as
 * exceptions past the commit in doExport, which leaves an existing target file as it was.
 */
#include "organizer/export/SoxExporter.h"

#include "foundation/AppEvent.h"
#include "foundation/cSAXMLWriter.h"
#include "foundation/fFileUtils.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/contacts/cBskContactItem.h"
#include "organizer/control/frmDM.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "organizer/framework/global.h"
#include "organizer/framework/xqb_types.h"
#include "platform/com/OleException.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"
#include "platform/sys/filesave.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <tuple>

using com::BStr;
using com::ComPtr;
using com::OleCheck;
using com::toBStr;
using com::toQString;

namespace {

// Used for the offer date as well as the day of the export: 5 March 2024 becomes "05.03.2024".
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Item properties: the identity of simple positions (looked up with the flag True) and the item's short, long and
// variant texts (flag False for simple positions, True for articles).
const QString kPropManufacturer = QStringLiteral("69ec3fa0-795a-11d6-9c21-00e029099a4b");
const QString kPropSeries = QStringLiteral("6d302258-795a-11d6-9c21-00e029099a4b");
const QString kPropQuantity = QStringLiteral("76eda34c-795a-11d6-9c21-00e029099a4b");
const QString kPropArticleNumber = QStringLiteral("71803794-795a-11d6-9c21-00e029099a4b");
const QString kPropShortText = QStringLiteral("f1165299-4f51-4bc6-b706-3b0c6b5a4823");
const QString kPropLongText = QStringLiteral("0bc94efe-7e54-4fd7-9315-3a4ecc5972cd");
const QString kPropVariantText = QStringLiteral("c5d27619-0ba5-4fa0-a08c-b333c389fd75");

// Any and Text share writeSimplePosition and differ only in the type text written. Article leads
// to the position with prices, and None to no position at all.
enum class TPositionKind { Any, Text, Article, None };

// By the host's item type number.
TPositionKind positionKind(LONG pType)
{
    // A number not listed here, 9 for example, gives None: the item is left out without an error.
    // A further item type has to be entered here before it appears in the export.
    switch (pType) {
    case 0:
    case 2:
        return TPositionKind::Any;
    case 5:
    case 6:
    case 7:
    case 12:
        return TPositionKind::Text;
    case 1:
    case 3:
    case 4:
    case 8:
    case 10:
    case 11:
    case 13:
        return TPositionKind::Article;
    default:
        return TPositionKind::None;
    }
}

// The property's value as text; nothing when the item does not give it.
std::optional<QString> lookupProperty(WYICOM::BasketItemData& pData, const QString& pKey, bool pFlag)
{
    com::Variant value;
    // A failing call is an ordinary answer here and must not raise. The difference between
    // "nothing" and an empty text matters to writeArticlePosition, which falls back to the
    // article's text only for "nothing".
    if (FAILED(pData.GetProperty(toBStr(pKey).get(), pFlag ? VARIANT_TRUE : VARIANT_FALSE, value.put())))
        return std::nullopt;
    // A value that has no text form is treated like a missing property, so one odd property does
    // not stop the export.
    try {
        return com::textOfVariant(value);
    } catch (const com::EOleException&) {
        return std::nullopt;
    }
}

// Folds a missing property into an empty text, for the elements that are written either way and
// for the texts that are left out when empty.
QString property(WYICOM::BasketItemData& pData, const QString& pKey, bool pFlag)
{
    return lookupProperty(pData, pKey, pFlag).value_or(QString());
}

// A text of the host object: the getter's BSTR as a QString.
template <typename Intf, typename Getter>
QString hostText(Intf& pObject, Getter pGetter)
{
    // The BStr takes ownership of the string the getter allocates and frees it on return, also
    // when OleCheck raises. The getter is passed as a member pointer, so one helper serves all the
    // host interfaces used here.
    BStr value;
    OleCheck((pObject.*pGetter)(value.put()));
    return toQString(value);
}

// Null is accepted because documentContact reports a missing contact that way; the element is then
// written empty.
QString fullName(const TBaseContactItem* pContact)
{
    if (!pContact)
        return QString();
    return pContact->getData(ContactFieldKeys::firstname) + u' ' + pContact->getData(ContactFieldKeys::lastname);
}

// The stored project date "yyyy-mm-dd" (one or two digits for month and day, blanks around it); nothing when it
// reads as no date.
std::optional<QDate> storedDate(const QString& pText)
{
    // The pattern checks only the shape, and the calendar is left to QDate. " 2024-3-5 " gives 5
    // March 2024, while "2024-2-30" matches but is no valid date and gives nothing.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch match = form.match(pText);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The contact as the document gives it: a shipping, invoice or assembly contact that has no data of its own
// stands for the first contact of the list, as the Organizer shows it. A contact without any entry is missing.
const TBaseContactItem* documentContact(const TBasketRolvane& pContacts, const QString& pKey, bool pMayStandIn)
{
    const TBaseContactItem* contact = pContacts.getContact(pKey);
    if (contact && pMayStandIn && !contact->DeviantContact())
        contact = pContacts.getContact(0);
    if (!contact || contact->dataCount() == 0)
        return nullptr;
    return contact;
}

} // namespace

QString soxNumber(double pValue)
{
    // QString::number never looks at a locale: "." always, no grouping.
    QString text = QString::number(pValue, 'f', 2);
    text.replace(u'.', u',');
    return text.trimmed();
}

bool isReadOnlyFile(const QString& pFileName)
{
    const QFileInfo info(pFileName);
    // A file that does not exist yet is not read-only; otherwise a first export to a new name
    // would be refused.
    if (!info.exists())
        return false;
    // The first test asks whether the current user may write, the second looks at the owner's
    // permission on the file. Lacking either one counts as read-only.
    return !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner);
}

// ---- TXQB2SOXExporter ----

TXQB2SOXExporter::TXQB2SOXExporter(TPluginBasketManager& pBskMan, TVANTBasketDOM& pBKDOM,
                                   const TSOXProjectData& pProjectData)
    : FBskMan(pBskMan), FProjectData(pProjectData), FBKDOM(pBKDOM)
{
}

// Defaulted here, where QSaveFile and the XML writer are complete types, as deleting the owned
// objects requires.
TXQB2SOXExporter::~TXQB2SOXExporter() = default;

// The open project and the read-only state are checked before any file is opened. Every failure
// raises, so the only value returned is true; callers have to be ready for exceptions rather than
// for false.
bool TXQB2SOXExporter::doExport(const QString& pFileName)
{
    if (!FBskMan.currentProject())
        throw com::EOleException(E_POINTER, u"There is no open project to export.");
    if (isReadOnlyFile(pFileName))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". The file is read-only.").arg(pFileName));
    // QSaveFile writes to a temporary file and leaves the target alone until the commit, so the
    // document can be streamed while host calls may still fail halfway through.
    FFile = std::make_unique<QSaveFile>(pFileName);
    if (!FFile->open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(pFileName, FFile->errorString()));
    FXMLWriter = std::make_unique<TXMLSAXContentWriter>(FFile.get());
    FXMLWriter->setIndent(true);
    FXMLWriter->startDocument();
    writeDocument();
    FXMLWriter->endDocument();
    // The writer holds a plain pointer to FFile. It is released before the file is committed and
    // freed, so it never refers to a device that is gone.
    FXMLWriter.reset();
    // Only a complete document replaces the file; without commit the temporary goes with the QSaveFile.
    QString why;
    if (!platform::sys::commitSaveFile(*FFile, why))
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(pFileName, why));
    FFile.reset();
    return true;
}

// Writes the start tag, runs pContent for the children, then writes the end tag, so the nesting of
// the lambdas in the code is the nesting of the elements in the output. pContent runs before
// nested returns, which is why the callers can capture their locals by reference.
template <typename Content>
void TXQB2SOXExporter::nested(const QString& pKey, Content&& pContent)
{
    // No end tag on an error: the document is not complete and will not be committed.
    FXMLWriter->simpleStartElement(pKey);
    pContent();
    FXMLWriter->simpleEndElement(pKey);
}

// An empty value still produces the element. The writers rely on this for elements that have to be
// present without content; an optional element must be skipped by the caller.
void TXQB2SOXExporter::element(const QString& pKey, const QString& pValue)
{
    FXMLWriter->writeElementString(pKey, pValue);
}

// One typed text entry. The type names which text it is, such as "KOPF" or "RTEXT", so several
// entries can stand side by side in the same parent.
void TXQB2SOXExporter::text(const QString& pType, const QString& pValue)
{
    nested(QStringLiteral("typeText"), [&] {
        element(QStringLiteral("tyTxtTYP"), pType);
        element(QStringLiteral("tyTxtWERT"), pValue);
    });
}

void TXQB2SOXExporter::writeDocument()
{
    // Has to be read before the sections are written, since writeHead and each position put
    // FCurrency out. A failure here raises before the first element.
    FCurrency = hostText(*FBskMan.getBasketConfig(), &WYICOM::BasketConfig::get_Currency);
    nested(QStringLiteral("SOBxml"), [&] {
        // These attributes are fixed texts: neither the date nor the numbers follow the export day
        // or the version of the Organizer.
        TSAXAttributesImpl version;
        version.addCDATAAttribute(QStringLiteral("Datum"), QStringLiteral("05.04.2005"));
        version.addCDATAAttribute(QStringLiteral("Major"), QStringLiteral("1"));
        version.addCDATAAttribute(QStringLiteral("Minor"), QStringLiteral("0"));
        version.addCDATAAttribute(QStringLiteral("Revision"), QStringLiteral("0"));
        version.addCDATAAttribute(QStringLiteral("Build"), QStringLiteral("0"));
        FXMLWriter->writeElementString(QStringLiteral("VERSION"), QString(), &version);
        nested(QStringLiteral("SOBDoks"), [&] {
            // The count is constant because one export holds exactly one project, the DSDK element
            // below.
            element(QStringLiteral("SOBDoks_Count"), QStringLiteral("1"));
            nested(QStringLiteral("DSDK"), [&] {
                writeHeader();
                writeHead();
                writePositions();
                element(QStringLiteral("DF"), QString());
            });
        });
    });
}

void TXQB2SOXExporter::writeHeader()
{
    nested(QStringLiteral("DH"), [&] {
        // The offer date is the project's stored date where there is one, while tyAppDatum below
        // is the day of the export. The two usually differ when an older project is exported
        // again.
        element(QStringLiteral("DH_DATUM"), FProjectData.OfferDate.date().toString(kDateFormat));
        element(QStringLiteral("DH_DT"), QStringLiteral("BEST"));
        nested(QStringLiteral("DH_APP"), [&] {
            nested(QStringLiteral("typeAPP"), [&] {
                element(QStringLiteral("tyAppName"), FProjectData.ApplicationName);
                element(QStringLiteral("tyAppExe"), FProjectData.AppExecutable);
                element(QStringLiteral("tyAppMod"), FProjectData.AppMod);
                element(QStringLiteral("tyAppVer"), FProjectData.AppVer);
                element(QStringLiteral("tyAppDatum"), QDate::currentDate().toString(kDateFormat));
            });
        });
    });
}

void TXQB2SOXExporter::writeHead()
{
    // Fetched before the section is opened, because everything below reads from it; a project
    // without settings ends the export with a clear message.
    const ComPtr<WYICOM::ProjectSettings2> settings = FBskMan.getProjectSettings();
    if (!settings)
        throw com::EOleException(E_POINTER, u"The project has no settings.");
    nested(QStringLiteral("DK"), [&] {
        element(QStringLiteral("DK_VNrInt"), hostText(*settings, &WYICOM::ProjectSettings::get_ProjectNumber));
        element(QStringLiteral("DK_VNrExt"), hostText(*settings, &WYICOM::ProjectSettings::get_ExternalRefNumber));
        element(QStringLiteral("DK_Vdatum"), FProjectData.OfferDate.date().toString(kDateFormat));
        writeBuyerAddress(*settings);
        nested(QStringLiteral("DK_ADR_SU"), [&] {
            nested(QStringLiteral("typeADR"), [&] {
                // No project data feeds this address, so its elements are written empty to keep
                // the block in place.
                for (const char* key : {"tyAdrID", "tyAdrKDNR", "tyAdrN1", "tyAdrL", "tyAdrPLZ", "tyAdrORT", "tyAdrHSTK"})
                    element(QString::fromLatin1(key), QString());
            });
        });
        writeContactAddress(QStringLiteral("DK_ADR_DP"), FProjectData.ShippingAddress);
        writeContactAddress(QStringLiteral("DK_ADR_IV"), FProjectData.InvoiceAddress);
        writeContactAddress(QStringLiteral("DK_ADR_FW"), FProjectData.AssemblyAddress);
        nested(QStringLiteral("DK_Def"), [&] {
            // The host passes the rate as a variant, which TXQBCurreny unpacks before it is
            // formatted; a rate of 19 is written as "19,00".
            com::Variant vat;
            OleCheck(FBskMan.getBasketConfig()->get_VAT(vat.put()));
            element(QStringLiteral("DK_DefWrg"), FCurrency);
            element(QStringLiteral("DK_DefMWSt"), soxNumber(TXQBCurreny(*vat.get()).Value()));
            element(QStringLiteral("DK_DefSACHB"), fullName(FProjectData.ConsultantAddress));
            element(QStringLiteral("DK_DefFACHB"), fullName(FProjectData.DealerAddress));
        });
        writeTexts();
    });
}

void TXQB2SOXExporter::writeBuyerAddress(WYICOM::ProjectSettings2& pSettings)
{
    // Customer number and address are further interfaces of the same settings object, so all parts
    // of the buyer come from one source.
    const auto customer = com::query<WYICOM::ProjectSettingsCustomer>(&pSettings);
    const auto address = com::query<WYICOM::ProjectSettingsAddress>(&pSettings);
    using A = WYICOM::ProjectSettingsAddress;
    const QString salutation = hostText(*address, &A::get_Salutation);
    const QString organization = hostText(*address, &A::get_Organization);
    const QString street = hostText(*address, &A::get_Street);
    // The mobile number goes out as a second TEL entry here, whereas writeContactAddress uses the
    // type MOBIL. The repeated type does no harm, as the entries are walked in order and not
    // looked up by type.
    const TCommunication communication{{QStringLiteral("TEL"), hostText(*address, &A::get_Phone)},
                                       {QStringLiteral("TEL"), hostText(*address, &A::get_Mobile)},
                                       {QStringLiteral("FAX"), hostText(*address, &A::get_Fax)},
                                       {QStringLiteral("EMAIL"), hostText(*address, &A::get_EMail)}};
    nested(QStringLiteral("DK_ADR_BY"), [&] {
        nested(QStringLiteral("typeADR"), [&] {
            element(QStringLiteral("tyAdrKDNR"), hostText(*customer, &WYICOM::ProjectSettingsCustomer::get_CustomerNumber));
            // Salutation, organization and street are left out when empty. The other elements of
            // the address are written even without a value.
            if (!salutation.isEmpty())
                element(QStringLiteral("tyAdrANR"), salutation);
            // The first name line is the project's person in charge, taken from the settings
            // themselves and not from the address interface.
            element(QStringLiteral("tyAdrN1"), hostText(pSettings, &WYICOM::ProjectSettings::get_PersonInCharge));
            if (!organization.isEmpty())
                element(QStringLiteral("tyAdrN2"), organization);
            if (!street.isEmpty())
                element(QStringLiteral("tyAdrSTR"), street);
            element(QStringLiteral("tyAdrL"), hostText(*address, &A::get_Country));
            element(QStringLiteral("tyAdrPLZ"), hostText(*address, &A::get_PostCode));
            element(QStringLiteral("tyAdrORT"), hostText(*address, &A::get_City));
            element(QStringLiteral("tyAdrHSTK"), QString());
            writeCommunication(communication);
        });
    });
}

void TXQB2SOXExporter::writeCommunication(const TCommunication& pEntries)
{
    // The entries are looked through once before anything is written, because a start tag already
    // streamed cannot be taken back. With all values empty there is no tyAdrKOMs element at all.
    bool any = false;
    for (const auto& [type, value] : pEntries)
        any = any || !value.isEmpty();
    if (!any)
        return;
    nested(QStringLiteral("tyAdrKOMs"), [&] {
        for (const auto& entry : pEntries) {
            // Empty entries are skipped one by one: with only a phone number and an e-mail address
            // set, two typeKOM elements are written.
            if (entry.second.isEmpty())
                continue;
            nested(QStringLiteral("typeKOM"), [&] {
                element(QStringLiteral("tyKomTYP"), entry.first);
                element(QStringLiteral("tyKomVAL"), entry.second);
            });
        }
    });
}

void TXQB2SOXExporter::writeContactAddress(const QString& pKey, const TBaseContactItem* pContact)
{
    nested(pKey, [&] {
        // This return leaves only the lambda. nested still writes the end tag, so a missing
        // contact gives an empty element under pKey and the document stays well formed.
        if (!pContact)
            return;
        const auto data = [pContact](const QString& pField) { return pContact->getData(pField); };
        nested(QStringLiteral("typeADR"), [&] {
            element(QStringLiteral("tyAdrKDNR"), data(ContactFieldKeys::customerID));
            if (!data(ContactFieldKeys::title).isEmpty())
                element(QStringLiteral("tyAdrANR"), data(ContactFieldKeys::title));
            element(QStringLiteral("tyAdrN1"), fullName(pContact));
            if (!data(ContactFieldKeys::organization).isEmpty())
                element(QStringLiteral("tyAdrN2"), data(ContactFieldKeys::organization));
            if (!data(ContactFieldKeys::street).isEmpty())
                element(QStringLiteral("tyAdrSTR"), data(ContactFieldKeys::street));
            element(QStringLiteral("tyAdrL"), data(ContactFieldKeys::country));
            element(QStringLiteral("tyAdrPLZ"), data(ContactFieldKeys::postcode));
            element(QStringLiteral("tyAdrORT"), data(ContactFieldKeys::city));
            element(QStringLiteral("tyAdrHSTK"), QString());
            writeCommunication({{QStringLiteral("TEL"), data(ContactFieldKeys::phone)},
                                {QStringLiteral("MOBIL"), data(ContactFieldKeys::mobile)},
                                {QStringLiteral("FAX"), data(ContactFieldKeys::fax)},
                                {QStringLiteral("EMAIL"), data(ContactFieldKeys::email)}});
        });
    });
}

void TXQB2SOXExporter::writeTexts()
{
    // The result of the query is not checked, as a project without a front or end text is normal;
    // the text entry is written in either case.
    const auto documentText = [this](const QString& pPath) {
        QString value;
        FBKDOM.query(pPath, nullptr, value);
        return value;
    };
    nested(QStringLiteral("DK_TXTs"), [&] {
        text(QStringLiteral("KOPF"), documentText(OrgPaths::FrontText));
        text(QStringLiteral("ENDE"), documentText(OrgPaths::EndText));
    });
}

void TXQB2SOXExporter::writePositions()
{
    // Totals and item list are fetched before the section is opened, because the totals and the
    // count stand ahead of the positions in the output.
    const ComPtr<WYICOM::BasketCalculation> calc = FBskMan.getBasketCalc(false);
    com::Variant net;
    com::Variant gross;
    OleCheck(calc->get_NetTotal(net.put()));
    OleCheck(calc->get_GrossTotal(gross.put()));
    const ComPtr<WYICOM::BasketView2> view = FBskMan.getBasketView();
    com::Variant ids;
    OleCheck(view->get_ItemIds(ids.put()));
    // The bounds of the array are inclusive: 0 to 4 gives a count of 5. An empty array with the
    // bounds 0 and -1 gives 0, and std::max keeps any lower result from turning negative.
    const TXQBOleVarWrapper idList(*ids.get());
    // Every item of the view counts, also those that get no position.
    const QString count = QString::number(std::max(0, idList.HighBound() - idList.LowBound() + 1));

    nested(QStringLiteral("DP_POSs"), [&] {
        element(QStringLiteral("DP_PosGPVKN"), QString());
        element(QStringLiteral("DP_PosGPVKB"), QString());
        // Net and gross total come from the basket's calculation as a whole and are not summed up
        // from the positions written below.
        element(QStringLiteral("DP_PosGPEKN"), soxNumber(TXQBCalcEntry(*net.get()).Currency().Value()));
        element(QStringLiteral("DP_PosGPEKB"), soxNumber(TXQBCalcEntry(*gross.get()).Currency().Value()));
        // All positions are put into a single level, which is why the same count appears for the
        // section and again inside typeEbene.
        element(QStringLiteral("DP_LevCou"), QStringLiteral("1"));
        nested(QStringLiteral("DP_LEVs"), [&] {
            element(QStringLiteral("DP_LEVPosCou"), count);
            nested(QStringLiteral("typeEbene"), [&] {
                element(QStringLiteral("tyEbnID"), QStringLiteral("0"));
                element(QStringLiteral("tyEbnPosCou"), count);
                nested(QStringLiteral("tyEbnPOSs"), [&] {
                    // Runs from the array's own lower bound, which need not be 0, and keeps the
                    // order of the view for the positions.
                    for (LONG i = idList.LowBound(); i <= idList.HighBound(); ++i) {
                        const QString id = com::textOfVariant(idList.getVarElem(i));
                        ComPtr<WYICOM::BasketViewItem> item;
                        OleCheck(view->Item(toBStr(id).get(), item.put()));
                        // The call can succeed and still deliver no object, which OleCheck does
                        // not notice. The test prevents a null dereference and names the item
                        // concerned.
                        if (!item)
                            throw com::EOleException(E_POINTER, u"The basket view has no item " + id.toStdU16String());
                        writePosition(*item);
                    }
                });
            });
        });
    });
}

void TXQB2SOXExporter::writePosition(WYICOM::BasketViewItem& pViewItem)
{
    // The position is put together from two objects: the view item knows type, position number and
    // displayed text, while the data object fetched below holds the id and the properties.
    const auto shown = com::query<WYICOM::BasketItem>(&pViewItem);
    LONG type = 0;
    OleCheck(shown->get_ItemType(&type));
    const TPositionKind kind = positionKind(type);
    // Decided before the data object is requested, so a skipped item that has none does not stop
    // the export.
    if (kind == TPositionKind::None)
        return;
    ComPtr<IDispatch> dataObject;
    OleCheck(pViewItem.get_ItemData(dataObject.put()));
    if (!dataObject)
        throw com::EOleException(E_POINTER, u"A basket item has no data object.");
    const auto data = dataObject.query<WYICOM::BasketItemData>();
    switch (kind) {
    case TPositionKind::Any:
        writeSimplePosition(QStringLiteral("ANY"), pViewItem, *data);
        break;
    case TPositionKind::Text:
        writeSimplePosition(QStringLiteral("TEXT"), pViewItem, *data);
        break;
    // Only Article can arrive here, since None has already returned above.
    default:
        writeArticlePosition(pViewItem, *data);
        break;
    }
}

void TXQB2SOXExporter::writeSimplePosition(const QString& pType, WYICOM::BasketViewItem& pViewItem,
                                           WYICOM::BasketItemData& pData)
{
    // The text goes straight into the document as the position's type, so a caller passing
    // anything else is stopped before an element is written.
    if (pType != QLatin1String("TEXT") && pType != QLatin1String("ANY"))
        throw std::invalid_argument("Parameter as to have value 'TEXT' or 'ANY'");
    const auto shown = com::query<WYICOM::BasketItem>(&pViewItem);
    nested(QStringLiteral("typePosition"), [&] {
        element(QStringLiteral("tyPosType"), pType);
        element(QStringLiteral("tyPosID"), hostText(pData, &WYICOM::BasketItemData::get_Id));
        element(QStringLiteral("tyPosNR"), hostText(*shown, &WYICOM::BasketItem::get_PositionNumber));
        element(QStringLiteral("tyPosHSTK"), property(pData, kPropManufacturer, true));
        element(QStringLiteral("tyPosSE"), property(pData, kPropSeries, true));
        element(QStringLiteral("tyPosBESTNR"), QString());
        element(QStringLiteral("tyPosAnzahl"), property(pData, kPropQuantity, true));
        element(QStringLiteral("tyPosGART"), QString());
        element(QStringLiteral("tyPosEART"), property(pData, kPropArticleNumber, true));
        element(QStringLiteral("tyPosVAR"), QString());
        element(QStringLiteral("tyPosWrg"), FCurrency);
        // A simple position carries no prices or conditions; the elements are present but empty.
        for (const char* key : {"tyPosELP", "tyPosEVKN", "tyPosEVKB", "tyPosEKN", "tyPosEKB", "tyPosVKKOND"})
            element(QString::fromLatin1(key), QString());
        nested(QStringLiteral("tyPosTexte"), [&] {
            text(QStringLiteral("RTEXT"), hostText(*shown, &WYICOM::BasketItem::get_Text));
            const std::pair<const char*, const QString*> optional[] = {
                {"KTEXT", &kPropShortText}, {"LTEXT", &kPropLongText}, {"VARTEXT", &kPropVariantText}};
            // A text is written only when it has content, so a simple position may have RTEXT
            // alone. Article positions handle this differently and always write all of the texts.
            for (const auto& [type, key] : optional) {
                const QString value = property(pData, *key, false);
                if (!value.isEmpty())
                    text(QString::fromLatin1(type), value);
            }
        });
    });
}

namespace {

// The relative values of the calculation lines, as numbers joined with "&".
QString conditions(const com::Variant& pLines)
{
    // Lines of 5 and 2.5 give "5,00&2,50". No lines give an empty text, which writeArticlePosition
    // uses to leave out the purchase conditions.
    const TXQBOleVarWrapper lines(*pLines.get());
    QStringList values;
    for (LONG i = lines.LowBound(); i <= lines.HighBound(); ++i)
        values << soxNumber(TXQBCalcItem(*lines.getVarElem(i).get()).RelDisTax().Currency().Value());
    return values.join(u'&');
}

// The host returns a whole calculation line; only its single price is used, not an amount
// multiplied by the quantity.
QString purchasePrice(WYICOM::ItemCalculation& pCalc, bool pGross)
{
    com::Variant line;
    OleCheck(pCalc.PurchasePrice(pGross ? VARIANT_TRUE : VARIANT_FALSE, line.put()));
    return soxNumber(TXQBCalcItem(*line.get()).Single().Currency().Value());
}

} // namespace

void TXQB2SOXExporter::writeArticlePosition(WYICOM::BasketViewItem& pViewItem, WYICOM::BasketItemData& pData)
{
    const auto shown = com::query<WYICOM::BasketItem>(&pViewItem);
    const QString itemId = hostText(pData, &WYICOM::BasketItemData::get_Id);
    // Tried and tested by hand so that the error can name the item. The id is read beforehand for
    // the same reason.
    const auto article = com::try_query<WYICOM::BasketArticle>(&pData);
    if (!article)
        throw com::EOleException(E_NOINTERFACE,
                                 u"The basket item \"" + itemId.toStdU16String() + u"\" offers no article.");
    ComPtr<WYICOM::ItemCalculation> calc;
    OleCheck(article->ItemCalculation(0, calc.put()));
    if (!calc)
        throw com::EOleException(E_POINTER, u"The basket item \"" + itemId.toStdU16String() +
                                                u"\" has no item calculation.");
    // The same getter delivers several forms of the article number, selected by pKind. Form 3 is
    // written twice below, once as tyPosVAR and once as tyPosVAROFML.
    const auto number = [&article](LONG pKind) {
        BStr value;
        OleCheck(article->get_ArticleNumber(pKind, value.put()));
        return toQString(value);
    };
    using Art = WYICOM::BasketArticle;

    nested(QStringLiteral("typePosition"), [&] {
        element(QStringLiteral("tyPosType"), QStringLiteral("OFML"));
        element(QStringLiteral("tyPosID"), itemId);
        element(QStringLiteral("tyPosNR"), hostText(*shown, &WYICOM::BasketItem::get_PositionNumber));
        element(QStringLiteral("tyPosHSTK"), hostText(*article, &Art::get_ManufacturerId));
        element(QStringLiteral("tyPosSE"), hostText(*article, &Art::get_SeriesId));
        element(QStringLiteral("tyPosBESTNR"), QString());
        // The article gives its quantity as a number, so 3 is written as "3,00". A simple position
        // passes on the text of its quantity property unchanged.
        double quantity = 0;
        OleCheck(article->get_Quantity(&quantity));
        element(QStringLiteral("tyPosAnzahl"), soxNumber(quantity));
        element(QStringLiteral("tyPosGART"), number(1));
        element(QStringLiteral("tyPosEART"), number(2));
        element(QStringLiteral("tyPosVAR"), number(3));
        element(QStringLiteral("tyPosVAROFML"), number(3));
        // This interface is optional: an article without it gets no tyPosVARAll element, while one
        // with an empty feature list gets an empty element.
        if (const auto features = article.try_query<WYICOM::BasketArticleFeatures>()) {
            com::Variant list;
            OleCheck(features->get_Features(list.put()));
            const TXQBOleVarWrapper all(*list.get());
            QStringList pairs;
            // Each feature becomes key=value and the pairs are joined with semicolons: the keys
            // COLOR and SIZE with the values RED and L give "COLOR=RED;SIZE=L".
            for (LONG i = all.LowBound(); i <= all.HighBound(); ++i) {
                const TXQBArticleFeature2 feature(*all.getVarElem(i).get());
                pairs << feature.NameKey() + u'=' + feature.ValueKey();
            }
            element(QStringLiteral("tyPosVARAll"), pairs.join(u';'));
        }
        element(QStringLiteral("tyPosWrg"), FCurrency);
        com::Variant listPrice;
        OleCheck(calc->get_ListPrice(listPrice.put()));
        element(QStringLiteral("tyPosELP"), soxNumber(TXQBCurreny(*listPrice.get()).Value()));
        // The flag selects the variant of the price: false fills tyPosEKN, true fills tyPosEKB.
        element(QStringLiteral("tyPosEKN"), purchasePrice(*calc, false));
        element(QStringLiteral("tyPosEKB"), purchasePrice(*calc, true));
        com::Variant purchase;
        OleCheck(calc->get_PurchaseConditions(purchase.put()));
        const QString purchaseConditions = conditions(purchase);
        // Purchase conditions are left out when there are none, while the sales conditions further
        // down are written even if empty.
        if (!purchaseConditions.isEmpty())
            element(QStringLiteral("tyPosEKKOND"), purchaseConditions);
        com::Variant sales;
        OleCheck(calc->get_SalesConditions(sales.put()));
        element(QStringLiteral("tyPosVKKOND"), conditions(sales));
        nested(QStringLiteral("tyPosTexte"), [&] {
            text(QStringLiteral("RTEXT"), hostText(*shown, &WYICOM::BasketItem::get_Text));
            // The item's own text, else the article's.
            const std::tuple<const char*, const QString*, HRESULT (Art::*)(BSTR*)> texts[] = {
                {"KTEXT", &kPropShortText, &Art::get_ShortText},
                {"LTEXT", &kPropLongText, &Art::get_LongText},
                {"VARTEXT", &kPropVariantText, &Art::get_VariantText}};
            for (const auto& [type, key, getter] : texts) {
                // Only a missing property leads to the article's text. An item text that exists
                // but is empty wins, so a text cleared on the item stays empty in the export.
                const std::optional<QString> own = lookupProperty(pData, *key, true);
                text(QString::fromLatin1(type), own ? *own : hostText(*article, getter));
            }
        });
    });
}

// ---- TSOXExporter ----

bool TSOXExporter::doExport(TPluginBasketManager& pBskMan, TVANTBasketDOM& pBKDOM, const TSOXProjectData& pProjectData,
                            const QString& pFileName)
{
    // A new exporter for each run, since its file, writer and currency belong to a single
    // document. Leaving the function frees an uncommitted file too, also after an exception.
    TXQB2SOXExporter exporter(pBskMan, pBKDOM, pProjectData);
    return exporter.doExport(pFileName);
}

// Storing the open editors has to come before anything is read, because both the stored date and
// the contacts could otherwise lack the latest input. The rest only collects values, and the
// writing starts with the last statement.
bool exportProjectToSOX(const QString& pFileName)
{
    TORGGlobal& global = requireORGGlobal();
    // Open editors store their content into the contacts first; it makes no difference whether anyone answers.
    getAppEventMng()->sendAppMessage(APPMSG_STORE_PROJECT_SETTINGS);

    TSOXProjectData data;
    // The current time is the fallback. It stays when the document has no project date or when
    // storedDate cannot read the one it finds.
    data.OfferDate = QDateTime::currentDateTime();
    QString stored;
    if (global.BskDOM()->query(OrgPaths::ProjectDateValue, nullptr, stored)) {
        if (const std::optional<QDate> date = storedDate(stored))
            data.OfferDate = QDateTime(*date, QTime(0, 0));
    }
    data.ApplicationName = global.AppName();
    // Names the executable of the running process, which for a plug-in is the host and not this
    // module.
    data.AppExecutable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    data.AppMod = QStringLiteral("SOX-Export");
    data.AppVer = global.AppVersion.getShortVersion();

    const TBasketRolvane& contacts = *global.Rolvane();
    // These are borrowed pointers into the contact list, used only until the export below returns.
    // The flag allows the first contact to step in for shipping, assembly and invoice; a
    // consultant, dealer or account contact without data is simply missing.
    data.ConsultantAddress = documentContact(contacts, ContactKeys::consultant, false);
    data.DealerAddress = documentContact(contacts, ContactKeys::dealer, false);
    data.ShippingAddress = documentContact(contacts, ContactKeys::shipping, true);
    data.AssemblyAddress = documentContact(contacts, ContactKeys::assembly, true);
    data.AccountAddress = documentContact(contacts, ContactKeys::account, false);
    data.InvoiceAddress = documentContact(contacts, ContactKeys::invoice, true);

    return TSOXExporter::doExport(*global.BskMan(), *global.BskDOM(), data, pFileName);
}
