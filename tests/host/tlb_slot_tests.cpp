// The host interfaces' binary contract: the IIDs the plug-in was built against and the vtable slots it calls
// (counted from 0, IUnknown and IDispatch included).
#include "tests/host/HostTestSupport.h"

#include "typelibs/XQBServer_TLB.h"

#include <gtest/gtest.h>

using namespace XQBServer;
using namespace WYICOM;
using hosttest::slotOf;

// Compares the interface declarations in the type library header with fixed tables, one of vtable
// slots and one of GUIDs. It needs neither a running host nor any object: slotOf works on member
// pointers and iidOf on types. COM calls a method by its position and asks for an interface by its
// IID, so a wrong declaration would still compile and then call the wrong method or be refused.
// Both loops use EXPECT_EQ, so a single run lists every row that is off.
TEST(HostTypeLibraries, MembersSitAtTheSlotsThePlugInCalls)
{
    // One member with its slot as declared and its slot as required. Both are plain numbers, so
    // members of different interfaces and signatures fit into one table.
    struct Row {
        const char* member;
        // Taken from the header through slotOf, so it changes when a method is inserted, removed
        // or moved there.
        std::size_t slot;
        // Written by hand on purpose: a number derived from the same header would agree with any
        // mistake in it.
        std::size_t expected;
    };
    // IUnknown takes the slots 0 to 2 and IDispatch 3 to 6, so an interface's first own method
    // sits at 7, as get_Basket does. For the event interfaces the position in brackets can be
    // checked the same way: the 4th method is at 7 + 3 = 10 and the 11th at 17. Swapping two
    // methods with the same signature, such as SelectionChanged and ViewRefreshed, goes unnoticed
    // by the compiler but shows up here. When a row fails, the header's order has to be put right,
    // not the number.
    const Row rows[] = {
        {"_BasketModule.Basket", slotOf(&_BasketModule::get_Basket), 7},
        {"_BasketModule.CurrentView", slotOf(&_BasketModule::get_CurrentView), 8},
        {"_BasketView.selection", slotOf(&_BasketView::get_Selection), 11},
        {"_BasketView.item by id", slotOf(&_BasketView::Item), 13},
        {"view item.item data object", slotOf(&BasketViewItem::get_ItemData), 13},
        {"item data.id", slotOf(&BasketItemData::get_Id), 8},
        {"_Basket.item by id", slotOf(&_Basket::Item), 12},
        {"_Basket.calculation", slotOf(&_Basket::Calculation), 15},
        {"BasketItem.item type", slotOf(&BasketItem::get_ItemType), 17},
        {"BasketArticle.base article number", slotOf(&BasketArticle::get_BaseArticleNumber), 7},
        {"BasketArticle.variant code", slotOf(&BasketArticle::get_VariantCode), 9},
        {"BasketArticle.manufacturer id", slotOf(&BasketArticle::get_ManufacturerId), 10},
        {"BasketArticle.series id", slotOf(&BasketArticle::get_SeriesId), 12},
        {"BasketArticle.item calculation", slotOf(&BasketArticle::ItemCalculation), 28},
        {"ItemCalculation.prepareCustomerDiscounts", slotOf(&ItemCalculation::prepareCustomerDiscounts), 57},
        {"ItemCalculation.addCustomerDiscount", slotOf(&ItemCalculation::addCustomerDiscount), 34},
        {"ItemCalculation.setCustomerDiscountText", slotOf(&ItemCalculation::setCustomerDiscountText), 27},
        {"ItemCalculation.setCustomerDiscountVisible", slotOf(&ItemCalculation::setCustomerDiscountVisible), 29},
        {"ItemCalculation.setCustomerDiscountValue", slotOf(&ItemCalculation::setCustomerDiscountValue), 30},
        {"ItemCalculation.prepareVendorDiscounts", slotOf(&ItemCalculation::prepareVendorDiscounts), 82},
        {"ItemCalculation.vendorDiscountCount", slotOf(&ItemCalculation::vendorDiscountCount), 71},
        {"ItemCalculation.removeVendorDiscount", slotOf(&ItemCalculation::removeVendorDiscount), 80},
        {"ItemCalculation.addVendorDiscount", slotOf(&ItemCalculation::addVendorDiscount), 79},
        {"ItemCalculation.setVendorDiscountText", slotOf(&ItemCalculation::setVendorDiscountText), 72},
        {"ItemCalculation.setVendorDiscountVisible", slotOf(&ItemCalculation::setVendorDiscountVisible), 74},
        {"ItemCalculation.setVendorDiscountValue", slotOf(&ItemCalculation::setVendorDiscountValue), 75},
        {"Basket2.CurrencyList", slotOf(&Basket2::get_CurrencyList), 39},
        {"CurrencyList.Codes", slotOf(&CurrencyList::get_Codes), 8},
        {"XQSApplication2.Locale", slotOf(&XQSApplication2::get_Locale), 39},
        {"Locale.Currencies", slotOf(&WYICOM::Locale::get_Currencies), 16},
        {"LocaleCurrencyOptions.RestrictCurrencies", slotOf(&LocaleCurrencyOptions::get_RestrictCurrencies), 29},
        {"BasketConfig.Currency get", slotOf(&BasketConfig::get_Currency), 8},
        {"BasketConfig.Currency put", slotOf(&BasketConfig::put_Currency), 9},
        {"HeaderCalculation.count", slotOf(&HeaderCalculation::GetLineCount), 15},
        {"HeaderCalculation.label", slotOf(&HeaderCalculation::SetLineLabel), 18},
        {"HeaderCalculation.kind", slotOf(&HeaderCalculation::SetLineKind), 22},
        {"HeaderCalculation.amount", slotOf(&HeaderCalculation::SetLineAmount), 28},
        {"HeaderCalculation.total", slotOf(&HeaderCalculation::SetLineTotal), 29},
        {"HeaderCalculation.append", slotOf(&HeaderCalculation::AddLine), 33},
        // Interfaces pinned only by their declaration order (the plug-in binds to them by position).
        {"XQBPlugin.Actions", slotOf(&XQBPlugin::get_Actions), 7},
        {"XQBPlugin.Initialize", slotOf(&XQBPlugin::Initialize), 8},
        {"XQBPlugin.GetAction", slotOf(&XQBPlugin::GetAction), 9},
        {"IAction.Key", slotOf(&IAction::get_Key), 7},
        {"IAction.Activated", slotOf(&IAction::Activated), 11},
        {"IAction.Toggled", slotOf(&IAction::Toggled), 12},
        {"IActions._NewEnum", slotOf(&IActions::get__NewEnum), 7},
        {"IActions.UpdateState", slotOf(&IActions::UpdateState), 10},
        {"IActionEvents.StateChanged", slotOf(&IActionEvents::StateChanged), 7},
        {"IBasketModuleEvents.CurrentViewChanged", slotOf(&IBasketModuleEvents::CurrentViewChanged), 7},
        {"IBasketViewEvents.SelectionChanged (2nd)", slotOf(&IBasketViewEvents::SelectionChanged), 8},
        {"IBasketViewEvents.ItemUpdated (4th)", slotOf(&IBasketViewEvents::ItemUpdated), 10},
        {"IBasketViewEvents.TreeItemAdded (6th)", slotOf(&IBasketViewEvents::TreeItemAdded), 12},
        {"IBasketViewEvents.TableItemAdded (9th)", slotOf(&IBasketViewEvents::TableItemAdded), 15},
        {"IBasketViewEvents.ItemsMoved (11th)", slotOf(&IBasketViewEvents::ItemsMoved), 17},
    };
    // The member's name is added to the message, because two differing numbers alone would not
    // tell which row they belong to.
    for (const auto& row : rows)
        EXPECT_EQ(row.slot, row.expected) << row.member;
}

// Covers what the slots cannot show. QueryInterface and the connection points look an interface up
// by its IID alone, so one wrong digit makes the lookup fail although every method sits in the
// right place.
TEST(HostTypeLibraries, InterfaceIdsAreTheHostsOwn)
{
    struct Row {
        const char* name;
        // The value the header declares. IID is just another name for GUID, so the ids of the two
        // libraries fit into the same field.
        IID iid;
        // The expected id in the form guidToUtf8 produces, with braces and capital hex digits. The
        // comparison is one of characters: the same id in small letters would fail.
        const char* text;
    };
    // The names serve only the failure message; what counts is that type and text in a row belong
    // together. An interface added to the header is not covered until it gets a row here.
    const Row rows[] = {
        {"XQSApplication2", com::iidOf<XQSApplication2>(), "{E3625032-8F07-481A-AF3C-3E21C792ABE3}"},
        {"XQBPlugin", com::iidOf<XQBPlugin>(), "{A4D7790D-0BC9-49A7-A620-B3BF5186DE76}"},
        {"IAction", com::iidOf<IAction>(), "{A5C03E02-F008-4ACA-8996-C8D1533B72C3}"},
        {"IActions", com::iidOf<IActions>(), "{ABC25830-CE96-403D-B6EA-BDF90C09CF6A}"},
        {"IActionEvents", com::iidOf<IActionEvents>(), "{FCB603E7-C2EB-4295-8D32-E1D4AF1865EE}"},
        {"_BasketModule", com::iidOf<_BasketModule>(), "{DB99CE76-21A7-4470-B703-5F672B27CB81}"},
        {"IBasketModuleEvents", com::iidOf<IBasketModuleEvents>(), "{BB76FAD8-B8E8-4AE7-A95C-EB606B515C90}"},
        {"IBasketViewEvents", com::iidOf<IBasketViewEvents>(), "{F8DA6930-4ECF-48F2-8760-FCF69C997D5A}"},
        {"BasketConfig", com::iidOf<BasketConfig>(), "{C6D2807C-86BC-4913-8D09-B0302EA50836}"},
        {"BasketView2", com::iidOf<BasketView2>(), "{4B63FFE2-377A-4F39-BDDE-4AD208BA0544}"},
        {"ProjectSettings2", com::iidOf<ProjectSettings2>(), "{F3E3576C-3FEF-4F26-9003-08960D16393F}"},
        {"BasketItem", com::iidOf<BasketItem>(), "{7B3074B6-5A96-47C8-8689-7ACAA50B204A}"},
        {"BasketArticle", com::iidOf<BasketArticle>(), "{EF8AD07E-6E13-4CEA-92D4-F952936742D4}"},
        {"Basket2", com::iidOf<Basket2>(), "{BB84366B-945F-49A0-8650-F845C36A17F4}"},
        {"LocaleCurrencyOptions", com::iidOf<LocaleCurrencyOptions>(), "{D3323342-5CCC-4758-9AED-0AD23562930B}"},
        {"HeaderCalculation", com::iidOf<HeaderCalculation>(), "{581659A7-E2C2-4AD7-9437-0D660E3E6303}"},
        {"DomNode", com::iidOf<DomNode>(), "{7C8D3F8B-5A82-97CD-A4D5-9507D87A2618}"},
        {"DomNodeList", com::iidOf<DomNodeList>(), "{29613E11-8A36-4BC6-9AC7-55E39BD9EC49}"},
        {"DomCharacterData", com::iidOf<DomCharacterData>(), "{3288F2E7-ED10-226B-9A86-F545417294DA}"},
        {"DomElement", com::iidOf<DomElement>(), "{B6B3933A-AD55-4635-83C2-213DB66D33B1}"},
        {"XQBServer library", LIBID_XQBServer, "{F7A6F2DC-BFC3-4C3A-A976-6C415F4C6881}"},
        {"WYICOM library", LIBID_WYICOM, "{FAAD7D6C-0889-4447-9BFA-A10461613C77}"},
    };
    // Compares the written form and not the structures, so a failure prints both ids in a readable
    // way and the differing digits can be seen at once.
    for (const auto& row : rows)
        EXPECT_EQ(com::guidToUtf8(row.iid), row.text) << row.name;
}
