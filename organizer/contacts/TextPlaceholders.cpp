/*
 * Replaces placeholders in a text in three passes over one working copy: the general form for each
 * contact in list order, then the fixed codes, then the project dates. Since later passes search
 * the whole result, a value put in by an earlier pass or contact can itself contain a code that is
 * then replaced. Changing the order can therefore change the output.
 */
#include "organizer/contacts/TextPlaceholders.h"

#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/framework/cVANTBasketDOM.h"

namespace {

namespace K = ContactFieldKeys;

// The five fixed codes of a contact, in their replacing order: the code's last three letters and the field.
struct TFixedCode {
    const char16_t* Suffix;
    const QString* FieldKey;
};
// The tables hold addresses of the key strings, so no string is read until a text is expanded.
const TFixedCode kFixedCodes[] = {
    {u"LNM", &K::lastname}, {u"FNM", &K::firstname}, {u"ORG", &K::organization},
    {u"SLT", &K::salutation}, {u"TTL", &K::title},
};

// The contacts with fixed codes: the code's first letter and the contact key.
struct TPlaceholderContact {
    QChar Letter;
    const QString* ContactKey;
};
const TPlaceholderContact kFixedContacts[] = {
    {u'A', &ContactKeys::account},
    {u'D', &ContactKeys::dealer},
    {u'C', &ContactKeys::consultant},
};

struct TDateCode {
    const char16_t* Code;
    const QString* Path;
};
const TDateCode kDateCodes[] = {
    {u"#DPRJ#", &OrgPaths::ProjectDateText},
    {u"#DDLV#", &OrgPaths::DeliveryDateText},
    {u"#DORD#", &OrgPaths::OrderDateText},
};

// For the contact key "shipping" and the text "#shipping.street#", the opening has 10 characters,
// the closing "#" is at 16, and the field key is the 6 characters between. All 17 characters are
// replaced by the value.
void expandGeneral(QString& pText, const TBaseContactItem& pItem)
{
    const QString opening = u'#' + pItem.ContactKey() + u'.';
    qsizetype pos = 0;
    for (;;) {
        const qsizetype start = pText.indexOf(opening, pos, Qt::CaseSensitive);
        if (start < 0)
            return;
        const qsizetype keyStart = start + opening.size();
        const qsizetype closing = pText.indexOf(u'#', keyStart);
        if (closing < 0 || closing == keyStart)
            return;
        const QString value = pItem.getData(pText.mid(keyStart, closing - keyStart));
        pText.replace(start, closing - start + 1, value);
        // Continues behind the inserted value, so a value containing its own placeholder cannot
        // cause an endless loop.
        pos = start + value.size();
    }
}

} // namespace

QString expandTextPlaceholders(const QString& pText, const TBasketRolvane& pContacts, TVANTBasketDOM& pDOM)
{
    if (pText.isEmpty())
        return QString();
    QString text = pText;
    for (int i = 0; i < pContacts.count(); ++i)
        expandGeneral(text, *pContacts.getContact(i));

    for (const TPlaceholderContact& contact : kFixedContacts) {
        const TBaseContactItem* item = pContacts.getContact(*contact.ContactKey);
        // Skipping leaves the codes as typed, whereas a contact that is present replaces them even
        // with an empty value.
        if (!item)
            continue;
        for (const TFixedCode& code : kFixedCodes) {
            const QString placeholder = u'#' + contact.Letter + QString::fromUtf16(code.Suffix) + u'#';
            text.replace(placeholder, item->getData(*code.FieldKey), Qt::CaseSensitive);
        }
    }

    for (const TDateCode& date : kDateCodes) {
        // The true argument asks for the node to be created when missing, so expanding a text can
        // change the document.
        const com::ComPtr<WYICOM::DomNode> node = pDOM.queryNode(*date.Path, nullptr, true);
        text.replace(QString::fromUtf16(date.Code), pDOM.getNodeText(node.get(), QString()), Qt::CaseSensitive);
    }
    return text;
}
