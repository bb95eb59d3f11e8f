/*
 * Drives Outlook through late-bound automation and presents it as the IOutlook interfaces.
 * createApplication starts the chain: application, name space, folder, items and item each wrap
 * one IDispatch, and each step asks its object for the next. The wrappers call through
 * DispatchObject, which looks a member up by name, invokes it and turns a failed call into
 * EOutlookError. A ComOutlookSource enters COM for its thread on construction and may leave it on
 * destruction, so it has to outlive the objects obtained from it and be destroyed on the same
 * thread.
 */
#include "contacts/io/ComOutlookSource.h"

#include "platform/com/ComPtr.h"
#include "platform/com/Holders.h"
#include "platform/com/OleException.h"
#include "platform/com/Safecall.h"
#include "platform/com/combase.h"
#include "platform/com/dispatch.h"
#include "platform/qtcom/QStringBstr.h"

#include <vector>

namespace rvln {

namespace {

// The description a failed call left: the EXCEPINFO of Invoke when filled, else the system text of the code.
QString failureText(HRESULT pHr, EXCEPINFO& pInfo)
{
    // A server may postpone filling the strings until asked, so this must run before they are
    // read.
    if (pInfo.pfnDeferredFillIn)
        pInfo.pfnDeferredFillIn(&pInfo);
    // The caller of Invoke owns these three strings. The BStr objects take them over, also those
    // not used here, and the fields are then cleared so that nothing frees them twice.
    const com::BStr description = com::BStr::attached(pInfo.bstrDescription);
    const com::BStr source = com::BStr::attached(pInfo.bstrSource);
    const com::BStr help = com::BStr::attached(pInfo.bstrHelpFile);
    pInfo.bstrDescription = pInfo.bstrSource = pInfo.bstrHelpFile = nullptr;
    if (!description.empty())
        return com::toQString(description.view());
    // DISP_E_EXCEPTION only says that the server raised something; scode, when set, holds the
    // actual cause.
    const HRESULT code = pHr == DISP_E_EXCEPTION && pInfo.scode ? pInfo.scode : pHr;
    return com::toQString(com::hresultMessage(code));
}

// An automation object reached by member names.
class DispatchObject {
public:
    explicit DispatchObject(com::ComPtr<IDispatch> pObject, QString pWhat)
        : FObject(std::move(pObject)), FWhat(std::move(pWhat))
    {
        // Tests the member, since the parameters have been moved from by now.
        if (!FObject)
            throw EOutlookError(FWhat + QStringLiteral(": no object"));
    }

    // False when the object has no member of that name.
    bool findMember(const QString& pName, DISPID& pId) const
    {
        // GetIDsOfNames takes a pointer to writable characters, so it gets a copy.
        std::u16string name(com::u16view(pName));
        LPOLESTR names[] = {name.data()};
        const HRESULT hr = FObject->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &pId);
        // A missing name is an answer, not a failure: property turns it into an empty value, call
        // into an error.
        if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND)
            return false;
        if (FAILED(hr))
            throw EOutlookError(FWhat + u'.' + pName + QStringLiteral(": ") + com::toQString(com::hresultMessage(hr)));
        return true;
    }

    // Calls the member; pArgs in their natural order. Throws EOutlookError naming the member.
    com::Variant call(const QString& pName, WORD pKind, std::vector<com::Variant> pArgs = {}) const
    {
        DISPID id = 0;
        if (!findMember(pName, id))
            throw EOutlookError(FWhat + u'.' + pName + QStringLiteral(": ") +
                                com::toQString(com::hresultMessage(DISP_E_UNKNOWNNAME)));
        com::Variant result;
        HRESULT hr = S_OK;
        QString failure;
        if (!invoke(id, pKind, pArgs, result, hr, failure))
            throw EOutlookError(FWhat + u'.' + pName + QStringLiteral(": ") + failure);
        return result;
    }

    // A property read by name; empty when the object has no such member.
    com::Variant property(const QString& pName) const
    {
        DISPID id = 0;
        if (!findMember(pName, id))
            return com::Variant();
        com::Variant result;
        HRESULT hr = S_OK;
        QString failure;
        std::vector<com::Variant> none;
        if (invoke(id, DISPATCH_PROPERTYGET, none, result, hr, failure))
            return result;
        // A name can resolve and still not be readable as a property; that counts as missing too.
        if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME)
            return com::Variant();
        throw EOutlookError(FWhat + u'.' + pName + QStringLiteral(": ") + failure);
    }

    // The object a member answers.
    com::ComPtr<IDispatch> object(const QString& pName, WORD pKind, std::vector<com::Variant> pArgs = {}) const
    {
        const com::Variant value = call(pName, pKind, std::move(pArgs));
        // A reference to no object can come back as VT_DISPATCH with a null pointer, so type and
        // pointer are both checked.
        if (value.vt() != VT_DISPATCH || !value.get()->pdispVal)
            throw EOutlookError(FWhat + u'.' + pName + QStringLiteral(": the answer is no object"));
        // The local value ends with this method, so the returned pointer needs a reference of its
        // own.
        return com::ComPtr<IDispatch>(value.get()->pdispVal);
    }

private:
    // Reports failure by its return value and leaves the code in pHr, so that property can tell a
    // missing member from a real error.
    bool invoke(DISPID pId, WORD pKind, std::vector<com::Variant>& pArgs, com::Variant& pResult, HRESULT& pHr,
                QString& pFailure) const
    {
        // IDispatch expects the last argument first: Logon's profile, password, dialog flag and
        // session flag go out as session flag, dialog flag, password, profile.
        std::vector<VARIANTARG> reversed;
        reversed.reserve(pArgs.size());
        for (auto it = pArgs.rbegin(); it != pArgs.rend(); ++it)
            reversed.push_back(*it->get()); // shallow: pArgs keeps ownership
        DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()),
                          0};
        EXCEPINFO info{};
        UINT argErr = 0;
        pHr = FObject->Invoke(pId, IID_NULL, LOCALE_USER_DEFAULT, pKind, &params, pResult.put(), &info, &argErr);
        if (SUCCEEDED(pHr))
            return true;
        pFailure = failureText(pHr, info);
        return false;
    }

    com::ComPtr<IDispatch> FObject;
    QString FWhat;
};

// A property that is missing or of an unexpected type reads as an empty text, 0 or a null date,
// while a failed call throws EOutlookError.
class ComItem : public IOutlookItem {
public:
    explicit ComItem(com::ComPtr<IDispatch> pItem) : FItem(std::move(pItem), QStringLiteral("ContactItem")) {}

    QString textProperty(const QString& pName) override
    {
        const com::Variant value = FItem.property(pName);
        return value.vt() == VT_BSTR ? com::toQString(value.toU16()) : QString();
    }
    qint64 numberProperty(const QString& pName) override
    {
        const com::Variant value = FItem.property(pName);
        // Types not listed, among them VT_BOOL, VT_R8 and the VT_EMPTY of a missing property, read
        // as 0.
        switch (value.vt()) {
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return value.changedTo(VT_I8).get()->llVal;
        default:
            return 0;
        }
    }
    QDate dateProperty(const QString& pName) override
    {
        const com::Variant value = FItem.property(pName);
        if (value.vt() != VT_DATE)
            return QDate();
        // Days since 1899-12-30; the fraction is the time of day, also before that day.
        const double days = value.get()->date;
        // Written as a negated range so that NaN is refused too; a value beyond qint64 must not
        // reach the cast below.
        if (!(days > -700000.0 && days < 3000000.0))
            return QDate();
        // The cast drops the fraction toward zero, as the format needs: 45000.75 gives 2023-03-15,
        // and -1.25, six o'clock on 29 December 1899, gives that day, where rounding down would
        // give the 28th.
        return QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    }

private:
    DispatchObject FItem;
};

class ComItems : public IOutlookItems {
public:
    explicit ComItems(com::ComPtr<IDispatch> pItems) : FItems(std::move(pItems), QStringLiteral("Items")) {}

    int Count() override
    {
        const com::Variant count = FItems.call(QStringLiteral("Count"), DISPATCH_PROPERTYGET);
        try {
            // toInt reports a failed conversion with the COM layer's exception; it is translated
            // so that callers of Count need to catch EOutlookError only.
            return count.toInt();
        } catch (const com::EOleException&) {
            throw EOutlookError(QStringLiteral("Items.Count: the answer is no number"));
        }
    }
    std::unique_ptr<IOutlookItem> Item(int pIndex) override
    {
        // pIndex goes through unchanged, and Outlook counts collection items from 1. The call
        // below offers both kinds, so Item may be published as a method or as a property.
        std::vector<com::Variant> args;
        args.emplace_back(static_cast<LONG>(pIndex));
        return std::make_unique<ComItem>(
            FItems.object(QStringLiteral("Item"), DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args)));
    }

private:
    DispatchObject FItems;
};

class ComFolder : public IOutlookFolder {
public:
    explicit ComFolder(com::ComPtr<IDispatch> pFolder) : FFolder(std::move(pFolder), QStringLiteral("MAPIFolder")) {}
    std::unique_ptr<IOutlookItems> Items() override
    {
        return std::make_unique<ComItems>(FFolder.object(QStringLiteral("Items"), DISPATCH_PROPERTYGET));
    }

private:
    DispatchObject FFolder;
};

class ComNameSpace : public IOutlookNameSpace {
public:
    explicit ComNameSpace(com::ComPtr<IDispatch> pNameSpace)
        : FNameSpace(std::move(pNameSpace), QStringLiteral("NameSpace")) {}

    void Logon(const QString& pProfile, const QString& pPassword, bool pShowDialog, bool pNewSession) override
    {
        std::vector<com::Variant> args;
        args.push_back(com::toVariant(pProfile));
        args.push_back(com::toVariant(pPassword));
        args.emplace_back(pShowDialog);
        args.emplace_back(pNewSession);
        FNameSpace.call(QStringLiteral("Logon"), DISPATCH_METHOD, std::move(args));
    }
    std::unique_ptr<IOutlookFolder> GetDefaultFolder(int pFolder) override
    {
        std::vector<com::Variant> args;
        args.emplace_back(static_cast<LONG>(pFolder));
        return std::make_unique<ComFolder>(
            FNameSpace.object(QStringLiteral("GetDefaultFolder"), DISPATCH_METHOD, std::move(args)));
    }
    void Logoff() override { FNameSpace.call(QStringLiteral("Logoff"), DISPATCH_METHOD); }

private:
    DispatchObject FNameSpace;
};

class ComApplication : public IOutlookApplication {
public:
    explicit ComApplication(com::ComPtr<IDispatch> pApplication)
        : FApplication(std::move(pApplication), QStringLiteral("Application")) {}
    std::unique_ptr<IOutlookNameSpace> GetNamespace(const QString& pType) override
    {
        std::vector<com::Variant> args;
        args.push_back(com::toVariant(pType));
        return std::make_unique<ComNameSpace>(
            FApplication.object(QStringLiteral("GetNamespace"), DISPATCH_METHOD, std::move(args)));
    }

private:
    DispatchObject FApplication;
};

} // namespace

ComOutlookSource::ComOutlookSource()
{
    // S_FALSE (already entered by the host) counts too; RPC_E_CHANGED_MODE leaves the host's model alone.
    FComInitialized = SUCCEEDED(CoInitialize(nullptr));
}

ComOutlookSource::~ComOutlookSource()
{
    // Only a successful CoInitialize may be balanced; after RPC_E_CHANGED_MODE this call would
    // undo the host's own initialization.
    if (FComInitialized)
        CoUninitialize();
}

std::unique_ptr<IOutlookApplication> ComOutlookSource::createApplication()
{
    // The application interface is dual: what answers it is an IDispatch.
    com::ComPtr<IDispatch> application;
    // CLSCTX_SERVER accepts a server inside this process, in a process of its own or on another
    // computer.
    const HRESULT hr = CoCreateInstance(kApplicationClass, nullptr, CLSCTX_SERVER, kApplicationInterface,
                                        application.put_void());
    if (FAILED(hr)) {
        // OleCheck throws for a failed code; catching that here yields its description and keeps
        // the COM exception from reaching the caller.
        try {
            com::OleCheck(hr);
        } catch (const com::EOleException& error) {
            throw EOutlookError(com::toQString(error.description()));
        }
    }
    return std::make_unique<ComApplication>(std::move(application));
}

} // namespace rvln
