// The currency frame on the stand-in host: which currencies it offers for the application's and the basket's
// lists, that only a user's pick switches the basket's currency (at once, also when the dialog is then closed),
// a host without the basket's currency list, and a host that refuses a pick.

#include "tests/support/UnhandledErrors.h"
#include "tests/organizer/ui/frames_fixture.h"

#include "tests/organizer/client_hostspy.h"

#include "organizer/ui/frmCurSelect.h"

#include <QComboBox>
#include <QTest>

namespace {

using frametest::FramesTest;

// Reads the entries in display order, so comparing the result with a list checks the sorting as
// well as the content.
QStringList entries(const QComboBox& pBox)
{
    QStringList texts;
    for (int i = 0; i < pBox.count(); ++i)
        texts.append(pBox.itemText(i));
    return texts;
}

class CurrencyFrame : public FramesTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it creates the host and the globals and attaches the
        // basket; the frame is built only after that.
        FramesTest::SetUp();
        frame = new TframeCurSelect;
        // The dialog's layout takes the frame over, so the raw pointer is never deleted here and
        // dies with the dialog.
        hostDialog(frame);
    }

    void setHost(bool pRestrict, const QStringList& pApp, const QStringList& pBasket, const QString& pCurrent)
    {
        host->app.restrictCurrencies = pRestrict;
        host->app.currencies = pApp;
        project().basket.currencies = pBasket;
        project().basket.currency = pCurrent;
    }
    int currencyWrites() const
    {
        return static_cast<int>(host->app.callLog().callsOf(QStringLiteral("BasketConfig.put_Currency")).size());
    }
    QComboBox& box() { return *frame->cbxCurrenecies; }

    TframeCurSelect* frame = nullptr;
};

// The application offers EUR, USD and CHF throughout. Restricted cases expect the codes found in
// both lists, unrestricted ones the basket's own codes, in each case sorted and with a missing
// current currency added: EUR and CHF with GBP current give CHF, EUR, GBP. A current "eur" matches
// EUR and adds no second entry. Without Basket2 just the current currency is left.
TEST_F(CurrencyFrame, OffersTheBasketsCurrenciesAndSelectsTheCurrentOne)
{
    const QStringList app{"EUR", "USD", "CHF"};
    const struct {
        const char* name;
        bool restrict;
        QStringList basket;
        const char* current;
        bool refuseBasket2;
        QStringList expected;
    } cases[] = {
        {"restricted to both lists", true, {"EUR", "CHF"}, "EUR", false, {"CHF", "EUR"}},
        {"restricted, current in neither", true, {"EUR", "CHF"}, "GBP", false, {"CHF", "EUR", "GBP"}},
        {"unrestricted: the basket's codes", false, {"USD", "JPY", "EUR"}, "EUR", false, {"EUR", "JPY", "USD"}},
        {"unrestricted, current in neither", false, {"USD", "EUR"}, "SEK", false, {"EUR", "SEK", "USD"}},
        {"current in other letter case", false, {"EUR", "USD"}, "eur", false, {"EUR", "USD"}},
        {"no Basket2, restricted", true, {"EUR", "CHF"}, "CHF", true, {"CHF"}},
        {"no Basket2, unrestricted", false, {"EUR", "CHF"}, "EUR", true, {"EUR"}},
    };
    clienttest::TSpyState state;
    const auto spy = clienttest::makeHostSpy(host->comHost.application().get(), state);
    // Attaching again replaces the plain host from SetUp with the spy, whose state lets each case
    // switch Basket2 off or on.
    attach(spy.get());
    for (const auto& c : cases) {
        setHost(c.restrict, app, c.basket, QString::fromLatin1(c.current));
        state.refuseBasket2 = c.refuseBasket2;
        frame->showCurrency();
        EXPECT_EQ(entries(box()), c.expected) << c.name;
        EXPECT_EQ(box().currentText().compare(QLatin1String(c.current), Qt::CaseInsensitive), 0) << c.name;
        EXPECT_EQ(boxes.count(), 0) << c.name;
    }
    EXPECT_EQ(currencyWrites(), 0) << "filling never writes the currency";
}

TEST_F(CurrencyFrame, APickSwitchesTheBasketAtOnceAndClosingKeepsIt)
{
    setHost(true, {"EUR", "USD", "CHF"}, {"EUR", "CHF", "USD"}, "EUR");
    frame->showCurrency();
    ASSERT_EQ(entries(box()), (QStringList{"CHF", "EUR", "USD"}));
    box().setCurrentIndex(0); // from the program: no pick
    EXPECT_EQ(currencyWrites(), 0);
    // Back to EUR, so that the Down key moves from index 1 to index 2, which is USD.
    box().setCurrentIndex(1);
    testenv::saveScreenshot(dialog.get(), QStringLiteral("frmCurSelect"));

    box().setFocus();
    // QComboBox emits activated for a key press but not for setCurrentIndex, which is how a user's
    // pick differs from the two calls above.
    QTest::keyClick(&box(), Qt::Key_Down);
    EXPECT_EQ(box().currentText(), QStringLiteral("USD"));
    EXPECT_EQ(project().basket.currency, QStringLiteral("USD")) << "before the dialog closes";
    EXPECT_EQ(currencyWrites(), 1);

    dialog->close();
    EXPECT_EQ(project().basket.currency, QStringLiteral("USD"));
}

TEST_F(CurrencyFrame, AHostRefusingThePickReportsItAndKeepsTheCurrency)
{
    testenv::UnhandledErrors unhandled;
    // The lists are unrestricted so that EURO, missing from the application's list, is still
    // offered; it sorts after EUR, one Down key away.
    setHost(false, {"EUR"}, {"EUR", "EURO"}, "EUR");
    frame->showCurrency();
    box().setFocus();
    QTest::keyClick(&box(), Qt::Key_Down);
    ASSERT_EQ(box().currentText(), QStringLiteral("EURO"));
    EXPECT_EQ(project().basket.currency, QStringLiteral("EUR"));
    // The host's error reaches the module's handler of unhandled errors (the bug report in the server).
    ASSERT_EQ(unhandled.received().size(), 1);
    EXPECT_TRUE(unhandled.received().front().contains(QStringLiteral("is no currency code")))
        << unhandled.received().front().toStdString();
}

} // namespace
