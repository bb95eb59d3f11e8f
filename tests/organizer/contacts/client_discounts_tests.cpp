// Discount application against the stand-in host and the real rolvane.so: which lines each item ends up with, the
// exact host calls of one item, and (through a spy in front of the host) the answers the stand-in never gives.

#include "tests/organizer/contacts/client_fixture.h"
#include "tests/organizer/client_hostspy.h"
#include "tests/organizer/contacts/client_fakerolvane.h"

#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/contacts/rvln_discounts.h"
#include "platform/com/Safecall.h"
#include "platform/com/combase.h"
#include "platform/com/safearray.h"
#include "tests/support/MsgBoxAnswer.h"

#include <gtest/gtest.h>

using clienttest::THostSession;
using com::ComPtr;

namespace {

// Both contacts exist in the contact file, but SetUp stores discounts only for the first. The
// second one stands for an answer without entries, as opposed to no active contact.
const QString kContact = QStringLiteral("{C0000000-0000-0000-0000-000000000007}");
const QString kContactWithout = QStringLiteral("{C0000000-0000-0000-0000-000000000008}");

host::DiscountLine line(const char* pText, double pValue, bool pVisible = true)
{
    return {QString::fromLatin1(pText), pVisible, pValue};
}

// "caption:value:v" (visible) or ":h" (hidden), lines joined by "|".
QString lines(const std::vector<host::DiscountLine>& pLines)
{
    QStringList parts;
    for (const auto& l : pLines)
        parts.append(l.text + u':' + QString::number(l.value) + u':' + (l.visible ? u'v' : u'h'));
    return parts.join(u'|');
}

// The applier asks list for the discounts of the active contact and of the article's manufacturer
// and writes them into the host's items. The basket holds article A of manufacturer KRN, the text
// item T and article B of manufacturer OTHER, shown in the view as v1, v2 and v3. Selections use
// the view ids; calc() takes the item keys.
class DiscountApplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(clienttest::registerRolvane());
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        file.addContact(7, kContact);
        file.addContact(8, kContactWithout);
        // The last argument marks a discount as hidden, the reverse of pVisible in line(): Project
        // with false ends up as "Project:5:v", Loyalty with true as "Loyalty:2.5:h".
        file.addCustomerDiscount(7, QStringLiteral("Project"), QStringLiteral("5"), false);
        file.addCustomerDiscount(7, QStringLiteral("Loyalty"), QStringLiteral("2.5"), true);
        // Vendor discounts are stored per manufacturer, so article A gets these two and B gets
        // none.
        file.addVendorDiscount(QStringLiteral("KRN"), QStringLiteral("Dealer"), QStringLiteral("30"), false);
        file.addVendorDiscount(QStringLiteral("KRN"), QStringLiteral("Promo"), QStringLiteral("3"), true);

        addArticle("A", "v1", "KRN", {line("Base", 40), line("Old1", 1), line("Old2", 2, false)});
        host::ItemRecord text;
        text.key = QStringLiteral("T");
        text.type = host::kTextItemType;
        text.text = QStringLiteral("A text line");
        host.app.addItem(std::move(text), {QStringLiteral("v2"), QStringLiteral("T"), {}});
        addArticle("B", "v3", "OTHER", {line("Own", 10), line("X", 1)});

        list.setLanguage(QStringLiteral("en"));
        list.setDatabase(file.path());
        applier.setXQSApp(host.comHost.application().get());
        applier.setRolvane(&list);
    }
    void TearDown() override
    {
        // The applier and list give up their COM objects first; CoUninitialize comes last, since
        // COM objects must not be released after it.
        applier.setXQSApp(nullptr);
        list.releaseRolvane();
        CoUninitialize();
    }

    void addArticle(const char* pKey, const char* pViewId, const char* pManufacturer,
                    std::vector<host::DiscountLine> pVendor)
    {
        host::ItemRecord item;
        item.key = QString::fromLatin1(pKey);
        item.type = 1;
        item.text = QStringLiteral("Chair");
        host::Article article;
        article.manufacturerId = QString::fromLatin1(pManufacturer);
        article.seriesId = QStringLiteral("S1");
        article.baseArticleNumber = QStringLiteral("A100");
        article.variantCode = QStringLiteral("A100.COL=RED");
        item.article = article;
        // Every article starts with this customer line, so "Old:9:v" in a test means that the
        // customer discounts were not touched.
        item.calculation.customerDiscounts = {line("Old", 9)};
        item.calculation.vendorDiscounts = std::move(pVendor);
        // Built before the call because it reads item.key; inside the argument list the item could
        // already have been moved from.
        const host::ViewRow row{QString::fromLatin1(pViewId), item.key, {}};
        host.app.addItem(std::move(item), row);
    }

    host::ItemCalculationData& calc(const char* pKey)
    {
        // A reference into the open project's basket: tests read results through it and also put
        // lines back between rounds. The key must exist and a project must be open.
        return host.project().basket.item(QString::fromLatin1(pKey))->calculation;
    }
    QString customer(const char* pKey) { return lines(calc(pKey).customerDiscounts); }
    QString vendor(const char* pKey) { return lines(calc(pKey).vendorDiscounts); }
    void select(const QStringList& pIds) { host.app.setSelection(pIds); }
    int callsOf(const char* pMember) const
    {
        return static_cast<int>(const_cast<THostSession&>(host).app.callLog().callsOf(QString::fromLatin1(pMember)).size());
    }

    // Members are destroyed in reverse order: applier before the list it points to, file before
    // the directory it was given, and registry last.
    testenv::ScopedRegistry registry;
    testenv::TempDir dir;
    testenv::MsgBoxAnswer boxes;
    clienttest::TContactFile file{dir};
    THostSession host;
    TBasketRolvane list;
    TRolvaneDiscounts applier;
};

const QString kCustomerLines = QStringLiteral("Project:5:v|Loyalty:2.5:h");
// The customer lines are replaced as a whole. Of the vendor lines the first one, Base, stays in
// place; Old1 and Old2 are removed and the stored discounts follow from index 1.
const QString kVendorLines = QStringLiteral("Base:40:v|Dealer:30:v|Promo:3:h");

TEST_F(DiscountApplication, CustomerAndVendorLinesOfTheActiveContact)
{
    list.setActiveContactUID(kContact);
    select({QStringLiteral("v1")});
    EXPECT_TRUE(applier.updateDiscountsSelected());
    EXPECT_EQ(customer("A"), kCustomerLines);
    EXPECT_EQ(vendor("A"), kVendorLines);
    // Not selected: untouched.
    EXPECT_EQ(customer("B"), QStringLiteral("Old:9:v"));
    EXPECT_EQ(vendor("B"), QStringLiteral("Own:10:v|X:1:v"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DiscountApplication, WithoutActiveContactOnlyTheVendorLinesChange)
{
    // No contact was set, so the customer step is left out entirely and does not even clear the
    // old line. The vendor step needs only the manufacturer.
    select({QStringLiteral("v1")});
    EXPECT_TRUE(applier.updateDiscountsSelected());
    EXPECT_EQ(customer("A"), QStringLiteral("Old:9:v"));
    EXPECT_EQ(vendor("A"), kVendorLines);
    EXPECT_EQ(callsOf("ItemCalculation.prepareCustomerDiscounts"), 0);
}

TEST_F(DiscountApplication, ATextItemMakesTheRunFalseWhileTheArticlesGetTheirDiscounts)
{
    list.setActiveContactUID(kContact);
    // The text item stands between the two articles, so B gets its lines only if the run goes on
    // after the failure.
    select({QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("v3")});
    EXPECT_FALSE(applier.updateDiscountsSelected());
    EXPECT_EQ(customer("A"), kCustomerLines);
    EXPECT_EQ(vendor("A"), kVendorLines);
    EXPECT_EQ(customer("B"), kCustomerLines);
    EXPECT_EQ(vendor("B"), QStringLiteral("Own:10:v"));
    EXPECT_FALSE(applier.updateDiscountsSpecific(QStringLiteral("v2")));
    // One call for each article in the first run. The text item is turned away before its
    // calculation is asked for, in the selection as well as in the single call above.
    EXPECT_EQ(callsOf("BasketArticle.ItemCalculation"), 2);
}

TEST_F(DiscountApplication, EmptyAnswersLeavePreparedCustomerLinesAndTheFirstVendorLine)
{
    // A contact without discounts still has its customer lines prepared, which empties them,
    // unlike a run without contact. For manufacturer OTHER nothing is stored, so X goes and only
    // the first vendor line is left.
    list.setActiveContactUID(kContactWithout);
    EXPECT_TRUE(applier.updateDiscountsSpecific(QStringLiteral("v3")));
    EXPECT_EQ(customer("B"), QString());
    EXPECT_EQ(vendor("B"), QStringLiteral("Own:10:v"));
}

TEST_F(DiscountApplication, ApplyingTwiceGivesTheSameLines)
{
    list.setActiveContactUID(kContact);
    select({QStringLiteral("v1"), QStringLiteral("v3")});
    ASSERT_TRUE(applier.updateDiscountsSelected());
    const QString once = customer("A") + u'/' + vendor("A") + u'/' + customer("B") + u'/' + vendor("B");
    // The second run starts from three vendor lines on A and must cut them back to Base before
    // adding; otherwise Dealer and Promo would appear twice.
    ASSERT_TRUE(applier.updateDiscountsSelected());
    EXPECT_EQ(customer("A") + u'/' + vendor("A") + u'/' + customer("B") + u'/' + vendor("B"), once);
}

TEST_F(DiscountApplication, NothingToDo)
{
    list.setActiveContactUID(kContact);
    // An empty selection succeeds without touching an item.
    host.clearCalls();
    EXPECT_TRUE(applier.updateDiscountsSelected());
    EXPECT_EQ(callsOf("_BasketView.Item"), 0);

    // No database: false before any host call.
    select({QStringLiteral("v1")});
    list.setDatabase(QString());
    host.clearCalls();
    EXPECT_FALSE(applier.updateDiscountsSelected());
    EXPECT_EQ(host.calls(), QStringList());
    EXPECT_EQ(customer("A"), QStringLiteral("Old:9:v"));

    // No current view.
    list.setDatabase(file.path());
    // The database is back in place before the project closes, so false now comes from the missing
    // view and not from the missing database.
    ASSERT_TRUE(host.app.closeProject());
    EXPECT_FALSE(applier.updateDiscountsSelected());
    EXPECT_FALSE(applier.updateDiscountsSpecific(QStringLiteral("v1")));

    TRolvaneDiscounts unbound;
    EXPECT_FALSE(unbound.updateDiscountsSelected());
    EXPECT_FALSE(unbound.updateDiscountsSpecific(QStringLiteral("v1")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DiscountApplication, ASelectionFetchesModuleViewAndBasketOnce)
{
    list.setActiveContactUID(kContact);
    select({QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("v3")});
    host.clearCalls();
    // The result is false because of v2. Module, view and basket are fetched once and shared by
    // the three items; the 4 expected below is two articles times two reads.
    EXPECT_FALSE(applier.updateDiscountsSelected());
    EXPECT_EQ(callsOf("XQSApplication.get_BasketModule"), 1);
    EXPECT_EQ(callsOf("_BasketModule.get_CurrentView"), 1);
    EXPECT_EQ(callsOf("_BasketModule.get_Basket"), 1);
    EXPECT_EQ(callsOf("_BasketView.Item"), 3);
    // Each article's identity is read once for its customer and once for its vendor discounts.
    EXPECT_EQ(callsOf("BasketArticle.get_ManufacturerId"), 4);
    EXPECT_EQ(customer("B"), kCustomerLines);
}

// The shapes a contact manager's discount answer may take: no value at all is no discounts; anything that is no
// list of discount objects raises before a line is added.
TEST_F(DiscountApplication, DiscountAnswerShapes)
{
    const auto fake = com::make<clienttest::TFakeRolvane>();
    list.releaseRolvane();
    list.setRolvaneFactory(fake->factory());
    list.setActiveContactUID(kContact);
    com::SafeArrayHolder square(VT_VARIANT, {{1, 0}, {1, 0}});
    struct Case {
        const char* name;
        com::Variant answer;
        bool raises;
    };
    const Case cases[] = {
        {"VT_EMPTY", com::Variant(), false},
        {"VT_NULL", com::Variant::null(), false},
        {"empty list", clienttest::makeDiscounts({}), false},
        {"number", com::Variant(LONG(3)), true},
        {"two dimensions", com::Variant(std::move(square)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calc("A").customerDiscounts = {line("Old", 9)};
        calc("A").vendorDiscounts = {line("Base", 40), line("Old1", 1)};
        fake->customerDiscounts = c.answer;
        // The vendor answer is valid in every round, so an expected exception comes from the
        // customer answer. Here true means visible, giving "Fake:7:v".
        fake->vendorDiscounts = clienttest::makeDiscounts({{QStringLiteral("Fake"), 7, true}});
        if (c.raises) {
            // Customer discounts come first, so their exception leaves the old vendor lines
            // complete: even the removal of Old1 has not happened.
            EXPECT_THROW(applier.updateDiscountsSpecific(QStringLiteral("v1")), com::EOleException);
            EXPECT_EQ(vendor("A"), QStringLiteral("Base:40:v|Old1:1:v")) << "the vendor lines are not reached";
        } else {
            EXPECT_TRUE(applier.updateDiscountsSpecific(QStringLiteral("v1")));
            EXPECT_EQ(customer("A"), QString());
            EXPECT_EQ(vendor("A"), QStringLiteral("Base:40:v|Fake:7:v"));
        }
    }
    list.releaseRolvane();
}

TEST_F(DiscountApplication, HostCallsOfOneItem)
{
    list.setActiveContactUID(kContact);
    host.clearCalls();
    ASSERT_TRUE(applier.updateDiscountsSpecific(QStringLiteral("v1")));
    // The identity is read anew for the customer and for the vendor request, so this block appears
    // twice below.
    const QStringList article = {QStringLiteral("BasketArticle.get_BaseArticleNumber()"),
                                 QStringLiteral("BasketArticle.get_VariantCode()"),
                                 QStringLiteral("BasketArticle.get_SeriesId()"),
                                 QStringLiteral("BasketArticle.get_ManufacturerId()")};
    // Removing index 1 twice clears Old1 and Old2, because Old2 moves from 2 to 1 after the first
    // removal; the count of 3 gives two removals. The vendor count is read again before each
    // addition and supplies its index, 1 and then 2. Customer lines count from 0 after the
    // preparation. The visibility call is made only for hidden lines, so Project and Dealer have
    // none. An additional or reordered call fails the comparison even if the resulting lines are
    // right.
    const QStringList expected =
        QStringList{
            QStringLiteral("XQSApplication.get_BasketModule()"),
            QStringLiteral("_BasketModule.get_CurrentView()"),
            QStringLiteral("_BasketView.Item(v1)"),
            QStringLiteral("BasketItem.get_ItemType()"),
            QStringLiteral("BasketViewItem.get_ItemData()"),
            QStringLiteral("BasketItemData.get_Id()"),
            QStringLiteral("_BasketModule.get_Basket()"),
            QStringLiteral("_Basket.Item(A)"),
            QStringLiteral("BasketArticle.ItemCalculation(0)"),
            QStringLiteral("ItemCalculation.prepareCustomerDiscounts()"),
        } +
        article +
        QStringList{
            QStringLiteral("ItemCalculation.addCustomerDiscount(0)"),
            QStringLiteral("ItemCalculation.setCustomerDiscountValue(0, 5)"),
            QStringLiteral("ItemCalculation.setCustomerDiscountText(0, Project)"),
            QStringLiteral("ItemCalculation.addCustomerDiscount(1)"),
            QStringLiteral("ItemCalculation.setCustomerDiscountVisible(1, false)"),
            QStringLiteral("ItemCalculation.setCustomerDiscountValue(1, 2.5)"),
            QStringLiteral("ItemCalculation.setCustomerDiscountText(1, Loyalty)"),
            QStringLiteral("ItemCalculation.prepareVendorDiscounts()"),
            QStringLiteral("ItemCalculation.vendorDiscountCount()"),
            QStringLiteral("ItemCalculation.removeVendorDiscount(1)"),
            QStringLiteral("ItemCalculation.removeVendorDiscount(1)"),
        } +
        article +
        QStringList{
            QStringLiteral("ItemCalculation.vendorDiscountCount()"),
            QStringLiteral("ItemCalculation.addVendorDiscount(1)"),
            QStringLiteral("ItemCalculation.setVendorDiscountValue(1, 30)"),
            QStringLiteral("ItemCalculation.setVendorDiscountText(1, Dealer)"),
            QStringLiteral("ItemCalculation.vendorDiscountCount()"),
            QStringLiteral("ItemCalculation.addVendorDiscount(2)"),
            QStringLiteral("ItemCalculation.setVendorDiscountVisible(2, false)"),
            QStringLiteral("ItemCalculation.setVendorDiscountValue(2, 3)"),
            QStringLiteral("ItemCalculation.setVendorDiscountText(2, Promo)"),
        };
    EXPECT_EQ(host.calls(), expected) << host.calls().join(u'\n').toStdString();
}

// ---- answers of a host that the stand-in never gives ----

class DiscountApplicationSpy : public DiscountApplication {
protected:
    void SetUp() override
    {
        // The base builds the items and binds the real host first; the applier is then switched to
        // the spy in front of it.
        DiscountApplication::SetUp();
        spy = clienttest::makeHostSpy(host.comHost.application().get(), state);
        applier.setXQSApp(spy.get());
        list.setActiveContactUID(kContact);
    }
    void TearDown() override
    {
        // The spy has to go before the base uninitialises COM. state is declared before spy and
        // therefore outlives it as well.
        applier.setXQSApp(nullptr);
        spy = nullptr;
        DiscountApplication::TearDown();
    }

    clienttest::TSpyState state;
    ComPtr<XQBServer::XQSApplication> spy;
};

TEST_F(DiscountApplicationSpy, ValuesAreWrittenAsDoubles)
{
    select({QStringLiteral("v1")});
    ASSERT_TRUE(applier.updateDiscountsSelected());
    EXPECT_EQ(state.valueTypes, (QStringList{QStringLiteral("customer 0 VT 5"), QStringLiteral("customer 1 VT 5"),
                                             QStringLiteral("vendor 1 VT 5"), QStringLiteral("vendor 2 VT 5")}));
}

TEST_F(DiscountApplicationSpy, AnIdWithoutItemOrDataFailsAloneAndTheOthersAreProcessed)
{
    // One id fails for want of an item, one for want of data, and the good one comes last, so A
    // gets its lines only if both failures are passed over.
    state.idsWithoutItem = {QStringLiteral("gone")};
    state.idsWithoutData = {QStringLiteral("v3")};
    com::SafeArrayHolder ids = com::SafeArrayHolder::vector(VT_BSTR, 0, 3);
    ids.putBStr({0}, u"gone");
    ids.putBStr({1}, u"v3");
    ids.putBStr({2}, u"v1");
    state.selection = com::Variant(std::move(ids));

    EXPECT_FALSE(applier.updateDiscountsSelected());
    EXPECT_EQ(customer("A"), kCustomerLines);
    EXPECT_EQ(vendor("A"), kVendorLines);
    EXPECT_EQ(customer("B"), QStringLiteral("Old:9:v"));
    EXPECT_EQ(vendor("B"), QStringLiteral("Own:10:v|X:1:v"));
}

TEST_F(DiscountApplicationSpy, SelectionShapes)
{
    // The lower bound is a parameter so that a case can start at 1: v2 is then at index 1 and v1
    // at index 2, and a loop counting from 0 would not fit.
    const auto variantIds = [](std::initializer_list<const char16_t*> pIds, LONG pLowerBound) {
        com::SafeArrayHolder array = com::SafeArrayHolder::vector(VT_VARIANT, pLowerBound, ULONG(pIds.size()));
        LONG i = pLowerBound;
        for (const char16_t* id : pIds)
            array.put({i++}, com::Variant(id));
        return com::Variant(std::move(array));
    };
    const auto textIds = [](std::initializer_list<const char16_t*> pIds) {
        com::SafeArrayHolder array = com::SafeArrayHolder::vector(VT_BSTR, 0, ULONG(pIds.size()));
        LONG i = 0;
        for (const char16_t* id : pIds)
            array.putBStr({i++}, id);
        return com::Variant(std::move(array));
    };
    struct Case {
        const char* name;
        com::Variant selection;
        bool result;
        bool appliedToA;
    };
    // result and appliedToA are separate because they can differ. A selection that is no array
    // counts as empty and succeeds without work. In the last case the text item v2 makes the
    // result false while v1 still gets its discounts.
    const Case cases[] = {
        {"VT_EMPTY", com::Variant(), true, false},
        {"VT_NULL", com::Variant::null(), true, false},
        {"no array", com::Variant(LONG(7)), true, false},
        {"empty array", textIds({}), true, false},
        {"texts", textIds({u"v1"}), true, true},
        {"variants from 1", variantIds({u"v2", u"v1"}, 1), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calc("A").customerDiscounts = {line("Old", 9)};
        state.selection = c.selection;
        EXPECT_EQ(applier.updateDiscountsSelected(), c.result);
        EXPECT_EQ(customer("A"), c.appliedToA ? kCustomerLines : QStringLiteral("Old:9:v"));
    }

    // An array of two dimensions is not treated as empty like a selection without array: it
    // raises, although v1 stands at its first position.
    com::SafeArrayHolder square(VT_VARIANT, {{1, 0}, {1, 0}});
    square.put({0, 0}, com::Variant(u"v1"));
    state.selection = com::Variant(std::move(square));
    EXPECT_THROW(applier.updateDiscountsSelected(), com::EOleException);
}

} // namespace
