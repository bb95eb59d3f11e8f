#pragma once
// The contact manager's type library "Rolvane": its LIBID, the coclass, the three interfaces with their vtable
// slots and DISPIDs, and the AddressType enumeration. The contact manager implements these interfaces and the
// Organizer plug-in calls them through the vtable, so the declaration order below is the binary contract: never
// reorder, insert or remove a method. Depends only on the COM declarations of the platform.

#include "platform/com/guid.h"
#include "platform/com/oleauto.h"
#include "platform/com/unknwn.h"

#include <cstdint>

namespace Rolvane {

// Library: version 1.1, locale 1033, help string "QZV Rolvane".
inline constexpr GUID LIBID_Rolvane = com::guidLiteral("{500A0F79-1B4E-4F81-8D7B-BD488B34D5BE}");
inline constexpr WORD kLibMajorVersion = 1;
inline constexpr WORD kLibMinorVersion = 1;
inline constexpr LCID kLibLocale = 1033;
inline constexpr const char16_t* kLibName = u"Rolvane";
inline constexpr const char16_t* kLibHelpString = u"QZV Rolvane";

inline constexpr IID IID_IRolvane = com::guidLiteral("{28F45084-1E5C-412D-AFA3-41AB019EC491}");
inline constexpr CLSID CLSID_Rolvane = com::guidLiteral("{09AA607D-0C10-451D-9445-1657D99C6CB7}");
inline constexpr IID IID_IDiscount = com::guidLiteral("{6F75FEDC-7587-4E2E-BD29-E7C0A977F698}");
inline constexpr GUID GUID_AddressType = com::guidLiteral("{2067E5B2-705E-41FC-917D-758A819F6641}");
inline constexpr IID IID_ITextManager = com::guidLiteral("{D2182ED3-D4C0-4472-A1A5-E763573268B5}");

inline constexpr const char16_t* kRolvaneProgID = u"Rolvane.Rolvane";
inline constexpr const char16_t* kRolvaneClassDoc = u"Rolvane CoClass";
inline constexpr const char16_t* kIRolvaneDoc = u"Interface for Rolvane COM Object";
inline constexpr const char16_t* kIDiscountDoc = u"Discount Information";
inline constexpr const char16_t* kAddressTypeDoc = u"Type of address (main, delivery, etc.)";
inline constexpr const char16_t* kITextManagerDoc = u"Dispatch interface for TextManager Object";

// Which address of the picked contact a typed read returns; 4 bytes, values fixed by the library.
enum AddressType : std::int32_t {
    atNone = 0,         // the address and person picked in the search
    atDelivery = 1,     // address-type bit 2 (Shipping)
    atConfirmation = 2, // bit 4
    atAdvisory = 3,     // bit 8
    atAssembly = 4,     // bit 16
    atOffer = 5,        // bit 1
    atInvoice = 6,      // bit 32
};
static_assert(sizeof(AddressType) == 4);

// One discount line: caption, value in percent, visibility. Derived from IUnknown (flagged dual, bound through the
// vtable). DISPIDs: Caption 204, Value 205, Visible 206.
struct IDiscount : IUnknown {
    virtual HRESULT get_Caption(BSTR* Value) = 0;         // slot 3
    virtual HRESULT put_Caption(BSTR Value) = 0;          // slot 4
    virtual HRESULT get_Value(double* Value) = 0;         // slot 5
    virtual HRESULT put_Value(double Value) = 0;          // slot 6
    virtual HRESULT get_Visible(VARIANT_BOOL* Value) = 0; // slot 7
    virtual HRESULT put_Visible(VARIANT_BOOL Value) = 0;  // slot 8

protected:
    ~IDiscount() = default;
};
COM_INTERFACE(IDiscount, IUnknown, "{6F75FEDC-7587-4E2E-BD29-E7C0A977F698}");

inline constexpr DISPID DISPID_IDiscount_Caption = 204;
inline constexpr DISPID DISPID_IDiscount_Value = 205;
inline constexpr DISPID DISPID_IDiscount_Visible = 206;

// Text blocks of the contact database by key and language. Derived from IUnknown (flagged dual).
struct ITextManager : IUnknown {
    // TextKeyArray: zero-based VARIANT array of the keys (VT_BSTR elements).
    virtual HRESULT getTextKeys(BSTR pLang, VARIANT* Result) = 0;          // slot 3, DISPID 201
    virtual HRESULT getTextBlock(BSTR pKey, BSTR pLang, BSTR* Result) = 0; // slot 4, DISPID 202

protected:
    ~ITextManager() = default;
};
COM_INTERFACE(ITextManager, IUnknown, "{D2182ED3-D4C0-4472-A1A5-E763573268B5}");

inline constexpr DISPID DISPID_ITextManager_getTextKeys = 201;
inline constexpr DISPID DISPID_ITextManager_getTextBlock = 202;

// The contact manager (dual interface, version 1.1). Slots 0-2 IUnknown, 3-6 IDispatch. The two window methods
// return a plain 32-bit integer, not an HRESULT; every other method returns an HRESULT and its result through the
// last parameter.
struct IRolvane : IDispatch {
    virtual std::int32_t showManagerGUI(VARIANT_BOOL pStandAlone) = 0; // slot 7, DISPID 101
    // Always 0; pResult tells whether a contact was picked.
    virtual std::int32_t showSearchGUI(std::uint32_t pParentWindow, BSTR* pContactUID,
                                       VARIANT_BOOL* pResult) = 0; // slot 8, DISPID 103
    // DiscountArray: zero-based VARIANT array of VT_UNKNOWN IDiscount references, bounds 0..-1 when empty.
    virtual HRESULT readDiscounts(BSTR pContactUID, BSTR pArticleManufacturerID, BSTR pArticleSeriesID,
                                  BSTR pBaseArticleNumber, BSTR pArticleVariantCode,
                                  VARIANT* pDiscount) = 0; // slot 9, DISPID 105
    virtual HRESULT readVendorDiscounts(BSTR pArticleManufacturerID, BSTR pArticleSeriesID,
                                        BSTR pBaseArticleNumber, BSTR pArticleVariantCode,
                                        VARIANT* pDiscount) = 0;            // slot 10, DISPID 106
    virtual HRESULT selectActiveDB(BSTR pDBName) = 0;                       // slot 11, DISPID 201
    virtual HRESULT getActiveDB(BSTR* Result) = 0;                          // slot 12, DISPID 202
    virtual HRESULT getTextManager(ITextManager** Result) = 0;              // slot 13, DISPID 203
    virtual HRESULT setGUILanguage(BSTR pLang) = 0;                         // slot 14, DISPID 204
    // ContactDataArray: BSTR array [1..n] x [1..2] of (key, value); pData untouched when Result is false.
    virtual HRESULT readContactData(VARIANT* pData, VARIANT_BOOL* Result) = 0; // slot 15, DISPID 206
    virtual HRESULT readTypedContactData(AddressType pType, VARIANT* pData,
                                         VARIANT_BOOL* Result) = 0; // slot 16, DISPID 205

protected:
    ~IRolvane() = default;
};
COM_INTERFACE(IRolvane, IDispatch, "{28F45084-1E5C-412D-AFA3-41AB019EC491}");

// The DISPIDs of slots 15 and 16 run opposite to the slots.
inline constexpr DISPID DISPID_IRolvane_showManagerGUI = 101;
inline constexpr DISPID DISPID_IRolvane_showSearchGUI = 103;
inline constexpr DISPID DISPID_IRolvane_readDiscounts = 105;
inline constexpr DISPID DISPID_IRolvane_readVendorDiscounts = 106;
inline constexpr DISPID DISPID_IRolvane_selectActiveDB = 201;
inline constexpr DISPID DISPID_IRolvane_getActiveDB = 202;
inline constexpr DISPID DISPID_IRolvane_getTextManager = 203;
inline constexpr DISPID DISPID_IRolvane_setGUILanguage = 204;
inline constexpr DISPID DISPID_IRolvane_readContactData = 206;
inline constexpr DISPID DISPID_IRolvane_readTypedContactData = 205;

} // namespace Rolvane
