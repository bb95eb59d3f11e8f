#pragma once
// Shared fixture of the basket-manager tests: the stand-in host (model and COM face, no project files), a
// manager, every message box answered and recorded, and the probes the tests need: the sinks connected at a
// connection point, an object's reference count, and a scripted application object in front of the host's
// that can hide XQSApplication2, fail get_ProjectManager or hand out its own basket module.

#include "organizer/framework/cPluginBskManager.h"

#include "host/com/ComHost.h"
#include "host/model/HostApplication.h"
#include "tests/organizer/host_fixture.h"
#include "tests/support/ComProbes.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

struct TScript {
    bool OfferApp2 = true;
    bool FailProjectManager = false;
    com::ComPtr<XQBServer::_BasketModule> BasketModule; // empty: the host's
};

// An application object in front of the host's; events come from the host's connection points.
com::ComPtr<XQBServer::XQSApplication> scriptedApplication(XQBServer::XQSApplication* pHost, TScript pScript);
// A basket module whose basket lacks BasketConfig and whose view lacks BasketView2.
com::ComPtr<XQBServer::_BasketModule> bareBasketModule();

using comprobe::refCount;
// The message of the exception pCall throws, or "(no error)".
template <typename Call>
std::string failureOf(Call&& pCall)
{
    try {
        pCall();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}
QString projectName(WYICOM::Project* pProject);

class BasketManagerTest : public ::testing::Test {
protected:
    BasketManagerTest();

    int appSinks() const;
    int projectSinks() const;
    // Nothing attached and nothing subscribed at the host.
    void expectDetached() const;

    testenv::ScopedRegistry registry;
    testenv::MsgBoxAnswer boxes{IDOK};
    // Saving succeeds and writes nothing.
    orgtest::TNoFileStore store{orgtest::TNoFileStore::TSave::WritesNothing};
    host::HostApplication app{store};
    host::ComHost comHost{app};
    com::ComPtr<XQBServer::XQSApplication> hostApp;
    com::ComPtr<WYICOM::_ProjectManager> projectManager;
    TPluginBasketManager manager;
};
