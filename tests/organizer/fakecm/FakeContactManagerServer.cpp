// A stand-in contact manager for the Organizer's window tests: an in-process COM server registered under the
// contact manager's CLSID and ProgID "Rolvane.Rolvane" (library "Rolvane", coclass "Rolvane"), so the plug-in's
// own COM activation finds it in place of rolvane.so. It opens no window and no database: every answer comes from
// the JSON fixture named by FAKE_CM_FIXTURE, read anew on every call (tests change it between calls), and every
// call is appended to the file FAKE_CM_LOG, one line each ("selectActiveDB(/x.sqb)", "showSearchGUI").
//
// Fixture (every member optional):
//   "search":  {"result": 0, "found": true, "uid": "{...}"}   default: result 0, not found (a cancelled search)
//   "contact": [["lastname", "Keller"], ...]                  readContactData; missing: not found
//   "typed":   {"1": [["street", "..."]], ...}                readTypedContactData by AddressType; missing: not found
//   "manager": 1                                              showManagerGUI's answer, default 0
//   "fail":    ["readTypedContactData", ...]                  these methods fail (E_FAIL, "the fake was told to fail")
// getTextManager always fails: the fake holds no text blocks.
// The test side is tests/organizer/fakecm/FakeContactManager.h.

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/com/ServerKit.h"
#include "typelibs/Rolvane_TLB.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdlib>

namespace {

constexpr char16_t kSource[] = u"Rolvane.Rolvane";

QString text(BSTR pText)
{
    const std::u16string_view v = com::BStr::view(pText);
    return QString::fromUtf16(v.data(), static_cast<qsizetype>(v.size()));
}

BSTR bstrOf(const QString& pText)
{
    return com::BStr(pText.toStdU16String()).detach();
}

QJsonObject fixture()
{
    const char* path = std::getenv("FAKE_CM_FIXTURE");
    if (!path)
        return {};
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void journal(const QString& pLine)
{
    const char* path = std::getenv("FAKE_CM_LOG");
    if (!path)
        return;
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::Append))
        file.write(pLine.toUtf8() + '\n');
}

// Logs the call; a failure with error info when the fixture says so.
HRESULT record(const QString& pMethod, const QStringList& pArgs = {})
{
    journal(pArgs.isEmpty() ? pMethod : pMethod + u'(' + pArgs.join(QStringLiteral(", ")) + u')');
    if (!fixture().value(QStringLiteral("fail")).toArray().contains(pMethod))
        return S_OK;
    com::setErrorInfo({Rolvane::IID_IRolvane, kSource}, u"the fake was told to fail");
    return E_FAIL;
}

// The ContactDataArray of [[key, value], ...]: BSTR rows 1..n by columns 1..2.
com::Variant contactData(const QJsonArray& pRows)
{
    com::SafeArrayHolder array(VT_BSTR, {{static_cast<ULONG>(pRows.size()), 1}, {2, 1}});
    LONG row = 1;
    for (const QJsonValue& pair : pRows) {
        array.putBStr({row, 1}, pair.toArray().at(0).toString().toStdU16String());
        array.putBStr({row, 2}, pair.toArray().at(1).toString().toStdU16String());
        ++row;
    }
    return com::Variant(std::move(array));
}

// Answers a contact-data read: the rows when the fixture has them.
HRESULT answerData(const QJsonValue& pRows, VARIANT* pData, VARIANT_BOOL* pResult)
{
    if (!pData || !pResult)
        return E_POINTER;
    *pResult = VARIANT_FALSE;
    if (!pRows.isArray())
        return S_OK;
    com::Variant value = contactData(pRows.toArray());
    VariantClear(pData);
    value.detach(pData);
    *pResult = VARIANT_TRUE;
    return S_OK;
}

HRESULT emptyDiscounts(VARIANT* pDiscount)
{
    if (!pDiscount)
        return E_POINTER;
    com::Variant(com::SafeArrayHolder::vector(VT_VARIANT, 0, 0)).detach(pDiscount);
    return S_OK;
}

class TFakeContactManager final : public com::NoDispatch<com::ComObject<TFakeContactManager, Rolvane::IRolvane>> {
public:
    TFakeContactManager() { journal(QStringLiteral("create")); }
    ~TFakeContactManager() override { journal(QStringLiteral("destroy")); }

    std::int32_t showManagerGUI(VARIANT_BOOL pStandAlone) override
    {
        if (FAILED(record(QStringLiteral("showManagerGUI"), {pStandAlone ? QStringLiteral("1") : QStringLiteral("0")})))
            return -1;
        return fixture().value(QStringLiteral("manager")).toInt(0);
    }

    std::int32_t showSearchGUI(std::uint32_t, BSTR* pContactUID, VARIANT_BOOL* pResult) override
    {
        if (!pContactUID || !pResult)
            return -1;
        *pContactUID = nullptr;
        *pResult = VARIANT_FALSE;
        if (FAILED(record(QStringLiteral("showSearchGUI"))))
            return -1;
        const QJsonObject search = fixture().value(QStringLiteral("search")).toObject();
        *pContactUID = bstrOf(search.value(QStringLiteral("uid")).toString());
        *pResult = search.value(QStringLiteral("found")).toBool(false) ? VARIANT_TRUE : VARIANT_FALSE;
        return search.value(QStringLiteral("result")).toInt(0);
    }

    HRESULT readDiscounts(BSTR pContactUID, BSTR pManufacturer, BSTR pSeries, BSTR pBaseArticle, BSTR pVariant,
                          VARIANT* pDiscount) override
    {
        if (const HRESULT hr = record(QStringLiteral("readDiscounts"), {text(pContactUID), text(pManufacturer),
                                                                        text(pSeries), text(pBaseArticle),
                                                                        text(pVariant)});
            FAILED(hr))
            return hr;
        return emptyDiscounts(pDiscount);
    }

    HRESULT readVendorDiscounts(BSTR pManufacturer, BSTR pSeries, BSTR pBaseArticle, BSTR pVariant,
                                VARIANT* pDiscount) override
    {
        if (const HRESULT hr = record(QStringLiteral("readVendorDiscounts"),
                                      {text(pManufacturer), text(pSeries), text(pBaseArticle), text(pVariant)});
            FAILED(hr))
            return hr;
        return emptyDiscounts(pDiscount);
    }

    HRESULT selectActiveDB(BSTR pDBName) override
    {
        const HRESULT hr = record(QStringLiteral("selectActiveDB"), {text(pDBName)});
        if (SUCCEEDED(hr))
            FActiveDB = text(pDBName);
        return hr;
    }

    HRESULT getActiveDB(BSTR* Result) override
    {
        if (!Result)
            return E_POINTER;
        *Result = nullptr;
        if (const HRESULT hr = record(QStringLiteral("getActiveDB")); FAILED(hr))
            return hr;
        *Result = bstrOf(FActiveDB);
        return S_OK;
    }

    HRESULT getTextManager(Rolvane::ITextManager** Result) override
    {
        if (!Result)
            return E_POINTER;
        *Result = nullptr;
        if (const HRESULT hr = record(QStringLiteral("getTextManager")); FAILED(hr))
            return hr;
        com::setErrorInfo({Rolvane::IID_IRolvane, kSource}, u"the fake holds no text blocks");
        return E_FAIL;
    }

    HRESULT setGUILanguage(BSTR pLang) override { return record(QStringLiteral("setGUILanguage"), {text(pLang)}); }

    HRESULT readContactData(VARIANT* pData, VARIANT_BOOL* Result) override
    {
        if (const HRESULT hr = record(QStringLiteral("readContactData")); FAILED(hr))
            return hr;
        return answerData(fixture().value(QStringLiteral("contact")), pData, Result);
    }

    HRESULT readTypedContactData(Rolvane::AddressType pType, VARIANT* pData, VARIANT_BOOL* Result) override
    {
        const QString type = QString::number(pType);
        if (const HRESULT hr = record(QStringLiteral("readTypedContactData"), {type}); FAILED(hr))
            return hr;
        return answerData(fixture().value(QStringLiteral("typed")).toObject().value(type), pData, Result);
    }

private:
    QString FActiveDB;
};

com::ClassRegistration g_fakeClass(Rolvane::CLSID_Rolvane, [](REFIID riid, void** object) {
    return com::make<TFakeContactManager>()->QueryInterface(riid, object);
});

} // namespace

com::TypeLibDescription com::serverTypeLibrary()
{
    TypeLibDescription library;
    library.name = Rolvane::kLibName;
    library.libid = Rolvane::LIBID_Rolvane;
    library.majorVersion = Rolvane::kLibMajorVersion;
    library.minorVersion = Rolvane::kLibMinorVersion;
    library.lcid = Rolvane::kLibLocale;
    library.helpString = u"Fake contact manager for tests";
    library.coclasses = {{u"Rolvane", Rolvane::CLSID_Rolvane, 1, 0, TYPEFLAG_FCANCREATE, Rolvane::kRolvaneClassDoc,
                          Rolvane::IID_IRolvane, GUID_NULL}};
    return library;
}
