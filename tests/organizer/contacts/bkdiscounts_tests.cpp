// The legacy header discounts on project files the test writes, opened by the stand-in host in process: reading
// the stored list (the Organizer's old form, damaged entries included), writing it into the host's header
// calculation, removing the old nodes, and a host that offers no header calculation or fails half-way.
#include "organizer/contacts/cBKDiscounts.h"

#include "host/com/ComHost.h"
#include "host/file/ProjectFile.h"
#include "host/model/HostApplication.h"
#include "platform/com/OleException.h"
#include "tests/organizer/client_hostspy.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace {

using TFields = std::vector<std::pair<const char*, const char*>>;

// One stored "discount" with the given children, in the given order.
QString discount(const TFields& pFields)
{
    // Values go in unescaped, so they must not contain markup characters. Name and value are
    // filled in by one arg call, so a percent sign in a value is not expanded again.
    QString xml = QStringLiteral("<discount>");
    for (const auto& [name, value] : pFields)
        xml += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), QString::fromUtf8(value));
    return xml + QStringLiteral("</discount>");
}

// The count is the number of entries, not the length of the loaded list: one entry with index 3
// stores count 1 but loads as four lines.
QString stored(const QStringList& pDiscounts)
{
    return QStringLiteral("<calc_disounts><count>%1</count>%2</calc_disounts>")
        .arg(pDiscounts.size())
        .arg(pDiscounts.join(QString()));
}

// A value outside the three enumerators falls through the switch and comes out as its number, so a
// stored type 5 shows as "5" in the damaged-entries case.
QString typeName(TBKDiscountType pType)
{
    switch (pType) {
    case bdtEmpty:
        return QStringLiteral("E");
    case bdtSurCharge:
        return QStringLiteral("S");
    case bdtDiscount:
        return QStringLiteral("D");
    }
    return QString::number(pType);
}

// "D r 50/950/5 Project": type, absolute or relative, amount/total/percent, label; one per line, " | " between.
QString describe(const TBKDiscounts& pList)
{
    // The label is filled in last, so a percent sequence in it is not taken for a later
    // placeholder. An empty label leaves the space before it, which is why expected texts contain
    // "0/0/0  |" with two spaces.
    QStringList out;
    for (const auto& item : pList)
        out << QStringLiteral("%1 %2 %3/%4/%5 %6")
                   .arg(typeName(item->Typ), item->IsAbsolute ? QStringLiteral("a") : QStringLiteral("r"))
                   .arg(item->Absolut)
                   .arg(item->Total)
                   .arg(item->Percent)
                   .arg(item->Text);
    return out.join(QStringLiteral(" | "));
}

// "6.0 16 50 950 Project": group.line kind amount total label.
QString describe(const std::map<int, std::vector<host::HeaderLine>>& pHeader)
{
    // The map sorts by group and the line number restarts in each one, so the order of writing is
    // lost: Project, Freight, Cash in the list become 6.0 Project, 6.1 Cash, 7.0 Freight.
    QStringList out;
    for (const auto& [group, lines] : pHeader)
        for (std::size_t i = 0; i < lines.size(); ++i)
            out << QStringLiteral("%1.%2 %3 %4 %5 %6")
                       .arg(group)
                       .arg(i)
                       .arg(lines[i].kind)
                       .arg(lines[i].amount)
                       .arg(lines[i].total)
                       .arg(lines[i].label);
    return out.join(QStringLiteral(" | "));
}

class LegacyDiscounts : public ::testing::Test {
protected:
    // The DOM is bound to the application and not to a project, so one test can call open()
    // repeatedly and keep using dom.
    void SetUp() override { dom.setBasket(comHost.application().get()); }

    // Opens a project whose Organizer data is pPluginData and whose header calculation holds pHeader.
    void open(const QString& pPluginData, const QString& pHeader = QString())
    {
        // Each call rewrites the same file and opens it in place of the previous project. A failed
        // ASSERT leaves only this helper, not the test that called it.
        const QString path = QString::fromStdString((dir.path() / "legacy.xqb").string());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("<project version=\"1\"><basket currency=\"EUR\"><header>%1</header></basket>"
                                  "<plugin-data key=\"T-ORG\">%2</plugin-data></project>")
                       .arg(pHeader, pPluginData)
                       .toUtf8());
        file.close();
        ASSERT_TRUE(app.openProject(path));
    }

    // Without an argument the basket comes from the real host; with the spy it comes from the
    // spy's module, so that its refusals and failures take effect. The returned pointer holds its
    // reference until the end of the calling expression, which covers the transfer call it is
    // passed to.
    com::ComPtr<WYICOM::_Basket> basket(com::ComPtr<XQBServer::XQSApplication> pApp = {})
    {
        if (!pApp)
            pApp = comHost.application();
        com::ComPtr<XQBServer::_BasketModule> module;
        EXPECT_EQ(pApp->get_BasketModule(module.put()), S_OK);
        com::ComPtr<WYICOM::_Basket> result;
        EXPECT_EQ(module->get_Basket(result.put()), S_OK);
        return result;
    }

    // Reads the host's own model instead of going through dom, so a removal shows here only once
    // it has reached the project.
    QStringList rootChildren()
    {
        QStringList names;
        for (const auto& child : app.currentProject()->pluginData(QStringLiteral("T-ORG"), true)->children())
            names << child->name();
        return names;
    }
    QString header() const { return describe(app.currentProject()->basket.header); }

    // Declaration order matters: app refers to store and comHost to app, so each is destroyed
    // before what it refers to.
    testenv::TempDir dir;
    host::ProjectFile store;
    host::HostApplication app{store};
    host::ComHost comHost{app};
    TVANTBasketDOM dom{QStringLiteral("T-ORG")};
};

// Both lines sit in group 6, where discounts are written, but have kind 3 while transferred lines
// get kind 16. That tells an overwritten line from one left alone.
const QString kOldLines = QStringLiteral(R"(<line group="6" kind="3" amount="1" total="99" label="old 0"/>)"
                                         R"(<line group="6" kind="3" amount="2" total="98" label="old 1"/>)");

} // namespace

// Load without removal, transfer, then remove: the order the controller uses.
TEST_F(LegacyDiscounts, StoredListsGoIntoTheHeaderCalculation)
{
    // list is checked after loading, transferred and header after the transfer, children after the
    // removal. transferred counts the lines handed to the host and can be smaller than the list.
    struct Case {
        const char* name;
        QString pluginData;
        QString headerBefore;
        const char* list;
        int transferred;
        const char* header;
        QStringList children; // left below the data root
    };
    // Type 2 goes to group 6 and type 1 to group 7, each numbered from 0. The header gets amount,
    // total and label; the percentage and the relative flag do not show up there. The line of type
    // 5 stays in the list but is not transferred. Unreadable numbers load as 0, so "12,5" gives
    // amount 0. calc_total disappears with the stored list and stays when there is none.
    const Case cases[] = {
        {"no stored list: document and header untouched, calc_total stays",
         QStringLiteral("<calc_total>900</calc_total><other/>"), kOldLines, "", 0,
         "6.0 3 1 99 old 0 | 6.1 3 2 98 old 1", {"calc_total", "other"}},
        {"two discounts and a surcharge",
         stored({discount({{"index", "0"}, {"relative", "1"}, {"type", "2"}, {"label", "Project"}, {"value", "50"},
                           {"total", "950"}, {"percent", "5"}}),
                 discount({{"index", "1"}, {"relative", "0"}, {"type", "1"}, {"label", "Freight"}, {"value", "30"},
                           {"total", "980"}, {"percent", "0"}}),
                 discount({{"index", "2"}, {"relative", "1"}, {"type", "2"}, {"label", "Cash"}, {"value", "19.6"},
                           {"total", "960.4"}, {"percent", "2"}})}) +
             QStringLiteral("<calc_total>960.4</calc_total><other/>"),
         QString(), "D r 50/950/5 Project | S a 30/980/0 Freight | D r 19.6/960.4/2 Cash", 3,
         "6.0 16 50 950 Project | 6.1 16 19.6 960.4 Cash | 7.0 16 30 980 Freight", {"other"}},
        {"a lone index 3 makes four lines; the three empty ones go nowhere",
         stored({discount({{"index", "3"}, {"type", "2"}, {"label", "Late"}, {"value", "5"}})}), QString(),
         "E r 0/0/0  | E r 0/0/0  | E r 0/0/0  | D a 5/0/0 Late", 1, "6.0 16 5 0 Late", {}},
        {"only \"1\" means relative",
         stored({discount({{"index", "0"}, {"relative", "0"}, {"type", "1"}}),
                 discount({{"index", "1"}, {"relative", "yes"}, {"type", "1"}}),
                 discount({{"index", "2"}, {"type", "1"}}),
                 discount({{"index", "3"}, {"relative", "1"}, {"type", "1"}})}),
         QString(), "S a 0/0/0  | S a 0/0/0  | S a 0/0/0  | S r 0/0/0 ", 4,
         "7.0 16 0 0  | 7.1 16 0 0  | 7.2 16 0 0  | 7.3 16 0 0 ", {}},
        {"existing lines below k are overwritten, the rest stay",
         stored({discount({{"index", "0"}, {"type", "2"}, {"label", "New"}, {"value", "7"}, {"total", "93"}})}),
         kOldLines, "D a 7/93/0 New", 1, "6.0 16 7 93 New | 6.1 3 2 98 old 1", {}},
        {"damaged entries: huge, unreadable or missing index, no children, unknown type, unreadable number",
         stored({discount({{"index", "2000000000"}, {"type", "2"}, {"label", "Huge"}}),
                 discount({{"index", "x"}, {"type", "2"}, {"label", "NoNumber"}}),
                 discount({{"type", "2"}, {"label", "NoIndex"}}), QStringLiteral("<discount/>"),
                 discount({{"index", "0"}, {"type", "5"}, {"label", "Odd"}}),
                 discount({{"index", "1"}, {"type", "2"}, {"label", "Comma"}, {"value", "12,5"}, {"total", "abc"}})}),
         QString(), "5 a 0/0/0 Odd | D a 0/0/0 Comma", 1, "6.0 16 0 0 Comma", {}},
        {"a later equal index overwrites an earlier one",
         stored({discount({{"index", "0"}, {"type", "2"}, {"label", "First"}}),
                 discount({{"index", "0"}, {"type", "1"}, {"label", "Second"}})}),
         QString(), "S a 0/0/0 Second", 1, "7.0 16 0 0 Second", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.pluginData, c.headerBefore);
        TBKDiscounts list;
        list.setBasketDOM(&dom);
        // true lets the list grow to the stored index; false leaves the nodes in the document, so
        // that their removal can be checked by itself after the transfer.
        list.loadDiscounts(true, false);
        EXPECT_EQ(describe(list), QString::fromUtf8(c.list));
        // Starts with the opposite of the expected answer, so the check fails if the call does not
        // set it.
        bool offered = false;
        EXPECT_EQ(list.transferToXQBCalculation(basket().get(), &offered), c.transferred);
        EXPECT_TRUE(offered);
        EXPECT_EQ(header(), QString::fromUtf8(c.header));
        list.removeDiscountsNodes();
        EXPECT_EQ(rootChildren(), c.children);
    }
}

TEST_F(LegacyDiscounts, TheLoadsOwnRemovalAndAListThatDoesNotGrow)
{
    // The removal does not depend on what was loaded: the entry with index 3 is skipped, yet its
    // node and calc_total are gone afterwards.
    open(stored({discount({{"index", "3"}, {"type", "2"}})}) + QStringLiteral("<calc_total/>"));
    TBKDiscounts list;
    list.setBasketDOM(&dom);
    list.loadDiscounts(false, true);
    EXPECT_EQ(list.Count(), 0) << "without pCanCreate an index beyond the list is skipped";
    EXPECT_EQ(rootChildren(), QStringList());

    // Loading again clears the lines it has and finds nothing more.
    list.Add().Text = QStringLiteral("kept line");
    // The load resets the existing line without dropping it: "kept line" gives way to the default
    // text set here, and the first load has already removed the nodes that could have filled it.
    list.setDefaultDiscountText(QStringLiteral("Discount"));
    list.loadDiscounts(true, true);
    EXPECT_EQ(describe(list), QStringLiteral("E r 0/0/0 Discount"));
}

TEST_F(LegacyDiscounts, ABasketWithoutHeaderCalculationChangesNothing)
{
    open(stored({discount({{"index", "0"}, {"type", "2"}, {"label", "Project"}})}), kOldLines);
    // Declared before host, because the spy refers to this state and has to be destroyed first.
    clienttest::TSpyState spy;
    spy.refuseHeaderCalculation = true;
    const auto host = clienttest::makeHostSpy(comHost.application().get(), spy);
    TBKDiscounts list;
    list.setBasketDOM(&dom);
    list.loadDiscounts(true, false);
    bool offered = true;
    EXPECT_EQ(list.transferToXQBCalculation(basket(host).get(), &offered), 0);
    EXPECT_FALSE(offered);
    EXPECT_EQ(header(), QStringLiteral("6.0 3 1 99 old 0 | 6.1 3 2 98 old 1"));
    // The live calculation was asked for, never a copy.
    EXPECT_TRUE(app.callLog().lines().contains(QStringLiteral("_Basket.Calculation(false)")));
}

TEST_F(LegacyDiscounts, AHostCallFailingHalfWayRaisesAndTheNextTransferDoesNotDouble)
{
    open(stored({discount({{"index", "0"}, {"type", "2"}, {"label", "Project"}, {"value", "50"}}),
                 discount({{"index", "1"}, {"type", "1"}, {"label", "Freight"}, {"value", "30"}})}));
    clienttest::TSpyState spy;
    // SetLineLabel comes after the line has been added and its kind and amount written, so the
    // failure leaves a line with kind 16 and amount 50 but no label. The surcharge is never
    // reached.
    spy.failingHeaderCall = QStringLiteral("SetLineLabel");
    const auto host = clienttest::makeHostSpy(comHost.application().get(), spy);
    TBKDiscounts list;
    list.setBasketDOM(&dom);
    list.loadDiscounts(true, false);
    try {
        list.transferToXQBCalculation(basket(host).get());
        ADD_FAILURE() << "no error";
    } catch (const com::EOleException& e) {
        EXPECT_EQ(e.code(), E_FAIL);
        EXPECT_EQ(QString::fromStdU16String(e.description()), clienttest::kSpyHeaderFailure);
    }
    EXPECT_EQ(header(), QStringLiteral("6.0 16 50 0 ")) << "the line was added and set up to its label";

    spy.failingHeaderCall.clear();
    EXPECT_EQ(list.transferToXQBCalculation(basket(host).get()), 2);
    EXPECT_EQ(header(), QStringLiteral("6.0 16 50 0 Project | 7.0 16 30 0 Freight"));
}
