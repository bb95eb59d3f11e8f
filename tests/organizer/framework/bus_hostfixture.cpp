#include "tests/organizer/framework/bus_hostfixture.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "tests/organizer/bare_view.h"

using com::ComPtr;
using com::OleCheck;
using namespace XQBServer;
using namespace WYICOM;

namespace {

class TScriptedApp final : public com::NoDispatch<com::ComObject<TScriptedApp, XQSApplication2>> {
public:
    // Calls are forwarded through XQSApplication2, so the host's object must offer that interface
    // even when the script hides it from callers.
    TScriptedApp(XQSApplication* pHost, TScript pScript)
        : FHost(ComPtr<XQSApplication>(pHost).query<XQSApplication2>()), FScript(std::move(pScript))
    {
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        // Has to come before the base's answer, which would hand out XQSApplication2 because the
        // class implements it. Other interfaces, XQSApplication among them, are not affected.
        if (!FScript.OfferApp2 && IsEqualGUID(riid, com::iidOf<XQSApplication2>())) {
            if (object)
                *object = nullptr;
            return E_NOINTERFACE;
        }
        return ComObject::QueryInterface(riid, object);
    }

    HRESULT get_ApplicationName(BSTR* name) override { return FHost->get_ApplicationName(name); }
    HRESULT get_ExeName(BSTR* path) override { return FHost->get_ExeName(path); }
    HRESULT get_BasketModule(_BasketModule** module) override
    {
        // The script keeps its module, so repeated reads give the same object; when it is empty
        // the host answers.
        if (FScript.BasketModule)
            return FScript.BasketModule.copy_to(module);
        return FHost->get_BasketModule(module);
    }
    HRESULT get_ProjectManager(_ProjectManager** manager) override
    {
        // Clears the result before failing, so the caller sees null and not a stale pointer.
        if (FScript.FailProjectManager) {
            if (manager)
                *manager = nullptr;
            return E_FAIL;
        }
        return FHost->get_ProjectManager(manager);
    }
    HRESULT GetActiveModule(IDispatch** module) override { return FHost->GetActiveModule(module); }
    HRESULT get_MainWindow(LONG* hwnd) override { return FHost->get_MainWindow(hwnd); }
    HRESULT SetProperty(BSTR key, BSTR value) override { return FHost->SetProperty(key, value); }
    HRESULT GetProperty(BSTR key, BSTR* value) override { return FHost->GetProperty(key, value); }
    HRESULT get_Locale(WYICOM::Locale** locale) override { return FHost->get_Locale(locale); }

protected:
    // The host's event points serve this object's subscribers.
    HRESULT queryOtherInterface(REFIID riid, void** object) override
    {
        // The container handed out is the host's, so a sink connected through this object is
        // counted by appSinks(), which asks hostApp.
        if (IsEqualGUID(riid, IID_IConnectionPointContainer))
            return FHost->QueryInterface(riid, object);
        return E_NOINTERFACE;
    }

private:
    ComPtr<XQSApplication2> FHost;
    TScript FScript;
};

// Implements _Basket alone, so a query for BasketConfig finds nothing. The members only fill the
// interface and leave their results untouched.
class TBareBasket final : public com::NoDispatch<com::ComObject<TBareBasket, _Basket>> {
public:
    HRESULT get_ItemCount(LONG*) override { return E_NOTIMPL; }
    HRESULT get_IsModified(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_ItemKeys(VARIANT*) override { return E_NOTIMPL; }
    HRESULT Item(BSTR, IDispatch**) override { return E_NOTIMPL; }
    HRESULT Calculation(VARIANT_BOOL, BasketCalculation**) override { return E_NOTIMPL; }
};

using orgtest::TBareView;

class TBareBasketModule final : public com::NoDispatch<com::ComObject<TBareBasketModule, _BasketModule>> {
public:
    HRESULT get_Basket(_Basket** basket) override
    {
        // Makes a new basket on every read, so two reads never give the same object; the view
        // below behaves likewise.
        return com::make<TBareBasket>().query_to<_Basket>(basket);
    }
    HRESULT get_CurrentView(_BasketView** view) override
    {
        return com::make<TBareView>().query_to<_BasketView>(view);
    }
};

} // namespace

ComPtr<XQSApplication> scriptedApplication(XQSApplication* pHost, TScript pScript)
{
    // The query passes through the override above but asks for XQSApplication, so it also works
    // with OfferApp2 set to false.
    return com::make<TScriptedApp>(pHost, std::move(pScript)).query<XQSApplication>();
}

ComPtr<_BasketModule> bareBasketModule()
{
    return com::make<TBareBasketModule>().query<_BasketModule>();
}

QString projectName(Project* pProject)
{
    if (!pProject)
        return QStringLiteral("(null)");
    com::BStr name;
    OleCheck(pProject->get_Name(name.put()));
    return QString::fromStdU16String(name.toU16());
}

// Relies on the declaration order in the class: comHost comes before hostApp and is therefore
// ready when its application is fetched.
BasketManagerTest::BasketManagerTest() : hostApp(comHost.application())
{
    OleCheck(hostApp->get_ProjectManager(projectManager.put()));
}

int BasketManagerTest::appSinks() const
{
    return static_cast<int>(comprobe::connectedCookies(hostApp.get(), com::iidOf<XQSApplicationEvents>()).size());
}

int BasketManagerTest::projectSinks() const
{
    return static_cast<int>(
        comprobe::connectedCookies(projectManager.get(), com::iidOf<IProjectManagerEvents>()).size());
}

// Checks both sides: the manager's own pointers, and the sinks still connected at the host. A
// manager that dropped its pointers without unsubscribing would pass the first part and fail the
// counts.
void BasketManagerTest::expectDetached() const
{
    EXPECT_FALSE(manager.checkBasket());
    EXPECT_EQ(manager.BskApp(), nullptr);
    EXPECT_EQ(manager.BskPM(), nullptr);
    EXPECT_EQ(manager.BasketAppInt(), nullptr);
    EXPECT_EQ(appSinks(), 0);
    EXPECT_EQ(projectSinks(), 0);
}
