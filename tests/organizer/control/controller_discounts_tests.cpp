// The discount request through the real plug-in: the responsibility question on the bus and what each answer
// makes the Organizer do, the handle message, the nested request, and the discounts that reach the basket from
// the sample contact database.
#include "tests/organizer/control/controller_fixture.h"

#include "platform/com/Holders.h"

using namespace ctltest;

namespace {

const QString kApply = QStringLiteral("plugin::organizer::updateDiscountsSelected");
const QString kCheck = QStringLiteral("VANT-Discounts:checkDiscountsResponsibility");
const QString kHandle = QStringLiteral("VANT-Discounts:handleDiscountsSelected");

class DiscountRequestTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ASSERT_EQ(initialized, S_OK);
        openSample();
        app->setSelection(app->currentProject()->view.rowIds());
        pump();
        busTexts.clear();
    }

    QStringList customer(const QString& pKey) const
    {
        return discountLines(app->currentProject()->basket.item(pKey)->calculation.customerDiscounts);
    }
    QStringList vendor(const QString& pKey) const
    {
        return discountLines(app->currentProject()->basket.item(pKey)->calculation.vendorDiscounts);
    }
    bool untouched() const
    {
        return customer("I-1002") == QStringList{"Framework agreement 3"} &&
               vendor("I-1002") == QStringList({"Dealer base discount 35", "Spring promotion 5"}) &&
               vendor("I-1001") == QStringList{"Dealer base discount 40"};
    }
};

// The lines the sample database gives the sample project's articles today: customer discounts of the active
// contact (one hidden, an expired one left out), the first vendor line kept (the host's empty base line on the
// article that had none) and the manufacturer's current vendor discounts appended (a future one left out); the
// text item gets nothing.
void expectSampleDiscountsApplied(const host::Project& pProject)
{
    const auto lines = [&](const char* key, bool customer) {
        const auto& calc = pProject.basket.item(key)->calculation;
        return discountLines(customer ? calc.customerDiscounts : calc.vendorDiscounts);
    };
    EXPECT_EQ(lines("I-1001", true), QStringList({"Keller framework agreement 4", "Desk programme bonus 2.5"}));
    EXPECT_EQ(lines("I-1001", false),
              QStringList({"Dealer base discount 40", "NORDWERK dealer base 38", "NORDWERK oak promotion 3"}));
    EXPECT_EQ(lines("I-1002", true), QStringList({"Keller framework agreement 4", "Seating, black fabric 1.5 (hidden)"}));
    EXPECT_EQ(lines("I-1002", false),
              QStringList({"Dealer base discount 35", "SEDIA dealer base 33.5", "SEDIA volume bonus 2 (hidden)"}));
    EXPECT_TRUE(lines("I-1003", true).isEmpty());
    EXPECT_TRUE(lines("I-1003", false).isEmpty());
    EXPECT_EQ(lines("I-1004", true), QStringList{"Keller framework agreement 4"});
    EXPECT_EQ(lines("I-1004", false), QStringList({" 0", "NORDWERK dealer base 38"}));
}

} // namespace

TEST_F(DiscountRequestTest, AnswersDecideWhetherTheOrganizerAppliesAndWhetherItSendsTheHandleMessage)
{
    struct Case {
        std::optional<int> answer;
        bool applies;
        bool handles;
    };
    const Case cases[] = {
        {std::nullopt, true, false},
        {0, true, false},
        {1, true, true},
        {2, false, true},
        {7, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? std::to_string(*c.answer) : std::string("nobody answers"));
        TearDown();
        SetUp();
        responsibility = c.answer;
        EXPECT_EQ(activate(kApply), S_OK);
        QStringList expected{kCheck};
        if (c.handles)
            expected << kHandle;
        EXPECT_EQ(busTexts, expected);
        if (c.applies)
            expectSampleDiscountsApplied(*app->currentProject());
        else
            EXPECT_TRUE(untouched());
    }
}

TEST_F(DiscountRequestTest, ARefusalDoesNothingAndALaterRequestRunsNormally)
{
    responsibility = -1;
    EXPECT_EQ(activate(kApply), S_OK);
    EXPECT_EQ(busTexts, QStringList{kCheck});
    EXPECT_TRUE(untouched());

    responsibility.reset();
    busTexts.clear();
    EXPECT_EQ(activate(kApply), S_OK);
    EXPECT_EQ(busTexts, QStringList{kCheck});
    expectSampleDiscountsApplied(*app->currentProject());
}

TEST_F(DiscountRequestTest, ARequestStartedWhileOneRunsSendsNothingAndTheFirstOneFinishes)
{
    responsibility = 1;
    int nested = 0;
    onResponsibility = [&] {
        if (nested++ == 0) {
            EXPECT_EQ(action(kApply)->Activated(), S_OK);
        }
    };
    EXPECT_EQ(activate(kApply), S_OK);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(busTexts, QStringList({kCheck, kHandle}));
    expectSampleDiscountsApplied(*app->currentProject());

    // The running mark is gone afterwards.
    onResponsibility = nullptr;
    busTexts.clear();
    EXPECT_EQ(activate(kApply), S_OK);
    EXPECT_EQ(busTexts, QStringList({kCheck, kHandle}));
}

TEST_F(DiscountRequestTest, ActionKeysAreComparedExactlyAndEveryActionIsThere)
{
    LONG count = 0;
    com::ComPtr<XQBServer::IActions> actions;
    ASSERT_EQ(plugin->get_Actions(actions.put()), S_OK);
    ASSERT_EQ(actions->get_Count(&count), S_OK);
    EXPECT_EQ(count, 6);
    for (const char* key : {"plugin::organizer::ShowDialog", "plugin::organizer::updateDiscountsSelected",
                            "plugin::organizer::ShowRolvane", "plugin::organizer::ShowOrganizerSettings",
                            "plugin::organizer::exportSOX", "plugin::organizer::sendPrjMail"})
        EXPECT_TRUE(action(QString::fromUtf8(key))) << key;
    // The host knows actions only by their exact keys; another spelling is no action of the Organizer.
    EXPECT_FALSE(action(QStringLiteral("plugin::organizer::UpdateDiscountsSelected")));
}

TEST_F(DiscountRequestTest, AddedAndUpdatedItemsStartNoRequest)
{
    // Automatic application is off after every start; item events leave the discounts to the action.
    host::ItemRecord chair;
    chair.key = "N-2";
    chair.type = 1;
    chair.article = host::Article{};
    chair.article->manufacturerId = "SEDIA";
    app->addItem(chair, host::ViewRow{"W2", "N-2", {}});
    pump();
    app->itemUpdated("N-2", 0x10);
    app->itemUpdated("I-1002", 0x10);
    pump();
    EXPECT_TRUE(busTexts.isEmpty());
    EXPECT_TRUE(app->currentProject()->basket.item("N-2")->calculation.vendorDiscounts.empty());
    EXPECT_TRUE(untouched());
}
