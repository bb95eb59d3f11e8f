#pragma once
// Shared fixture of the plug-in framework tests: the stand-in host (application model, its COM objects, its call
// log) in a test registry, the class-level handlers reset around each test, a recording sink for action events,
// and probes of the host's connection points.

#include "organizer/framework/xqb_plugin.h"

#include "host/com/ComHost.h"
#include "host/file/ProjectFile.h"
#include "host/model/HostApplication.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Holders.h"
#include "tests/support/ComProbes.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <tuple>
#include <vector>

namespace plugintest {

// One StateChanged event: key, kind, old, new.
using StateEvent = std::tuple<QString, LONG, bool, bool>;

// Records the StateChanged events it receives; answers each with `answer` (a failure to test failing sinks).
class ActionEventRecorder final
    : public com::NoDispatch<com::ComObject<ActionEventRecorder, XQBServer::IActionEvents>> {
public:
    explicit ActionEventRecorder(HRESULT answer = S_OK) : m_answer(answer) {}
    HRESULT StateChanged(BSTR key, LONG kind, VARIANT oldValue, VARIANT newValue) override
    {
        if (oldValue.vt != VT_BOOL || newValue.vt != VT_BOOL)
            ADD_FAILURE() << "StateChanged values must be VT_BOOL";
        events.emplace_back(QString::fromStdU16String(std::u16string(com::BStr::view(key))), kind,
                            oldValue.boolVal != VARIANT_FALSE, newValue.boolVal != VARIANT_FALSE);
        return m_answer;
    }
    std::vector<StateEvent> events;

private:
    HRESULT m_answer;
};

using comprobe::bstr;
using comprobe::connectedCookies;
using comprobe::refCount;

// The description the callee left with a failure HRESULT.
inline QString errorText(HRESULT hr)
{
    return host::errorDescription(hr);
}

// The key of an IAction, or "<null>".
inline QString keyOf(XQBServer::IAction* action)
{
    if (!action)
        return QStringLiteral("<null>");
    com::BStr key;
    if (FAILED(action->get_Key(key.put())))
        return QStringLiteral("<failed>");
    return QString::fromStdU16String(key.toU16());
}

// The class-level handlers are module state: every test starts and ends with them unset.
class ClassHandlerScope {
public:
    ClassHandlerScope() { reset(); }
    ~ClassHandlerScope() { reset(); }
    ClassHandlerScope(const ClassHandlerScope&) = delete;
    ClassHandlerScope& operator=(const ClassHandlerScope&) = delete;

private:
    static void reset()
    {
        ClassOnActionExecute = nullptr;
        ClassOnPluginInitialized = nullptr;
        ClassOnPluginFinalize = nullptr;
    }
};

class HostFixture : public ::testing::Test {
protected:
    HostFixture() : app(store), comHost(app) {}

    XQBServer::XQSApplication* hostApp() { return comHost.application().get(); }
    com::ComPtr<XQBServer::_BasketModule> basketModule()
    {
        com::ComPtr<XQBServer::_BasketModule> module;
        EXPECT_EQ(hostApp()->get_BasketModule(module.put()), S_OK);
        return module;
    }
    // The host's current view object, or null without a project.
    com::ComPtr<WYICOM::_BasketView> hostView()
    {
        com::ComPtr<WYICOM::_BasketView> view;
        EXPECT_EQ(basketModule()->get_CurrentView(view.put()), S_OK);
        return view;
    }
    std::vector<DWORD> moduleCookies()
    {
        return connectedCookies(basketModule().get(), com::iidOf<XQBServer::IBasketModuleEvents>());
    }
    static std::vector<DWORD> viewCookies(WYICOM::_BasketView* view)
    {
        return connectedCookies(view, com::iidOf<WYICOM::IBasketViewEvents>());
    }
    QStringList calls() { return app.callLog().lines(); }
    void clearCalls() { app.callLog().clear(); }

    testenv::ScopedRegistry registry;
    ClassHandlerScope handlers;
    host::ProjectFile store;
    host::HostApplication app;
    host::ComHost comHost;
};

} // namespace plugintest
