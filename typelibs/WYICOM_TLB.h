#pragma once
// The host library's type library "WYICOM": project manager and its events, projects and their settings, the
// basket, its configuration and currencies, basket views and their events, view items, item data, articles,
// item and basket calculations, the header calculation, the locale, and the document nodes of the plug-in data.
// The stand-in host implements these interfaces; the Organizer plug-in calls them through the vtable. Every
// interface is dual (derived from IDispatch, slots 0-2 IUnknown, 3-6 IDispatch, so the first own member is slot 7);
// the slot numbers in the comments are the binary contract: never reorder, insert or remove a member. Members the
// host declares but this system never calls are reserved entries (TLB_RESERVED) so that the others keep their
// slots. Depends only on the COM declarations of the platform.
//
// Value arrays (VARIANT holding a zero-based SAFEARRAY of VARIANT):
// - currency: [0] amount (double), [1] currency symbol or unit (text);
// - calculation entry: [0] state (0 empty, 1 read-only, 2 read-write, 3 edited), [1] a currency array;
// - calculation line: [0] line type, [1] shown (bool), [2] relative discount or tax (calculation entry),
//   [3] single value (calculation entry), [4] sum (calculation entry);
// - article feature: [0] name key, [1] name, [2] value key, [3] value text, [4] flags (int).

#include "platform/com/guid.h"
#include "platform/com/oleauto.h"
#include "platform/com/unknwn.h"
#include "typelibs/TlbReserved.h"

namespace WYICOM {

// Library: version 1.0, locale 0.
inline constexpr GUID LIBID_WYICOM = com::guidLiteral("{FAAD7D6C-0889-4447-9BFA-A10461613C77}");
inline constexpr WORD kLibMajorVersion = 1;
inline constexpr WORD kLibMinorVersion = 0;
inline constexpr const char16_t* kLibName = u"WYICOM";
inline constexpr const char16_t* kLibHelpString = u"WYICOM host application interfaces";

inline constexpr CLSID CLSID_ProjectManager = com::guidLiteral("{B1001B56-DF25-410E-BAC3-F88552641A4B}");

// Node types of DomNode::get_nodeType (W3C values).
inline constexpr LONG NODE_ELEMENT = 1;
inline constexpr LONG NODE_ATTRIBUTE = 2;
inline constexpr LONG NODE_TEXT = 3;
inline constexpr LONG NODE_DOCUMENT = 9;

// Header calculation groups and the line kind the plug-in writes.
inline constexpr LONG HEADER_GROUP_DISCOUNTS = 6;
inline constexpr LONG HEADER_GROUP_SURCHARGES = 7;

struct DomNode;
struct DomNodeList;
struct DomNamedNodeMap;
struct DomCharacterData;
struct DomAttr;
struct DomElement;
struct DomDocument;
struct Project;
struct _Basket;
struct _BasketView;
struct BasketViewItem;
struct ItemCalculation;
struct BasketCalculation;
struct CurrencyList;

// ---- document nodes (names after the W3C DOM) ----------------------------------------------------------------

struct DomNode : IDispatch {
    virtual HRESULT get_nodeName(BSTR* name) = 0;                                          // 7
    virtual HRESULT get_nodeValue(BSTR* value) = 0;                                        // 8
    virtual HRESULT put_nodeValue(BSTR value) = 0;                                         // 9
    virtual HRESULT get_nodeType(LONG* type) = 0;                                          // 10
    virtual HRESULT get_parentNode(DomNode** parent) = 0;                                  // 11
    virtual HRESULT get_childNodes(DomNodeList** children) = 0;                            // 12
    virtual HRESULT get_firstChild(DomNode** child) = 0;                                   // 13
    virtual HRESULT get_lastChild(DomNode** child) = 0;                                    // 14
    virtual HRESULT get_previousSibling(DomNode** sibling) = 0;                            // 15
    virtual HRESULT get_nextSibling(DomNode** sibling) = 0;                                // 16
    virtual HRESULT get_attributes(DomNamedNodeMap** attributes) = 0;                      // 17, null when none
    virtual HRESULT get_ownerDocument(DomDocument** document) = 0;                         // 18
    virtual HRESULT insertBefore(DomNode* newChild, DomNode* refChild, DomNode** result) = 0; // 19
    virtual HRESULT removeChild(DomNode* oldChild, DomNode** result) = 0;                  // 20
    virtual HRESULT appendChild(DomNode* newChild, DomNode** result) = 0;                  // 21
    virtual HRESULT hasChildNodes(VARIANT_BOOL* result) = 0;                               // 22

protected:
    ~DomNode() = default;
};
COM_INTERFACE(DomNode, IDispatch, "{7C8D3F8B-5A82-97CD-A4D5-9507D87A2618}");

struct DomNodeList : IDispatch {
    virtual HRESULT get_length(LONG* length) = 0;              // 7
    virtual HRESULT item(LONG index, DomNode** node) = 0;      // 8, null outside 0..length-1

protected:
    ~DomNodeList() = default;
};
COM_INTERFACE(DomNodeList, IDispatch, "{29613E11-8A36-4BC6-9AC7-55E39BD9EC49}");

struct DomNamedNodeMap : IDispatch {
    virtual HRESULT get_length(LONG* length) = 0;                   // 7
    virtual HRESULT getNamedItem(BSTR name, DomNode** node) = 0;    // 8, null when absent
    virtual HRESULT item(LONG index, DomNode** node) = 0;           // 9

protected:
    ~DomNamedNodeMap() = default;
};
COM_INTERFACE(DomNamedNodeMap, IDispatch, "{E204694C-E41B-4DBF-BD9C-0F91B1485C0D}");

struct DomCharacterData : DomNode {
    virtual HRESULT get_data(BSTR* data) = 0;   // 23
    virtual HRESULT put_data(BSTR data) = 0;    // 24
    virtual HRESULT get_length(LONG* length) = 0; // 25

protected:
    ~DomCharacterData() = default;
};
COM_INTERFACE(DomCharacterData, DomNode, "{3288F2E7-ED10-226B-9A86-F545417294DA}");

struct DomAttr : DomNode {
    virtual HRESULT get_name(BSTR* name) = 0;   // 23
    virtual HRESULT get_value(BSTR* value) = 0; // 24
    virtual HRESULT put_value(BSTR value) = 0;  // 25

protected:
    ~DomAttr() = default;
};
COM_INTERFACE(DomAttr, DomNode, "{6D8C8EA0-6428-4F5A-A3AF-A90624041D60}");

struct DomElement : DomNode {
    virtual HRESULT get_tagName(BSTR* name) = 0;                    // 23
    virtual HRESULT getAttribute(BSTR name, BSTR* value) = 0;       // 24, empty when absent
    virtual HRESULT setAttribute(BSTR name, BSTR value) = 0;        // 25
    virtual HRESULT removeAttribute(BSTR name) = 0;                 // 26

protected:
    ~DomElement() = default;
};
COM_INTERFACE(DomElement, DomNode, "{B6B3933A-AD55-4635-83C2-213DB66D33B1}");

struct DomDocument : DomNode {
    virtual HRESULT get_documentElement(DomElement** element) = 0;            // 23
    // Names must be XML names (the tree is saved with the project): E_INVALIDARG otherwise.
    virtual HRESULT createElement(BSTR tagName, DomElement** element) = 0;    // 24
    virtual HRESULT createTextNode(BSTR data, DomCharacterData** text) = 0;   // 25

protected:
    ~DomDocument() = default;
};
COM_INTERFACE(DomDocument, DomNode, "{E3AC9367-1EDB-462D-950E-06D62981D0DF}");

// ---- projects ----------------------------------------------------------------------------------------------

struct ProjectSettings : IDispatch {
    virtual HRESULT get_ProjectName(BSTR* value) = 0;       // 7
    virtual HRESULT put_ProjectName(BSTR value) = 0;        // 8
    virtual HRESULT get_ProjectNumber(BSTR* value) = 0;     // 9
    virtual HRESULT put_ProjectNumber(BSTR value) = 0;      // 10
    virtual HRESULT get_PersonInCharge(BSTR* value) = 0;    // 11
    virtual HRESULT put_PersonInCharge(BSTR value) = 0;     // 12
    virtual HRESULT get_ExternalRefNumber(BSTR* value) = 0; // 13
    virtual HRESULT put_ExternalRefNumber(BSTR value) = 0;  // 14
    virtual HRESULT get_ExternalRefText(BSTR* value) = 0;   // 15
    virtual HRESULT put_ExternalRefText(BSTR value) = 0;    // 16
    virtual HRESULT get_Description(BSTR* value) = 0;       // 17
    virtual HRESULT put_Description(BSTR value) = 0;        // 18

protected:
    ~ProjectSettings() = default;
};
COM_INTERFACE(ProjectSettings, IDispatch, "{FB0A402B-81AD-407D-92DD-69670E730762}");

struct ProjectSettings2 : ProjectSettings {
    // The root of the project's document tree for the application key, created empty on first request. The
    // result offers DomNode and DomElement; its owner document creates the nodes of that tree.
    virtual HRESULT GetPluginData(BSTR appKey, IDispatch** root) = 0; // 19

protected:
    ~ProjectSettings2() = default;
};
COM_INTERFACE(ProjectSettings2, ProjectSettings, "{F3E3576C-3FEF-4F26-9003-08960D16393F}");

struct ProjectSettingsCustomer : IDispatch {
    virtual HRESULT get_CustomerNumber(BSTR* value) = 0; // 7
    virtual HRESULT put_CustomerNumber(BSTR value) = 0;  // 8

protected:
    ~ProjectSettingsCustomer() = default;
};
COM_INTERFACE(ProjectSettingsCustomer, IDispatch, "{9FA74986-17A2-451C-B60D-D551A5B4F949}");

// The project's address block.
struct ProjectSettingsAddress : IDispatch {
    virtual HRESULT get_Salutation(BSTR* value) = 0;   // 7
    virtual HRESULT put_Salutation(BSTR value) = 0;    // 8
    virtual HRESULT get_FirstName(BSTR* value) = 0;    // 9
    virtual HRESULT put_FirstName(BSTR value) = 0;     // 10
    virtual HRESULT get_LastName(BSTR* value) = 0;     // 11
    virtual HRESULT put_LastName(BSTR value) = 0;      // 12
    virtual HRESULT get_Organization(BSTR* value) = 0; // 13
    virtual HRESULT put_Organization(BSTR value) = 0;  // 14
    virtual HRESULT get_Department(BSTR* value) = 0;   // 15
    virtual HRESULT put_Department(BSTR value) = 0;    // 16
    virtual HRESULT get_JobFunction(BSTR* value) = 0;  // 17
    virtual HRESULT put_JobFunction(BSTR value) = 0;   // 18
    virtual HRESULT get_Street(BSTR* value) = 0;       // 19
    virtual HRESULT put_Street(BSTR value) = 0;        // 20
    virtual HRESULT get_City(BSTR* value) = 0;         // 21
    virtual HRESULT put_City(BSTR value) = 0;          // 22
    virtual HRESULT get_State(BSTR* value) = 0;        // 23
    virtual HRESULT put_State(BSTR value) = 0;         // 24
    virtual HRESULT get_PostCode(BSTR* value) = 0;     // 25
    virtual HRESULT put_PostCode(BSTR value) = 0;      // 26
    virtual HRESULT get_POBox(BSTR* value) = 0;        // 27
    virtual HRESULT put_POBox(BSTR value) = 0;         // 28
    virtual HRESULT get_PostCode2(BSTR* value) = 0;    // 29
    virtual HRESULT put_PostCode2(BSTR value) = 0;     // 30
    virtual HRESULT get_POBox2(BSTR* value) = 0;       // 31
    virtual HRESULT put_POBox2(BSTR value) = 0;        // 32
    virtual HRESULT get_Country(BSTR* value) = 0;      // 33
    virtual HRESULT put_Country(BSTR value) = 0;       // 34
    virtual HRESULT get_Language(BSTR* value) = 0;     // 35
    virtual HRESULT put_Language(BSTR value) = 0;      // 36
    virtual HRESULT get_Phone(BSTR* value) = 0;        // 37
    virtual HRESULT put_Phone(BSTR value) = 0;         // 38
    virtual HRESULT get_Mobile(BSTR* value) = 0;       // 39
    virtual HRESULT put_Mobile(BSTR value) = 0;        // 40
    virtual HRESULT get_Fax(BSTR* value) = 0;          // 41
    virtual HRESULT put_Fax(BSTR value) = 0;           // 42
    virtual HRESULT get_EMail(BSTR* value) = 0;        // 43
    virtual HRESULT put_EMail(BSTR value) = 0;         // 44

protected:
    ~ProjectSettingsAddress() = default;
};
COM_INTERFACE(ProjectSettingsAddress, IDispatch, "{385E7D9E-D824-492A-81F9-36EF5ECE3D5D}");

struct Project : IDispatch {
    // The file name without folder ("offer.xqb"); empty for a project that was never saved.
    virtual HRESULT get_Name(BSTR* value) = 0;              // 7
    virtual HRESULT get_FileName(BSTR* value) = 0;          // 8, the full path
    virtual HRESULT get_CreationDate(DATE* value) = 0;      // 9
    virtual HRESULT get_ModificationDate(DATE* value) = 0;  // 10
    // The settings object; offers ProjectSettings2, ProjectSettingsCustomer and ProjectSettingsAddress.
    virtual HRESULT get_Settings(IDispatch** settings) = 0; // 11
    // Saves to FileName; E_FAIL for a project without file name.
    virtual HRESULT Save() = 0;                             // 12
    virtual HRESULT get_IsModified(VARIANT_BOOL* value) = 0; // 13

protected:
    ~Project() = default;
};
COM_INTERFACE(Project, IDispatch, "{B6F8346E-7F9D-4ECE-8E93-248DA3335D5D}");

struct _ProjectManager : IDispatch {
    virtual HRESULT get_CurrentProject(Project** project) = 0; // 7, null when none is open
    virtual HRESULT NewProject() = 0;                          // 8
    virtual HRESULT OpenProject(BSTR fileName) = 0;            // 9
    virtual HRESULT SaveProject() = 0;                         // 10
    virtual HRESULT SaveProjectAs(BSTR fileName) = 0;          // 11
    virtual HRESULT CloseProject() = 0;                        // 12

protected:
    ~_ProjectManager() = default;
};
COM_INTERFACE(_ProjectManager, IDispatch, "{6524567E-31F8-4166-A1BE-BCB521E43411}");

// Outgoing interface of the project manager (connection point).
struct IProjectManagerEvents : IDispatch {
    virtual HRESULT ProjectLoaded(Project* project) = 0;         // 7
    virtual HRESULT ProjectClosed(Project* project) = 0;         // 8
    virtual HRESULT ProjectStateChanged(Project* project) = 0;   // 9
    virtual HRESULT ProjectNameChanged(Project* project) = 0;    // 10
    virtual HRESULT ProjectSaved(Project* project) = 0;          // 11
    virtual HRESULT ProjectAboutToBeSaved(Project* project) = 0; // 12

protected:
    ~IProjectManagerEvents() = default;
};
COM_INTERFACE(IProjectManagerEvents, IDispatch, "{0A2B1BF9-2099-4691-A915-948A84DB1C04}");

// ---- basket --------------------------------------------------------------------------------------------------

struct BasketConfig : IDispatch {
    TLB_RESERVED(7)
    virtual HRESULT get_Currency(BSTR* code) = 0; // 8
    // An ISO 4217 code (three letters); E_INVALIDARG otherwise.
    virtual HRESULT put_Currency(BSTR code) = 0;  // 9
    virtual HRESULT get_VAT(VARIANT* value) = 0;  // 10, currency array: [0] percent, [1] "%"

protected:
    ~BasketConfig() = default;
};
COM_INTERFACE(BasketConfig, IDispatch, "{C6D2807C-86BC-4913-8D09-B0302EA50836}");

struct CurrencyList : IDispatch {
    virtual HRESULT get_Count(LONG* count) = 0;   // 7
    virtual HRESULT get_Codes(VARIANT* codes) = 0; // 8, array of texts

protected:
    ~CurrencyList() = default;
};
COM_INTERFACE(CurrencyList, IDispatch, "{8279DDFB-63F3-40CA-8250-AB88C3BE1610}");

// The basket: items by key. The object also offers Basket2 and BasketConfig.
struct _Basket : IDispatch {
    virtual HRESULT get_ItemCount(LONG* count) = 0;       // 7
    virtual HRESULT get_IsModified(VARIANT_BOOL* value) = 0; // 8
    virtual HRESULT get_ItemKeys(VARIANT* keys) = 0;      // 9, array of texts
    TLB_RESERVED(10)
    TLB_RESERVED(11)
    // The item's data object (BasketItemData, BasketItem, and BasketArticle for articles); E_INVALIDARG for an
    // unknown key.
    virtual HRESULT Item(BSTR key, IDispatch** item) = 0; // 12
    TLB_RESERVED(13)
    TLB_RESERVED(14)
    // The live calculation, or with copy a detached copy of its present values.
    virtual HRESULT Calculation(VARIANT_BOOL copy, BasketCalculation** calculation) = 0; // 15

protected:
    ~_Basket() = default;
};
COM_INTERFACE(_Basket, IDispatch, "{BC6CFF0E-E3B6-4D02-B7D1-735AD6CFE45A}");

struct Basket2 : _Basket {
    TLB_RESERVED(16)
    TLB_RESERVED(17)
    TLB_RESERVED(18)
    TLB_RESERVED(19)
    TLB_RESERVED(20)
    TLB_RESERVED(21)
    TLB_RESERVED(22)
    TLB_RESERVED(23)
    TLB_RESERVED(24)
    TLB_RESERVED(25)
    TLB_RESERVED(26)
    TLB_RESERVED(27)
    TLB_RESERVED(28)
    TLB_RESERVED(29)
    TLB_RESERVED(30)
    TLB_RESERVED(31)
    TLB_RESERVED(32)
    TLB_RESERVED(33)
    TLB_RESERVED(34)
    TLB_RESERVED(35)
    TLB_RESERVED(36)
    TLB_RESERVED(37)
    TLB_RESERVED(38)
    // The currencies the basket can be priced in.
    virtual HRESULT get_CurrencyList(CurrencyList** list) = 0; // 39

protected:
    ~Basket2() = default;
};
COM_INTERFACE(Basket2, _Basket, "{BB84366B-945F-49A0-8650-F845C36A17F4}");

// The item as shown: offered by view items and by data objects.
struct BasketItem : IDispatch {
    virtual HRESULT get_PositionNumber(BSTR* value) = 0; // 7
    virtual HRESULT get_Text(BSTR* value) = 0;           // 8
    virtual HRESULT get_Quantity(double* value) = 0;     // 9
    TLB_RESERVED(10)
    TLB_RESERVED(11)
    TLB_RESERVED(12)
    TLB_RESERVED(13)
    TLB_RESERVED(14)
    TLB_RESERVED(15)
    TLB_RESERVED(16)
    // The host's item type number; 14 is a text item.
    virtual HRESULT get_ItemType(LONG* value) = 0;       // 17

protected:
    ~BasketItem() = default;
};
COM_INTERFACE(BasketItem, IDispatch, "{7B3074B6-5A96-47C8-8689-7ACAA50B204A}");

// The item's data object: its key in the basket and its properties.
struct BasketItemData : IDispatch {
    TLB_RESERVED(7)
    virtual HRESULT get_Id(BSTR* key) = 0; // 8, the item's key in the basket
    // The property stored under key; E_INVALIDARG when the item has none. The flag is accepted for every key.
    virtual HRESULT GetProperty(BSTR key, VARIANT_BOOL flag, VARIANT* value) = 0; // 9

protected:
    ~BasketItemData() = default;
};
COM_INTERFACE(BasketItemData, IDispatch, "{8388EDBF-FE73-4161-8A7F-232E8D180129}");

struct BasketArticle : IDispatch {
    virtual HRESULT get_BaseArticleNumber(BSTR* value) = 0;          // 7
    virtual HRESULT get_Quantity(double* value) = 0;                 // 8
    virtual HRESULT get_VariantCode(BSTR* value) = 0;                // 9
    virtual HRESULT get_ManufacturerId(BSTR* value) = 0;             // 10
    // Kinds 1 to 3; E_INVALIDARG for any other.
    virtual HRESULT get_ArticleNumber(LONG kind, BSTR* value) = 0;   // 11
    virtual HRESULT get_SeriesId(BSTR* value) = 0;                   // 12
    virtual HRESULT get_ShortText(BSTR* value) = 0;                  // 13
    virtual HRESULT get_LongText(BSTR* value) = 0;                   // 14
    virtual HRESULT get_VariantText(BSTR* value) = 0;                // 15
    TLB_RESERVED(16)
    TLB_RESERVED(17)
    TLB_RESERVED(18)
    TLB_RESERVED(19)
    TLB_RESERVED(20)
    TLB_RESERVED(21)
    TLB_RESERVED(22)
    TLB_RESERVED(23)
    TLB_RESERVED(24)
    TLB_RESERVED(25)
    TLB_RESERVED(26)
    TLB_RESERVED(27)
    // The item's calculation; the argument selects nothing here (callers pass 0).
    virtual HRESULT ItemCalculation(LONG flags, WYICOM::ItemCalculation** calculation) = 0; // 28

protected:
    ~BasketArticle() = default;
};
COM_INTERFACE(BasketArticle, IDispatch, "{EF8AD07E-6E13-4CEA-92D4-F952936742D4}");

// Offered by articles that have features.
struct BasketArticleFeatures : IDispatch {
    virtual HRESULT get_Features(VARIANT* features) = 0; // 7, array of article-feature arrays

protected:
    ~BasketArticleFeatures() = default;
};
COM_INTERFACE(BasketArticleFeatures, IDispatch, "{D5B4FC6E-407A-47B6-B6FA-4475AA079E3C}");

// An item's calculation. Discount lines are numbered from 0; add inserts a new line at the index (0 to the count;
// text empty, visible, value 0) and the setters address an existing line (E_INVALIDARG otherwise).
struct ItemCalculation : IDispatch {
    virtual HRESULT get_ListPrice(VARIANT* price) = 0;                       // 7, currency array
    virtual HRESULT PurchasePrice(VARIANT_BOOL gross, VARIANT* line) = 0;    // 8, calculation line
    virtual HRESULT get_PurchaseConditions(VARIANT* lines) = 0;              // 9, array of calculation lines
    virtual HRESULT get_SalesConditions(VARIANT* lines) = 0;                 // 10, array of calculation lines
    TLB_RESERVED(11)
    TLB_RESERVED(12)
    TLB_RESERVED(13)
    TLB_RESERVED(14)
    TLB_RESERVED(15)
    TLB_RESERVED(16)
    TLB_RESERVED(17)
    TLB_RESERVED(18)
    TLB_RESERVED(19)
    TLB_RESERVED(20)
    TLB_RESERVED(21)
    TLB_RESERVED(22)
    TLB_RESERVED(23)
    TLB_RESERVED(24)
    virtual HRESULT customerDiscountCount(LONG* count) = 0;                  // 25
    virtual HRESULT getCustomerDiscountText(LONG index, BSTR* text) = 0;     // 26
    virtual HRESULT setCustomerDiscountText(LONG index, BSTR text) = 0;      // 27
    virtual HRESULT getCustomerDiscountVisible(LONG index, VARIANT_BOOL* visible) = 0; // 28
    virtual HRESULT setCustomerDiscountVisible(LONG index, VARIANT_BOOL visible) = 0;  // 29
    // The value converts to a double (DISP_E_TYPEMISMATCH otherwise).
    virtual HRESULT setCustomerDiscountValue(LONG index, VARIANT value) = 0; // 30
    virtual HRESULT getCustomerDiscountValue(LONG index, VARIANT* value) = 0; // 31
    TLB_RESERVED(32)
    virtual HRESULT removeCustomerDiscount(LONG index) = 0;                  // 33
    virtual HRESULT addCustomerDiscount(LONG index) = 0;                     // 34
    TLB_RESERVED(35)
    TLB_RESERVED(36)
    TLB_RESERVED(37)
    TLB_RESERVED(38)
    TLB_RESERVED(39)
    TLB_RESERVED(40)
    TLB_RESERVED(41)
    TLB_RESERVED(42)
    TLB_RESERVED(43)
    TLB_RESERVED(44)
    TLB_RESERVED(45)
    TLB_RESERVED(46)
    TLB_RESERVED(47)
    TLB_RESERVED(48)
    TLB_RESERVED(49)
    TLB_RESERVED(50)
    TLB_RESERVED(51)
    TLB_RESERVED(52)
    TLB_RESERVED(53)
    TLB_RESERVED(54)
    TLB_RESERVED(55)
    TLB_RESERVED(56)
    // Removes every customer discount line.
    virtual HRESULT prepareCustomerDiscounts() = 0;                          // 57
    TLB_RESERVED(58)
    TLB_RESERVED(59)
    TLB_RESERVED(60)
    TLB_RESERVED(61)
    TLB_RESERVED(62)
    TLB_RESERVED(63)
    TLB_RESERVED(64)
    TLB_RESERVED(65)
    TLB_RESERVED(66)
    TLB_RESERVED(67)
    TLB_RESERVED(68)
    TLB_RESERVED(69)
    TLB_RESERVED(70)
    virtual HRESULT vendorDiscountCount(LONG* count) = 0;                    // 71
    virtual HRESULT setVendorDiscountText(LONG index, BSTR text) = 0;        // 72
    virtual HRESULT getVendorDiscountText(LONG index, BSTR* text) = 0;       // 73
    virtual HRESULT setVendorDiscountVisible(LONG index, VARIANT_BOOL visible) = 0; // 74
    virtual HRESULT setVendorDiscountValue(LONG index, VARIANT value) = 0;   // 75
    virtual HRESULT getVendorDiscountVisible(LONG index, VARIANT_BOOL* visible) = 0; // 76
    virtual HRESULT getVendorDiscountValue(LONG index, VARIANT* value) = 0;  // 77
    TLB_RESERVED(78)
    virtual HRESULT addVendorDiscount(LONG index) = 0;                       // 79
    virtual HRESULT removeVendorDiscount(LONG index) = 0;                    // 80
    TLB_RESERVED(81)
    // Makes the vendor lines editable; the lines themselves stay.
    virtual HRESULT prepareVendorDiscounts() = 0;                            // 82

protected:
    ~ItemCalculation() = default;
};
COM_INTERFACE(ItemCalculation, IDispatch, "{01D82EBF-43F0-48E7-B6CE-CAADBE8AA7F9}");

// The basket's totals. The object also offers HeaderCalculation.
struct BasketCalculation : IDispatch {
    virtual HRESULT get_NetTotal(VARIANT* entry) = 0;   // 7, calculation entry
    virtual HRESULT get_GrossTotal(VARIANT* entry) = 0; // 8, calculation entry

protected:
    ~BasketCalculation() = default;
};
COM_INTERFACE(BasketCalculation, IDispatch, "{D52FA286-1707-4BB7-B3EB-49471828A112}");

// Header calculation lines per group (0 to 9; group 6 discounts, group 7 surcharges), numbered from 0 in each.
struct HeaderCalculation : IDispatch {
    TLB_RESERVED(7)
    TLB_RESERVED(8)
    TLB_RESERVED(9)
    TLB_RESERVED(10)
    TLB_RESERVED(11)
    TLB_RESERVED(12)
    TLB_RESERVED(13)
    TLB_RESERVED(14)
    virtual HRESULT GetLineCount(LONG group, LONG* count) = 0;                   // 15
    virtual HRESULT GetLineKind(LONG group, LONG index, LONG* kind) = 0;         // 16
    virtual HRESULT GetLineLabel(LONG group, LONG index, BSTR* label) = 0;       // 17
    virtual HRESULT SetLineLabel(LONG group, LONG index, BSTR label) = 0;        // 18
    TLB_RESERVED(19)
    TLB_RESERVED(20)
    TLB_RESERVED(21)
    virtual HRESULT SetLineKind(LONG group, LONG index, LONG kind) = 0;          // 22
    TLB_RESERVED(23)
    TLB_RESERVED(24)
    TLB_RESERVED(25)
    virtual HRESULT GetLineAmount(LONG group, LONG index, VARIANT* amount) = 0;  // 26
    virtual HRESULT GetLineTotal(LONG group, LONG index, VARIANT* total) = 0;    // 27
    virtual HRESULT SetLineAmount(LONG group, LONG index, VARIANT amount) = 0;   // 28
    virtual HRESULT SetLineTotal(LONG group, LONG index, VARIANT total) = 0;     // 29
    TLB_RESERVED(30)
    TLB_RESERVED(31)
    TLB_RESERVED(32)
    // Inserts a line at index (0 to the count): kind 0, amount and total 0, empty label.
    virtual HRESULT AddLine(LONG group, LONG index) = 0;                         // 33
    virtual HRESULT RemoveLine(LONG group, LONG index) = 0;                      // 34

protected:
    ~HeaderCalculation() = default;
};
COM_INTERFACE(HeaderCalculation, IDispatch, "{581659A7-E2C2-4AD7-9437-0D660E3E6303}");

// ---- views ---------------------------------------------------------------------------------------------------

// One row of a view. The object also offers BasketItem.
struct BasketViewItem : IDispatch {
    virtual HRESULT get_Id(BSTR* viewId) = 0;       // 7, the view's id of the row (not the item key)
    virtual HRESULT get_ParentId(BSTR* viewId) = 0; // 8, empty for a row at the top of the tree
    TLB_RESERVED(9)
    TLB_RESERVED(10)
    TLB_RESERVED(11)
    TLB_RESERVED(12)
    // The item's data object, whose Id is the item's key in the basket.
    virtual HRESULT get_ItemData(IDispatch** data) = 0; // 13

protected:
    ~BasketViewItem() = default;
};
COM_INTERFACE(BasketViewItem, IDispatch, "{0470C3B6-DC10-48E7-A827-95BD68FF40A1}");

// A view of the basket. The object also offers BasketView2 and a connection point for IBasketViewEvents.
struct _BasketView : IDispatch {
    virtual HRESULT get_Name(BSTR* name) = 0;            // 7
    virtual HRESULT get_ItemCount(LONG* count) = 0;      // 8
    virtual HRESULT get_ItemIds(VARIANT* ids) = 0;       // 9, the view ids of all rows in view order
    TLB_RESERVED(10)
    virtual HRESULT get_Selection(VARIANT* ids) = 0;     // 11, the selected view ids in view order
    // Ids that the view does not have: E_INVALIDARG, selection unchanged.
    virtual HRESULT put_Selection(VARIANT ids) = 0;      // 12
    // E_INVALIDARG for an unknown view id.
    virtual HRESULT Item(BSTR viewId, BasketViewItem** item) = 0; // 13

protected:
    ~_BasketView() = default;
};
COM_INTERFACE(_BasketView, IDispatch, "{058A5F9E-3656-4876-AB14-4484AA73812F}");

struct BasketView2 : _BasketView {
    virtual HRESULT SelectAll() = 0;                       // 14
    virtual HRESULT get_SelectionCount(LONG* count) = 0;   // 15

protected:
    ~BasketView2() = default;
};
COM_INTERFACE(BasketView2, _BasketView, "{4B63FFE2-377A-4F39-BDDE-4AD208BA0544}");

// Outgoing interface of a view (connection point). The host fires SelectionChanged, ItemUpdated, TreeItemAdded
// and TableItemAdded; the others belong to parts of the host's user interface this stand-in does not have.
struct IBasketViewEvents : IDispatch {
    virtual HRESULT ViewActivated() = 0;                                         // 7
    virtual HRESULT SelectionChanged() = 0;                                      // 8
    virtual HRESULT ViewRefreshed() = 0;                                         // 9
    virtual HRESULT ItemUpdated(BSTR itemId, LONG flags) = 0;                    // 10
    virtual HRESULT ItemsRemoved(VARIANT itemIds) = 0;                           // 11
    virtual HRESULT TreeItemAdded(BSTR itemId, BSTR fatherId, BSTR beforeId) = 0; // 12
    virtual HRESULT ColumnChanged(LONG column) = 0;                              // 13
    virtual HRESULT CellChanged(LONG row, LONG column, LONG flags) = 0;          // 14
    virtual HRESULT TableItemAdded(BSTR itemId, BSTR beforeId) = 0;              // 15
    virtual HRESULT SortChanged(LONG column) = 0;                                // 16
    virtual HRESULT ItemsMoved(VARIANT itemIds, LONG target) = 0;                // 17

protected:
    ~IBasketViewEvents() = default;
};
COM_INTERFACE(IBasketViewEvents, IDispatch, "{F8DA6930-4ECF-48F2-8760-FCF69C997D5A}");

// ItemUpdated flag: the item's calculation changed.
inline constexpr LONG ITEM_UPDATED_CALCULATION = 0x10;

// ---- locale --------------------------------------------------------------------------------------------------

// The host application's locale. The object also offers LocaleCurrencyOptions.
struct Locale : IDispatch {
    virtual HRESULT get_Language(BSTR* code) = 0; // 7, two-letter code
    virtual HRESULT get_Country(BSTR* code) = 0;  // 8, two-letter code
    TLB_RESERVED(9)
    TLB_RESERVED(10)
    TLB_RESERVED(11)
    TLB_RESERVED(12)
    TLB_RESERVED(13)
    TLB_RESERVED(14)
    TLB_RESERVED(15)
    virtual HRESULT get_Currencies(VARIANT* codes) = 0; // 16, array of texts

protected:
    ~Locale() = default;
};
COM_INTERFACE(Locale, IDispatch, "{F67259B7-D75C-4FEB-90A1-C45FED31D289}");

struct LocaleCurrencyOptions : Locale {
    TLB_RESERVED(17)
    TLB_RESERVED(18)
    TLB_RESERVED(19)
    TLB_RESERVED(20)
    TLB_RESERVED(21)
    TLB_RESERVED(22)
    TLB_RESERVED(23)
    TLB_RESERVED(24)
    TLB_RESERVED(25)
    TLB_RESERVED(26)
    TLB_RESERVED(27)
    TLB_RESERVED(28)
    // Offer only currencies that both the application and the basket know.
    virtual HRESULT get_RestrictCurrencies(VARIANT_BOOL* value) = 0; // 29

protected:
    ~LocaleCurrencyOptions() = default;
};
COM_INTERFACE(LocaleCurrencyOptions, Locale, "{D3323342-5CCC-4758-9AED-0AD23562930B}");

} // namespace WYICOM
