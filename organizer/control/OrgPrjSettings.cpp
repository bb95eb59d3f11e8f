/*
 * Moves three project dates and a state text between a plain record and the basket document, and
 * makes project numbers from a counter kept in the registry store. Reading sets the project date
 * first, because it is the fallback for the other two. Writing stores a date twice, as text in the
 * module's short format and as an ISO value, and reading prefers the ISO value. The number
 * generator does not touch the record: its state lives in the store, so a successful call changes
 * what the next one returns.
 */
#include "organizer/control/OrgPrjSettings.h"

#include "foundation/AppRegistry.h"
#include "foundation/FormatSettings.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"
#include "organizer/framework/cVANTBasketDOM.h"

#include <QDate>

#include <limits>

namespace {

const QString kValueDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kSetupSection = QStringLiteral("setup");

// A stored date: "value" in ISO form is authoritative, the user-locale "text" is read only when the value is
// missing or unreadable (projects of older versions, or edited by hand).
bool parseStoredDate(const QString& pValue, const QString& pText, QDateTime& pResult)
{
    // Empty or malformed text gives an invalid date, which is what sends the code on to the locale
    // text. If both fail, pResult is left untouched, so the caller's preset default survives.
    QDate date = QDate::fromString(pValue.trimmed(), kValueDateFormat);
    if (!date.isValid() && !tryStrToDate(pText, date, moduleFormatSettings()))
        return false;
    pResult = QDateTime(date, QTime(0, 0));
    return true;
}

} // namespace

void TOrgPrjSettings::readFromDOM(TVANTBasketDOM& pDOM, const QDateTime& pNow)
{
    const auto readDate = [&pDOM](const QString& pTextPath, const QString& pValuePath, QDateTime& pDate) {
        const QString textValue = pDOM.getNodeText(pDOM.queryNode(pTextPath, nullptr, true).get(), QString());
        QString isoValue;
        pDOM.query(pValuePath, nullptr, isoValue);
        // The result is ignored on purpose of the default: a date that does not read keeps the
        // value assigned just before the call.
        parseStoredDate(isoValue, textValue, pDate);
    };
    Date = pNow;
    readDate(OrgPaths::ProjectDateText, OrgPaths::ProjectDateValue, Date);
    State = pDOM.getNodeText(pDOM.queryNode(OrgPaths::ProjectStateText, nullptr, true).get(), QString());
    // This has to follow the reading of the project date. With a project date of 2024-03-05 and no
    // stored order date, the order date becomes 2024-03-05, not pNow.
    OrderDate = Date;
    readDate(OrgPaths::OrderDateText, OrgPaths::OrderDateValue, OrderDate);
    DeliveryDate = Date;
    readDate(OrgPaths::DeliveryDateText, OrgPaths::DeliveryDateValue, DeliveryDate);
}

void TOrgPrjSettings::writeToDOM(TVANTBasketDOM& pDOM) const
{
    const QString shortDate = moduleFormatSettings().ShortDateFormat;
    const auto put = [&pDOM](const QString& pPath, const QString& pText) {
        pDOM.setNodeText(pDOM.queryNode(pPath, nullptr, true).get(), pText);
    };
    const auto putDate = [&](const QString& pTextPath, const QString& pValuePath, const QDateTime& pDate) {
        // The text follows the short format in force at the time of writing; the ISO value still
        // reads after that format changes.
        put(pTextPath, pDate.date().toString(shortDate));
        put(pValuePath, pDate.date().toString(kValueDateFormat));
    };
    putDate(OrgPaths::ProjectDateText, OrgPaths::ProjectDateValue, Date);
    put(OrgPaths::ProjectStateText, State);
    putDate(OrgPaths::OrderDateText, OrgPaths::OrderDateValue, OrderDate);
    putDate(OrgPaths::DeliveryDateText, OrgPaths::DeliveryDateValue, DeliveryDate);
}

void TOrgPrjSettings::startNewProject(const QDateTime& pNow)
{
    Date = pNow;
    OrderDate = pNow;
    DeliveryDate = pNow;
}

QString TOrgPrjSettings::nextProjectNumber(TAppRegistry& pReg)
{
    if (!pReg.getBooleanKeyDef(kSetupSection, QStringLiteral("AutoPrjNum"), true))
        return QString();
    const int increment = pReg.getIntegerKeyDef(kSetupSection, QStringLiteral("NIIncrement"), 1);
    if (increment < 1) {
        // A step of 0 or less would hand out the same or an earlier number again.
        showError(translateText(QStringLiteral("The project number increment must be at least 1 (it is %1); "
                                               "no project number was generated."))
                      .arg(increment));
        return QString();
    }
    const int counter = pReg.getIntegerKeyDef(kSetupSection, QStringLiteral("NICounter"), 0);
    // The limit is tested by subtraction because counter + increment itself could overflow a
    // signed int, which is undefined. With a step of 5 the highest counter accepted is 2147483642,
    // which advances exactly to the maximum.
    if (counter > std::numeric_limits<int>::max() - increment) {
        // Raised inside a host event, the overflow would reach nobody; the user is told instead.
        showError(translateText(QStringLiteral("The project number counter (%1) cannot be increased any further; "
                                               "no project number was generated."))
                      .arg(counter));
        return QString();
    }
    QString number = pReg.getSettingKeyDef(kSetupSection, QStringLiteral("NIFormat"), QString());
    // The number shows the counter before the step: "PRJ#" with counter 7 and step 1 gives "PRJ7"
    // and leaves 8 in the store. Each "#" is replaced, so "A#-#" gives "A7-7".
    number.replace(QLatin1Char('#'), QString::number(counter));
    pReg.setIntegerKey(kSetupSection, QStringLiteral("NICounter"), counter + increment);
    return number;
}
