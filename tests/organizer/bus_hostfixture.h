#pragma once
// Shared fixture of the basket-manager tests: the stand-in host (model and COM face, no project files), a
// manager, every message box answered and recorded, and the probes the tests need: the sinks connected at a
// connection point, an object's reference count, and a scripted application object in front of the host's
// that can hide XQSApplication2, fail get_ProjectManager or hand out its own basket module.

#include "organizer/framework/cPluginBskManager.h"

#include "host/com/ComHost.h"
#include "host/model/HostApplication.h"
#include "host/model/ProjectStore.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

// Project files are never read; saving succeeds and writes nothing.
class TNoFileStore final : public host::ProjectStore {
public:
    std::unique_ptr<host::Project> load(const QString&) override { throw std::runtime_error("no files here"); }
    void save(const host::Project&, const QString&) override {}
};

struct TScript {
    bool OfferApp2 = true;
    bool FailProjectManager = false;
    com::ComPtr<XQBServer::_BasketModule> BasketModule; // empty: the host's
};

// An application object in front of the host's; events come from the host's connection points.
com::ComPtr<XQBServer::XQSApplication> scriptedApplication(XQBServer::XQSApplication* pHost, TScript pScript);
// A basket module whose basket lacks BasketConfig and whose view lacks BasketView2.
com::ComPtr<XQBServer::_BasketModule> bareBasketModule();

// Sinks connected at pSource's connection point for pEventIid.
int sinkCount(IUnknown* pSource, REFIID pEventIid);
// The object's present reference count.
ULONG refCount(IUnknown* pObject);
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

    testenv::ScopedRegistry registry;
    testenv::MsgBoxAnswer boxes{IDOK};
    TNoFileStore store;
    host::HostApplication app{store};
    host::ComHost comHost{app};
    com::ComPtr<XQBServer::XQSApplication> hostApp;
    com::ComPtr<WYICOM::_ProjectManager> projectManager;
    TPluginBasketManager manager;
};
