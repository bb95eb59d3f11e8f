#include "tests/organizer/data_fixture.h"

#include "host/com/ComHost.h"
#include "host/model/HostApplication.h"
#include "host/model/ProjectStore.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"

#include <stdexcept>

using com::ComPtr;
using com::OleCheck;
using WYICOM::DomNode;

namespace {

// These tests never read or write project files.
class TNoFileStore final : public host::ProjectStore {
public:
    std::unique_ptr<host::Project> load(const QString&) override { throw std::runtime_error("no files here"); }
    void save(const host::Project&, const QString&) override { throw std::runtime_error("no files here"); }
};

QString quoted(const com::BStr& pText)
{
    const std::u16string_view v = pText.view();
    return u'"' + QString::fromUtf16(v.data(), static_cast<qsizetype>(v.size())) + u'"';
}

} // namespace

// The host's model and COM face with one new project.
class THostProject {
public:
    THostProject() { app.newProject(); }
    TNoFileStore store;
    host::HostApplication app{store};
    host::ComHost comHost{app};
};

BasketDataTest::BasketDataTest() : host(std::make_unique<THostProject>())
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
    if (!pA || !pB)
        return false;
    const auto a = ComPtr<DomNode>(pA).try_query<IUnknown>();
    const auto b = ComPtr<DomNode>(pB).try_query<IUnknown>();
    return a.get() == b.get();
}

void BasketDataTest::addText(DomNode* pParent, const QString& pText)
{
    ComPtr<WYICOM::DomDocument> doc;
    OleCheck(pParent->get_ownerDocument(doc.put()));
    ComPtr<WYICOM::DomCharacterData> text;
    OleCheck(doc->createTextNode(
        com::BStr(std::u16string_view(reinterpret_cast<const char16_t*>(pText.utf16()),
                                      static_cast<std::size_t>(pText.size())))
            .get(),
        text.put()));
    ComPtr<DomNode> appended;
    OleCheck(pParent->appendChild(text.get(), appended.put()));
}
