/*
 * Translates between the generic element tree and the model in two mirrored halves, which must
 * agree on element and attribute names. Reading runs from projectFromXml down through settings,
 * basket and plug-in trees; small helpers turn attributes into typed values and end in fail() on a
 * bad one. projectFromXml owns the project while it is filled, so an exception from deep inside
 * discards it whole and no half-filled one gets out. Writing starts at projectToXml, leaves the
 * model unchanged and builds nodes by value, which each caller hangs into its own.
 */
#include "host/file/ProjectMapping.h"

#include "host/model/BasketItem.h"

#include <QLocale>

#include <cmath>

#include <functional>
#include <map>
#include <set>

namespace host::file {

namespace {

using Kind = XmlNode::Kind;

// Never returns, which lets boolean() end in a call to it without a return value. The position is
// that of the node passed, so the caller picks the place the user is sent to: the offending child
// where there is one, otherwise its container.
[[noreturn]] void fail(const XmlNode& at, const QString& message)
{
    throw XmlError(message, at.at);
}

QString tag(const QString& name)
{
    return QLatin1Char('<') + name + QLatin1Char('>');
}

// Attributes: each element accepts only the names it lists.
void checkAttributes(const XmlNode& element, std::initializer_list<const char*> allowed)
{
    // An unknown name is refused rather than skipped: the model has no place for it, so the next
    // save would drop it without notice.
    for (const auto& [name, value] : element.attributes) {
        bool known = false;
        for (const char* a : allowed)
            known = known || name == QLatin1String(a);
        if (!known)
            fail(element, QStringLiteral("unknown attribute \"%1\" in %2").arg(name, tag(element.name)));
    }
}

// An empty value counts as missing, so key="" fails like no key at all. The value comes back
// untrimmed.
QString requiredAttribute(const XmlNode& element, const char* name)
{
    const QString* value = element.attribute(QLatin1String(name));
    if (!value || value->isEmpty())
        fail(element, QStringLiteral("%1 needs the attribute \"%2\"").arg(tag(element.name), QLatin1String(name)));
    return *value;
}

// Absent and empty look the same to the caller: both give a string for which isEmpty() holds.
// Where the difference matters, element.attribute() is asked directly, as readBasket does for the
// currency.
QString optionalAttribute(const XmlNode& element, const char* name)
{
    const QString* value = element.attribute(QLatin1String(name));
    return value ? *value : QString();
}

// The fallback is returned as it is, without the range check; only a value from the file is
// tested.
double number(const XmlNode& element, const char* name, double fallback)
{
    const QString* value = element.attribute(QLatin1String(name));
    if (!value)
        return fallback;
    bool ok = false;
    // The C locale keeps the decimal point fixed, so "12.5" reads the same on a machine whose own
    // locale writes a decimal comma. The parser also accepts words such as "inf" and "nan", which
    // is why finiteness is tested beside ok.
    const double result = QLocale::c().toDouble(value->trimmed(), &ok);
    if (!ok || !std::isfinite(result))
        fail(element, QStringLiteral("the attribute \"%1\" of %2 is no number: \"%3\"")
                          .arg(QLatin1String(name), tag(element.name), *value));
    // A second test with its own message: "1e13" is a proper number and passes the check above,
    // but lies outside the range the model works with.
    if (!isBasketNumber(result))
        fail(element, QStringLiteral("the attribute \"%1\" of %2 is out of range (at most 1e12 either side of 0): "
                                     "\"%3\"")
                          .arg(QLatin1String(name), tag(element.name), *value));
    return result;
}

int integer(const XmlNode& element, const char* name, int fallback)
{
    const QString* value = element.attribute(QLatin1String(name));
    if (!value)
        return fallback;
    bool ok = false;
    // Base 10 and the range of int: "3.0" and "2147483648" both leave ok false and are refused,
    // not rounded or wrapped.
    const int result = value->trimmed().toInt(&ok);
    if (!ok)
        fail(element, QStringLiteral("the attribute \"%1\" of %2 is no whole number: \"%3\"")
                          .arg(QLatin1String(name), tag(element.name), *value));
    return result;
}

// Compares exactly, without trimming or folding case: "True" and " true" are refused. writeBool
// gives the two words accepted here.
bool boolean(const XmlNode& element, const char* name, bool fallback)
{
    const QString* value = element.attribute(QLatin1String(name));
    if (!value)
        return fallback;
    if (*value == QLatin1String("true") || *value == QLatin1String("1"))
        return true;
    if (*value == QLatin1String("false") || *value == QLatin1String("0"))
        return false;
    fail(element, QStringLiteral("the attribute \"%1\" of %2 is neither true nor false: \"%3\"")
                      .arg(QLatin1String(name), tag(element.name), *value));
}

QDateTime dateTime(const XmlNode& element, const char* name, const QDateTime& fallback)
{
    const QString* value = element.attribute(QLatin1String(name));
    if (!value)
        return fallback;
    // An impossible date, such as 30 February, gives an invalid QDateTime and so the same error as
    // text that is no date at all.
    const QDateTime result = QDateTime::fromString(*value, Qt::ISODate);
    if (!result.isValid())
        fail(element, QStringLiteral("the attribute \"%1\" of %2 is no date and time (yyyy-mm-ddThh:mm:ss): \"%3\"")
                          .arg(QLatin1String(name), tag(element.name), *value));
    return result;
}

// The text of an element that holds only text.
QString textOf(const XmlNode& element)
{
    checkAttributes(element, {});
    for (const auto& child : element.children)
        if (child.kind == Kind::Element)
            fail(child, QStringLiteral("%1 holds only text").arg(tag(element.name)));
    return element.childText();
}

// Walks the element children of a container; text beside them is refused.
void forEachElement(const XmlNode& container, const std::function<void(const XmlNode&)>& visit)
{
    // Whitespace between the children is passed over, as is the empty text that parseXml puts into
    // <a></a>. Any other text is reported at the container, because a text node has no column of
    // its own.
    for (const auto& child : container.children) {
        if (child.kind == Kind::Text) {
            if (!child.text.trimmed().isEmpty())
                fail(container, QStringLiteral("%1 holds no text").arg(tag(container.name)));
            continue;
        }
        visit(child);
    }
}

// For the last branch of each reader's name chain: a name that no branch took ends here, so a new
// element needs a branch or a table row before files may contain it.
[[noreturn]] void unknownElement(const XmlNode& element, const XmlNode& container)
{
    fail(element, QStringLiteral("unknown element %1 in %2").arg(tag(element.name), tag(container.name)));
}

// Writes the fewest digits that read back to the same double: 0.1 becomes "0.1", with no rounding
// tail. Large values may take an exponent, as in "1e+12", which number() reads too.
QString writeNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString writeBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Whole seconds only; a fraction of a second is not written. A UTC time ends in Z, while a local
// time carries no offset and is read back as local time.
QString writeDate(const QDateTime& value)
{
    return value.toString(Qt::ISODate);
}

// ---- settings ----

struct TextField {
    // The element name in the file, paired with the member it fills. Reader and writer walk the
    // same table, so a row added here is both read and saved; renaming an entry makes existing
    // files with the old name fail as unknown.
    const char* name;
    QString ProjectSettingsData::*member;
};
// The order here is the order in a written file. Reading looks each child up by name and takes
// them in any order.
const TextField kSettingsFields[] = {
    {"projectName", &ProjectSettingsData::projectName},
    {"projectNumber", &ProjectSettingsData::projectNumber},
    {"personInCharge", &ProjectSettingsData::personInCharge},
    {"externalRefNumber", &ProjectSettingsData::externalRefNumber},
    {"externalRefText", &ProjectSettingsData::externalRefText},
    {"description", &ProjectSettingsData::description},
    {"customerNumber", &ProjectSettingsData::customerNumber},
};

// The same pairing as TextField, for members of ProjectAddress; the pointer-to-member type
// differs, so the two tables cannot be one.
struct AddressField {
    const char* name;
    QString ProjectAddress::*member;
};
const AddressField kAddressFields[] = {
    {"salutation", &ProjectAddress::salutation}, {"firstName", &ProjectAddress::firstName},
    {"lastName", &ProjectAddress::lastName},     {"organization", &ProjectAddress::organization},
    {"department", &ProjectAddress::department}, {"jobFunction", &ProjectAddress::jobFunction},
    {"street", &ProjectAddress::street},         {"city", &ProjectAddress::city},
    {"state", &ProjectAddress::state},           {"postCode", &ProjectAddress::postCode},
    {"poBox", &ProjectAddress::poBox},           {"postCode2", &ProjectAddress::postCode2},
    {"poBox2", &ProjectAddress::poBox2},         {"country", &ProjectAddress::country},
    {"language", &ProjectAddress::language},     {"phone", &ProjectAddress::phone},
    {"mobile", &ProjectAddress::mobile},         {"fax", &ProjectAddress::fax},
    {"email", &ProjectAddress::email},
};

void readAddress(const XmlNode& element, ProjectAddress& address)
{
    checkAttributes(element, {});
    forEachElement(element, [&](const XmlNode& child) {
        for (const auto& field : kAddressFields) {
            if (child.name == QLatin1String(field.name)) {
                // The return leaves only the lambda, so the walk goes on with the next child;
                // without it each known element would fall through to unknownElement. A missing
                // field keeps the value the address already had.
                address.*field.member = textOf(child);
                return;
            }
        }
        unknownElement(child, element);
    });
}

void readSettings(const XmlNode& element, ProjectSettingsData& settings)
{
    checkAttributes(element, {});
    forEachElement(element, [&](const XmlNode& child) {
        // The address is the one child with structure of its own, so it is handled before the
        // table of plain texts.
        if (child.name == QLatin1String("address")) {
            readAddress(child, settings.address);
            return;
        }
        for (const auto& field : kSettingsFields) {
            if (child.name == QLatin1String(field.name)) {
                settings.*field.member = textOf(child);
                return;
            }
        }
        unknownElement(child, element);
    });
}

XmlNode writeSettings(const ProjectSettingsData& settings)
{
    XmlNode element = XmlNode::element(QStringLiteral("settings"));
    // Every field is written, an empty one as an empty element, so the file shows the full set of
    // names and an empty text overwrites any default on reading.
    for (const auto& field : kSettingsFields)
        element.addTextElement(QLatin1String(field.name), settings.*field.member);
    XmlNode& address = element.addElement(QStringLiteral("address"));
    for (const auto& field : kAddressFields)
        address.addTextElement(QLatin1String(field.name), settings.address.*field.member);
    return element;
}

// ---- basket ----

QString currencyCode(const XmlNode& element, const char* name)
{
    const QString code = requiredAttribute(element, name);
    // The code is kept as written, without a change of case, so "eur" and "EUR" count as two
    // currencies in the list readBasket builds.
    if (code.size() != 3 || !std::all_of(code.begin(), code.end(), [](QChar c) { return c.isLetter(); }))
        fail(element, QStringLiteral("\"%1\" is no currency code (three letters)").arg(code));
    return code;
}

DiscountLine readDiscount(const XmlNode& element)
{
    checkAttributes(element, {"text", "visible", "value"});
    // The empty text that parseXml adds for <a></a> counts as a child too, so the element must be
    // self-closed. writeDiscount adds no child, and libxml2 writes such an element in that form.
    if (!element.children.empty())
        fail(element, QStringLiteral("%1 holds nothing").arg(tag(element.name)));
    // The values must stand in the order of DiscountLine's members: text, visible, value. A
    // discount without "visible" is shown.
    return {optionalAttribute(element, "text"), boolean(element, "visible", true), number(element, "value", 0)};
}

Article readArticle(const XmlNode& element)
{
    checkAttributes(element, {"manufacturer", "series", "base-number", "variant-code"});
    Article article;
    article.manufacturerId = optionalAttribute(element, "manufacturer");
    article.seriesId = optionalAttribute(element, "series");
    article.baseArticleNumber = optionalAttribute(element, "base-number");
    article.variantCode = optionalAttribute(element, "variant-code");
    forEachElement(element, [&](const XmlNode& child) {
        if (child.name == QLatin1String("number")) {
            checkAttributes(child, {"kind"});
            // The fallback 0 lies outside 1 to 3, so a missing kind fails the range check just as
            // kind="4" does.
            const int kind = integer(child, "kind", 0);
            if (kind < 1 || kind > 3)
                fail(child, QStringLiteral("<number> needs a kind from 1 to 3"));
            // textOf() would refuse the "kind" attribute, so its check for child elements is
            // repeated here.
            for (const auto& text : child.children)
                if (text.kind == Kind::Element)
                    fail(text, QStringLiteral("<number> holds only text"));
            // Kinds count from 1, the array from 0: <number kind="2">AB</number> sets
            // numberTexts[1] to "AB". The range check above keeps the index within 0 to 2.
            article.numberTexts[static_cast<std::size_t>(kind - 1)] = child.childText();
        } else if (child.name == QLatin1String("short-text")) {
            article.shortText = textOf(child);
        } else if (child.name == QLatin1String("long-text")) {
            article.longText = textOf(child);
        } else if (child.name == QLatin1String("variant-text")) {
            article.variantText = textOf(child);
        } else if (child.name == QLatin1String("features")) {
            checkAttributes(child, {});
            // Set even when <features/> is empty, so an article with an empty feature list stays
            // distinct from one with no list; writeItem writes the element by this flag, not by
            // the number of features.
            article.hasFeatureList = true;
            forEachElement(child, [&](const XmlNode& feature) {
                if (feature.name != QLatin1String("feature"))
                    unknownElement(feature, child);
                checkAttributes(feature, {"name-key", "name", "value-key", "value", "flags"});
                // Filled by position, so the order must follow the feature's members: nameKey,
                // name, valueKey, value, flags.
                article.features.push_back({optionalAttribute(feature, "name-key"), optionalAttribute(feature, "name"),
                                            optionalAttribute(feature, "value-key"),
                                            optionalAttribute(feature, "value"), integer(feature, "flags", 0)});
            });
        } else {
            unknownElement(child, element);
        }
    });
    return article;
}

// One <item> feeds two parts of the model: data goes to the basket and row to the view. They are
// joined by the item key, which both hold.
struct ReadItem {
    ItemRecord data;
    ViewRow row;
};

ReadItem readItem(const XmlNode& element)
{
    checkAttributes(element, {"key", "view-id", "parent", "type", "position", "quantity"});
    ReadItem item;
    item.data.key = requiredAttribute(element, "key");
    item.row.viewId = requiredAttribute(element, "view-id");
    // The row gets its own copy of the key, so it still names the item after readBasket has moved
    // data away.
    item.row.itemKey = item.data.key;
    item.row.parentId = optionalAttribute(element, "parent");
    item.data.type = integer(element, "type", 0);
    item.data.position = optionalAttribute(element, "position");
    // An item without a quantity counts as one piece, not none.
    item.data.quantity = number(element, "quantity", 1);
    auto& calc = item.data.calculation;
    forEachElement(element, [&](const XmlNode& child) {
        const QString& n = child.name;
        if (n == QLatin1String("text")) {
            item.data.text = textOf(child);
        } else if (n == QLatin1String("article")) {
            // Tested before reading, because a second <article> would otherwise replace the first
            // without notice.
            if (item.data.article)
                fail(child, QStringLiteral("an item has one <article>"));
            item.data.article = readArticle(child);
        } else if (n == QLatin1String("property")) {
            checkAttributes(child, {"key", "value"});
            const QString key = requiredAttribute(child, "key");
            // Looks among the properties read so far, so the second of two equal keys is the one
            // reported. The value may be missing and is then empty.
            if (item.data.property(key))
                fail(child, QStringLiteral("the item already has the property \"%1\"").arg(key));
            item.data.properties.emplace_back(key, optionalAttribute(child, "value"));
        } else if (n == QLatin1String("prices")) {
            checkAttributes(child, {"list", "purchase-net", "purchase-gross"});
            calc.listPrice = number(child, "list", 0);
            calc.purchaseNet = number(child, "purchase-net", 0);
            calc.purchaseGross = number(child, "purchase-gross", 0);
        } else if (n == QLatin1String("purchase-condition") || n == QLatin1String("sales-condition")) {
            // Conditions are repeated elements, one number each, appended in file order. writeItem
            // writes them in list order, so their sequence survives a load and save.
            checkAttributes(child, {"value"});
            (n == QLatin1String("purchase-condition") ? calc.purchaseConditions : calc.salesConditions)
                .push_back(number(child, "value", 0));
        } else if (n == QLatin1String("customer-discount")) {
            calc.customerDiscounts.push_back(readDiscount(child));
        } else if (n == QLatin1String("vendor-discount")) {
            calc.vendorDiscounts.push_back(readDiscount(child));
        } else {
            unknownElement(child, element);
        }
    });
    return item;
}

// Takes the whole project, not just the basket, because each item also adds a row to the view.
void readBasket(const XmlNode& element, Project& project)
{
    checkAttributes(element, {"currency", "vat"});
    Basket& basket = project.basket;
    // Absent and empty differ here: without the attribute the basket keeps the currency it was
    // created with, while currency="" reaches requiredAttribute and is refused.
    if (element.attribute(QStringLiteral("currency")))
        basket.currency = currencyCode(element, "currency");
    basket.vat = number(element, "vat", basket.vat);
    bool listed = false;
    forEachElement(element, [&](const XmlNode& child) {
        if (child.name == QLatin1String("currency")) {
            checkAttributes(child, {"code"});
            // The first <currency> clears the list a new basket starts with, and later ones add to
            // it; a file that lists none keeps that initial list. Repeats are dropped: EUR, USD,
            // EUR gives EUR, USD.
            if (!listed)
                basket.currencies.clear();
            listed = true;
            const QString code = currencyCode(child, "code");
            if (!basket.currencies.contains(code))
                basket.currencies << code;
        } else if (child.name == QLatin1String("header")) {
            checkAttributes(child, {});
            forEachElement(child, [&](const XmlNode& line) {
                if (line.name != QLatin1String("line"))
                    unknownElement(line, child);
                checkAttributes(line, {"group", "kind", "amount", "total", "label"});
                const int group = integer(line, "group", -1);
                // Checked before the group is used to pick a list in the header, so no line is
                // stored under a group outside the range.
                if (group < Basket::kFirstHeaderGroup || group > Basket::kLastHeaderGroup)
                    fail(line, QStringLiteral("<line> needs a group from %1 to %2")
                                   .arg(Basket::kFirstHeaderGroup)
                                   .arg(Basket::kLastHeaderGroup));
                // Filled by position: kind, amount, total, label. Lines keep their file order
                // within a group, but lines of interleaved groups are saved group by group.
                basket.header[group].push_back({integer(line, "kind", 0), number(line, "amount", 0),
                                                number(line, "total", 0), optionalAttribute(line, "label")});
            });
        } else if (child.name == QLatin1String("item")) {
            ReadItem item = readItem(child);
            try {
                // The row goes in before the item, whose data is moved away by the second call. If
                // addItem throws, the row is already in the view; that does no harm, since the
                // error leaves projectFromXml and the project is discarded.
                project.view.addRow(item.row);
                project.basket.addItem(std::move(item.data));
            } catch (const ModelError& e) {
                // The model knows no file positions, so its error is raised again as one at the
                // <item> element.
                fail(child, QString::fromStdString(e.what()));
            }
        } else {
            unknownElement(child, element);
        }
    });
}

XmlNode writeDiscount(const char* name, const DiscountLine& line)
{
    XmlNode element = XmlNode::element(QLatin1String(name));
    element.setAttribute(QStringLiteral("text"), line.text);
    element.setAttribute(QStringLiteral("visible"), writeBool(line.visible));
    element.setAttribute(QStringLiteral("value"), writeNumber(line.value));
    return element;
}

XmlNode writeItem(const ItemRecord& item, const ViewRow& row)
{
    XmlNode element = XmlNode::element(QStringLiteral("item"));
    element.setAttribute(QStringLiteral("key"), item.key);
    element.setAttribute(QStringLiteral("view-id"), row.viewId);
    // Left out for a row with no parent; readItem turns the missing attribute back into an empty
    // id.
    if (!row.parentId.isEmpty())
        element.setAttribute(QStringLiteral("parent"), row.parentId);
    element.setAttribute(QStringLiteral("type"), QString::number(item.type));
    element.setAttribute(QStringLiteral("position"), item.position);
    element.setAttribute(QStringLiteral("quantity"), writeNumber(item.quantity));
    element.addTextElement(QStringLiteral("text"), item.text);
    if (item.article) {
        const Article& a = *item.article;
        XmlNode& article = element.addElement(QStringLiteral("article"));
        article.setAttribute(QStringLiteral("manufacturer"), a.manufacturerId);
        article.setAttribute(QStringLiteral("series"), a.seriesId);
        article.setAttribute(QStringLiteral("base-number"), a.baseArticleNumber);
        article.setAttribute(QStringLiteral("variant-code"), a.variantCode);
        // All three numbers are written, also the empty ones, each with its kind. The reader goes
        // by that kind, not by the order.
        for (int kind = 1; kind <= 3; ++kind) {
            XmlNode& number = article.addElement(QStringLiteral("number"));
            number.setAttribute(QStringLiteral("kind"), QString::number(kind));
            const QString& text = a.numberTexts[static_cast<std::size_t>(kind - 1)];
            if (!text.isEmpty())
                number.add(XmlNode::textNode(text));
        }
        article.addTextElement(QStringLiteral("short-text"), a.shortText);
        article.addTextElement(QStringLiteral("long-text"), a.longText);
        article.addTextElement(QStringLiteral("variant-text"), a.variantText);
        if (a.hasFeatureList) {
            XmlNode& features = article.addElement(QStringLiteral("features"));
            for (const auto& f : a.features) {
                XmlNode& feature = features.addElement(QStringLiteral("feature"));
                feature.setAttribute(QStringLiteral("name-key"), f.nameKey);
                feature.setAttribute(QStringLiteral("name"), f.name);
                feature.setAttribute(QStringLiteral("value-key"), f.valueKey);
                feature.setAttribute(QStringLiteral("value"), f.value);
                feature.setAttribute(QStringLiteral("flags"), QString::number(f.flags));
            }
        }
    }
    for (const auto& [key, value] : item.properties) {
        XmlNode& property = element.addElement(QStringLiteral("property"));
        property.setAttribute(QStringLiteral("key"), key);
        property.setAttribute(QStringLiteral("value"), value);
    }
    const auto& calc = item.calculation;
    // Written for every item, even when the prices are 0. The reference is used up before the next
    // child is added to the item, as add() may move earlier children.
    XmlNode& prices = element.addElement(QStringLiteral("prices"));
    prices.setAttribute(QStringLiteral("list"), writeNumber(calc.listPrice));
    prices.setAttribute(QStringLiteral("purchase-net"), writeNumber(calc.purchaseNet));
    prices.setAttribute(QStringLiteral("purchase-gross"), writeNumber(calc.purchaseGross));
    for (double v : calc.purchaseConditions)
        element.addElement(QStringLiteral("purchase-condition")).setAttribute(QStringLiteral("value"), writeNumber(v));
    for (double v : calc.salesConditions)
        element.addElement(QStringLiteral("sales-condition")).setAttribute(QStringLiteral("value"), writeNumber(v));
    for (const auto& line : calc.customerDiscounts)
        element.add(writeDiscount("customer-discount", line));
    for (const auto& line : calc.vendorDiscounts)
        element.add(writeDiscount("vendor-discount", line));
    return element;
}

XmlNode writeBasket(const Project& project)
{
    const Basket& basket = project.basket;
    XmlNode element = XmlNode::element(QStringLiteral("basket"));
    element.setAttribute(QStringLiteral("currency"), basket.currency);
    element.setAttribute(QStringLiteral("vat"), writeNumber(basket.vat));
    for (const auto& code : basket.currencies)
        element.addElement(QStringLiteral("currency")).setAttribute(QStringLiteral("code"), code);
    XmlNode& header = element.addElement(QStringLiteral("header"));
    for (const auto& [group, lines] : basket.header) {
        for (const auto& l : lines) {
            XmlNode& line = header.addElement(QStringLiteral("line"));
            line.setAttribute(QStringLiteral("group"), QString::number(group));
            line.setAttribute(QStringLiteral("kind"), QString::number(l.kind));
            line.setAttribute(QStringLiteral("amount"), writeNumber(l.amount));
            line.setAttribute(QStringLiteral("total"), writeNumber(l.total));
            line.setAttribute(QStringLiteral("label"), l.label);
        }
    }
    // Items are written in the order of the view's rows, and reading adds the rows in that same
    // order. A row whose key finds no item in the basket is left out.
    for (const auto& row : project.view.rows())
        if (const auto item = basket.item(row.itemKey))
            element.add(writeItem(*item, row));
    return element;
}

// ---- plug-in data ----

void readTree(const XmlNode& element, TreeNode& document, TreeNode& into)
{
    // Copies the children of element below into, creating nodes from document, the one that owns
    // the target. Nothing is checked against a list of names: the content belongs to the plug-in,
    // and only the tree itself can refuse a part of it.
    for (const auto& child : element.children) {
        try {
            if (child.kind == Kind::Text) {
                into.appendChild(document.createText(child.text));
                continue;
            }
            auto node = document.createElement(child.name);
            for (const auto& [name, value] : child.attributes)
                node->setAttribute(name, value);
            into.appendChild(node);
            readTree(child, document, *node);
        } catch (const TreeError& e) {
            // Text has no column, so its error points at the enclosing element. An error from a
            // deeper level is already an XmlError and passes this catch unchanged, keeping the
            // innermost position.
            fail(child.kind == Kind::Text ? element : child, QString::fromStdString(e.what()));
        }
    }
}

XmlNode writeTree(const TreeNode& node)
{
    if (node.kind() == TreeNode::Kind::Text)
        return XmlNode::textNode(node.data());
    XmlNode element = XmlNode::element(node.name());
    // Attributes are taken over as a whole, in their order; uniqueness of names is left to the
    // source node.
    element.attributes = node.attributes();
    for (const auto& child : node.children())
        element.add(writeTree(*child));
    return element;
}

} // namespace

std::unique_ptr<Project> projectFromXml(const XmlNode& root)
{
    if (root.name != QLatin1String("project"))
        fail(root, QStringLiteral("a project file starts with <project>, not %1").arg(tag(root.name)));
    checkAttributes(root, {"version", "created", "modified"});
    const int version = integer(root, "version", 0);
    // A missing version reads as 0 and is refused here too. Raising kProjectFileVersion makes this
    // test reject files of the former number, so reading those would need a branch of its own.
    if (version != kProjectFileVersion)
        fail(root, QStringLiteral("the project file version %1 is not supported (this host reads version %2)")
                       .arg(optionalAttribute(root, "version"))
                       .arg(kProjectFileVersion));
    auto project = std::make_unique<Project>();
    project->created = dateTime(root, "created", project->created);
    // Falls back to the created time read just above, so the two lines must stay in this order.
    project->modified = dateTime(root, "modified", project->created);
    std::set<QString> seen;
    forEachElement(root, [&](const XmlNode& child) {
        const bool single = child.name == QLatin1String("settings") || child.name == QLatin1String("basket");
        // insert() reports false for a name already present, which catches the second <settings>
        // or <basket>. Plug-in data may appear many times and is told apart by key below.
        if (single && !seen.insert(child.name).second)
            fail(child, QStringLiteral("a project has one %1").arg(tag(child.name)));
        if (child.name == QLatin1String("settings")) {
            readSettings(child, project->settings);
        } else if (child.name == QLatin1String("basket")) {
            readBasket(child, *project);
        } else if (child.name == QLatin1String("plugin-data")) {
            const QString key = requiredAttribute(child, "key");
            // The call with false serves as a lookup for a key already read; the one with true
            // below yields the root to fill. In the other order every key would look like a
            // duplicate.
            if (project->pluginData(key, false))
                fail(child, QStringLiteral("the plug-in data \"%1\" appears twice").arg(key));
            // Hides the outer root, the XML element, within this branch only; the unknownElement
            // call below still means the outer one.
            auto root = project->pluginData(key, true);
            try {
                // All attributes go to the tree's root, "key" included. projectToXml skips that
                // one on the way back and writes the key under which the project holds the tree.
                for (const auto& [name, value] : child.attributes)
                    root->setAttribute(name, value);
            } catch (const TreeError& e) {
                fail(child, QString::fromStdString(e.what()));
            }
            readTree(child, *root->ownerDocument(), *root);
        } else {
            unknownElement(child, root);
        }
    });
    // Comes last, after every change that reading made to the project.
    project->clearModified();
    return project;
}

XmlNode projectToXml(const Project& project)
{
    XmlNode root = XmlNode::element(QStringLiteral("project"));
    root.setAttribute(QStringLiteral("version"), QString::number(kProjectFileVersion));
    root.setAttribute(QStringLiteral("created"), writeDate(project.created));
    root.setAttribute(QStringLiteral("modified"), writeDate(project.modified));
    root.add(writeSettings(project.settings));
    root.add(writeBasket(project));
    for (const auto& [key, document] : project.pluginDocuments()) {
        XmlNode data = XmlNode::element(QStringLiteral("plugin-data"));
        data.setAttribute(QStringLiteral("key"), key);
        // A document without a root element still gives a <plugin-data> with its key, so the entry
        // itself is not lost.
        if (const auto element = document->documentElement()) {
            // The key names the tree whatever a plug-in did to the root's attributes.
            for (const auto& [name, value] : element->attributes())
                if (name != QLatin1String("key"))
                    data.setAttribute(name, value);
            for (const auto& child : element->children())
                data.add(writeTree(*child));
        }
        root.add(std::move(data));
    }
    return root;
}

} // namespace host::file
