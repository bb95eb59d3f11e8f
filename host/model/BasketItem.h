#pragma once
// The plain data of one basket item: type, position, text, quantity, properties, the article identity and texts,
// and the item calculation with its discount lines. Shared by the basket model, the host's COM objects and the
// project file. Values only; QtCore only.

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace host {

// Host item type number of text items (they carry no article and get no discounts).
inline constexpr int kTextItemType = 14;

// Every number the basket holds (quantities, prices, percents, amounts) lies within this magnitude, so that the
// basket's totals, products and sums of such numbers, stay finite.
inline constexpr double kLargestBasketNumber = 1e12;
inline bool isBasketNumber(double value)
{
    return value >= -kLargestBasketNumber && value <= kLargestBasketNumber; // false for NaN too
}

struct DiscountLine {
    QString text;
    bool visible = true; // a new line is visible
    double value = 0;    // percent
};

struct ArticleFeature {
    QString nameKey;
    QString name;
    QString valueKey;
    QString value;
    int flags = 0;
};

struct Article {
    QString manufacturerId;
    QString seriesId;
    QString baseArticleNumber;
    QString variantCode;
    std::array<QString, 3> numberTexts; // article number texts of kinds 1, 2, 3
    QString shortText;
    QString longText;
    QString variantText;
    bool hasFeatureList = false; // an article without one does not offer the feature view
    std::vector<ArticleFeature> features;
};

struct ItemCalculationData {
    double listPrice = 0;
    double purchaseNet = 0;
    double purchaseGross = 0;
    std::vector<double> purchaseConditions; // relative values, percent
    std::vector<double> salesConditions;
    std::vector<DiscountLine> customerDiscounts;
    std::vector<DiscountLine> vendorDiscounts;
};

struct ItemRecord {
    QString key; // the item's key in the basket (not the view id)
    int type = 0;
    QString position;
    QString text;
    double quantity = 1;
    std::vector<std::pair<QString, QString>> properties; // looked up by exact key
    std::optional<Article> article;
    ItemCalculationData calculation;

    const QString* property(const QString& name) const
    {
        for (const auto& [k, v] : properties)
            if (k == name)
                return &v;
        return nullptr;
    }
};

// One line of the basket's header calculation.
struct HeaderLine {
    int kind = 0;
    double amount = 0;
    double total = 0;
    QString label;
};

} // namespace host
