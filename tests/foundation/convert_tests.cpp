// The currency converter over a locale configuration file: factors from direct and inverse rates, rates that are
// missing, unreadable or not above zero, the common conversion table, and the error box of a failed conversion.
#include "foundation/cInternat.h"

#include "tests/support/DocumentCompare.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class ConvertTest : public ::testing::Test {
protected:
    QString writeFile(const char* pName, const QByteArray& pContent)
    {
        const QString path = QString::fromStdString(dir.file(pName));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
        return path;
    }

    // A configuration whose "CURRENCY" section holds pRates.
    std::unique_ptr<TInternatMng> withRates(const QByteArray& pRates)
    {
        return std::make_unique<TInternatMng>(writeFile("locale.ini", "[CURRENCY]\n" + pRates), QString());
    }

    testenv::TempDir dir;
    testenv::MsgBoxAnswer boxes;
};

TEST_F(ConvertTest, FactorCases)
{
    const struct {
        const char* rates;
        TISOCurrency in;
        TISOCurrency out;
        double expected;
    } cases[] = {
        {"_EUR=1\nCHF=1.08\n", icEUR, icCHF, 1.08},
        {"EUR=2\nCHF=1.08\n", icEUR, icCHF, 0.54},          // inverse rate of the input
        {"_EUR=0.5\nEUR=4\nCHF=2\n", icEUR, icCHF, 1.0},    // the direct rate wins
        {"_eur=1\nchf=1.25\n", icEUR, icCHF, 1.25},         // names without regard to case
        {"_EUR=\nEUR=2\nCHF=1\n", icEUR, icCHF, 0.5},       // an empty direct rate falls back to the inverse
        {"", icUSD, icUSD, 1.0},                             // equal currencies need no rate
        {"EUR=0\nCHF=1.08\n", icEUR, icCHF, -1},            // inverse of zero
        {"_EUR=abc\nEUR=2\nCHF=1.08\n", icEUR, icCHF, -1},  // unreadable direct rate
        {"EUR=abc\nCHF=1.08\n", icEUR, icCHF, -1},          // unreadable inverse rate
        {"_EUR=1\nCHF=0\n", icEUR, icCHF, -1},              // a zero output rate
        {"_EUR=1\nCHF=-2\n", icEUR, icCHF, -1},             // a negative output rate
        {"_EUR=-1\nCHF=2\n", icEUR, icCHF, -1},             // a negative input rate
        {"_EUR=1\n", icEUR, icCHF, -1},                      // no output rate
        {"CHF=1.08\n", icEUR, icCHF, -1},                    // no input rate
        {"_EUR=1\nCHF=1\n", icInvalid, icCHF, -1},
        {"_EUR=1\nCHF=1\n", icEUR, icNull, -1},
    };
    for (const auto& c : cases) {
        const auto mng = withRates(c.rates);
        EXPECT_DOUBLE_EQ(mng->ConvertFactor(c.in, c.out), c.expected) << c.rates;
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ConvertTest, FailedConversionLeavesTheValueAndReportsOnRequest)
{
    const auto mng = withRates("_EUR=1\nCHF=0\nUSD=1.5\n");
    double value = 100;
    EXPECT_FALSE(mng->ConvertCurrency(&value, icEUR, icCHF, false));
    EXPECT_EQ(value, 100);
    EXPECT_EQ(boxes.count(), 0);

    EXPECT_FALSE(mng->ConvertCurrency(&value, icEUR, icCHF, true));
    EXPECT_EQ(value, 100);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().Text, QStringLiteral("Error cannot convert \"EUR\" to \"CHF\""));
    EXPECT_EQ(mng->ConvertCurrency(100.0, icEUR, icCHF, false), -1);

    EXPECT_TRUE(mng->ConvertCurrency(&value, icEUR, icUSD, true));
    EXPECT_DOUBLE_EQ(value, 150);
    EXPECT_DOUBLE_EQ(mng->ConvertCurrency(10.0, icEUR, icUSD, false), 15);
    EXPECT_DOUBLE_EQ(mng->ConvertCurrency(10.0, icCHF, icCHF, true), 10);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ConvertTest, CommonTableReplacesRatesInMemoryOnly)
{
    const QByteArray own = "[CURRENCY]\n_EUR=1\nCHF=1.08\n[TAX]\nDE=19\n";
    const QString cfg = writeFile("locale.ini", own);
    const QString common = writeFile("common.ini", "[CURRENCY]\nCHF=1.10\nUSD=1.2\n=5\n[TAX]\nDE=7\n");
    TInternatMng mng(cfg, common);
    EXPECT_DOUBLE_EQ(mng.ConvertFactor(icEUR, icCHF), 1.10);
    EXPECT_DOUBLE_EQ(mng.ConvertFactor(icEUR, icUSD), 1.2);
    EXPECT_EQ(mng.GetTaxKey(QStringLiteral("DE"), QString()), QStringLiteral("19"));
    EXPECT_EQ(mng.GetLangKey(QStringLiteral("missing"), QStringLiteral("def")), QStringLiteral("def"));

    mng.SetCurrKey(QStringLiteral("CHF"), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(mng.ConvertFactor(icEUR, icCHF), 2);
    EXPECT_EQ(mng.GetCurrKey(QStringLiteral("CHF"), QString()), QStringLiteral("2"));

    QFile file(cfg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_PRED_FORMAT2(testenv::sameDocument, own, file.readAll());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ConvertTest, MissingConfigurationIsReportedAndEmpty)
{
    const QString missing = QString::fromStdString(dir.file("none.ini"));
    TInternatMng mng(missing, QString::fromStdString(dir.file("nocommon.ini")));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().Text, QStringLiteral("File ") + missing + QStringLiteral(" not found!"));
    EXPECT_EQ(mng.ConvertFactor(icEUR, icCHF), -1);
    EXPECT_EQ(mng.ConvertFactor(icEUR, icEUR), 1);
    EXPECT_FALSE(QFile::exists(missing));
}

} // namespace
