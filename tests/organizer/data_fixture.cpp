/*
 * Ties the DOM wrapper to the host's application for the length of a test and turns node trees
 * into one-line strings to compare. dump and dumpChildren call each other down the tree, so an
 * element a holding an element b with the text x reads a(b("x")). The destructor parts the wrapper
 * from the application while both still exist.
 */
#include "tests/organizer/data_fixture.h"

#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "tests/support/ComProbes.h"

using com::ComPtr;
using com::OleCheck;
using WYICOM::DomNode;

namespace {

QString quoted(const com::BStr& pText)
{
    return u'"' + comprobe::qstring(pText.get()) + u'"';
}

} // namespace

BasketDataTest::BasketDataTest() : host(std::make_unique<orgtest::THostSession>())
{
    dom.setBasket(host->comHost.application().get());
}

BasketDataTest::~BasketDataTest()
{
    dom.setBasket(nullptr);
}

void BasketDataTest::closeProject()
{
    ASSERT_TRUE(host->app.closeProject());
}

QString BasketDataTest::dump(DomNode* pNode)
{
    // Text nodes are told apart by their interface, and end the recursion.
    if (const auto text = ComPtr<DomNode>(pNode).try_query<WYICOM::DomCharacterData>()) {
        com::BStr data;
        OleCheck(text->get_data(data.put()));
        return quoted(data);
    }
    QString out = TVANTBasketDOM::nodeName(pNode);
    const QString children = dumpChildren(pNode);
    if (!TVANTBasketDOM::childNodes(pNode).empty())
        out += u'(' + children + u')';
    return out;
}

QString BasketDataTest::dumpChildren(DomNode* pNode)
{
    QStringList parts;
    for (const auto& child : TVANTBasketDOM::childNodes(pNode))
        parts.append(dump(child.get()));
    return parts.join(u' ');
}

bool BasketDataTest::sameNode(DomNode* pA, DomNode* pB)
{
    // Null matches nothing, not even another null.
    if (!pA || !pB)
        return false;
    // COM promises one pointer per object for IUnknown only, so both nodes are compared through
    // it.
    const auto a = ComPtr<DomNode>(pA).try_query<IUnknown>();
    const auto b = ComPtr<DomNode>(pB).try_query<IUnknown>();
    return a.get() == b.get();
}

void BasketDataTest::addText(DomNode* pParent, const QString& pText)
{
    ComPtr<WYICOM::DomDocument> doc;
    OleCheck(pParent->get_ownerDocument(doc.put()));
    ComPtr<WYICOM::DomCharacterData> text;
    OleCheck(doc->createTextNode(comprobe::bstr(pText).get(), text.put()));
    ComPtr<DomNode> appended;
    OleCheck(pParent->appendChild(text.get(), appended.put()));
}
