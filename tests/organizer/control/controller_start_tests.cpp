// Start-up of the real plug-in: the host property, a host whose application object the basket manager cannot
// attach to, and a second plug-in object while the Organizer runs.
#include "tests/organizer/control/controller_fixture.h"

#include "platform/com/Holders.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/combase.h"
#include "platform/com/errorinfo.h"

using namespace ctltest;

namespace {

// The host's application object without XQSApplication2 and without its events: the basket manager cannot
// attach through it.
class BareApplication final : public com::NoDispatch<com::ComObject<BareApplication, XQBServer::XQSApplication>> {
public:
    explicit BareApplication(XQBServer::XQSApplication* pInner) : m_inner(pInner) {}
    HRESULT get_ApplicationName(BSTR* name) override { return m_inner->get_ApplicationName(name); }
    HRESULT get_ExeName(BSTR* path) override { return m_inner->get_ExeName(path); }
    HRESULT get_BasketModule(XQBServer::_BasketModule** module) override { return m_inner->get_BasketModule(module); }
    HRESULT get_ProjectManager(WYICOM::_ProjectManager** manager) override
    {
        return m_inner->get_ProjectManager(manager);
    }
    HRESULT GetActiveModule(IDispatch** module) override { return m_inner->GetActiveModule(module); }
    HRESULT get_MainWindow(LONG* hwnd) override { return m_inner->get_MainWindow(hwnd); }

private:
    com::ComPtr<XQBServer::XQSApplication> m_inner;
};

com::ComPtr<XQBServer::XQBPlugin> newOrganizer()
{
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(kOrganizerProgId.toStdU16String().c_str(), &clsid), S_OK);
    com::ComPtr<XQBServer::XQBPlugin> plugin;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::iidOf<XQBServer::XQBPlugin>(),
                               plugin.put_void()),
              S_OK);
    return plugin;
}

QString errorDescription()
{
    com::ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info)
        return {};
    com::BStr text;
    info->GetDescription(text.put());
    return QString::fromStdU16String(text.toU16());
}

class StartTest : public ControllerTest {};

} // namespace

TEST_F(StartTest, TheHostModuleIsHiddenBelowDebugLevelFifty)
{
    ASSERT_EQ(initialized, S_OK);
    EXPECT_EQ(app->property("qzv.mobix.dralto.HideModule"), "true");
}

TEST_F(StartTest, StartUpStopsWhenTheBasketManagerCannotAttach)
{
    ASSERT_EQ(initialized, S_OK);
    plugin = nullptr; // the running Organizer goes
    pump();

    auto bare = com::make<BareApplication>(comHost->application().get());
    auto organizer = newOrganizer();
    const std::size_t boxes = dialogs->records().size();
    const HRESULT hr = organizer->Initialize(bare.get());
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(errorDescription(), "XQB server could not be initialized.");
    ASSERT_EQ(dialogs->records().size(), boxes + 1);
    EXPECT_EQ(dialogs->records().back().text, "XQB server could not be initialized.");
    // Nothing of the failed start stays behind: no actions, no handlers, no bus listener.
    com::ComPtr<XQBServer::IActions> actions;
    EXPECT_EQ(organizer->get_Actions(actions.put()), S_OK);
    EXPECT_FALSE(actions);
    openSample();
    EXPECT_TRUE(busTexts.isEmpty());
    organizer = nullptr;

    // The next plug-in object starts normally.
    plugin = newOrganizer();
    ASSERT_EQ(plugin->Initialize(comHost->application().get()), S_OK);
    busTexts.clear();
    openSample();
    EXPECT_EQ(busTexts.size(), 2);
}

TEST_F(StartTest, ASecondPlugInObjectDoesNotTakeOverTheRunningOrganizer)
{
    ASSERT_EQ(initialized, S_OK);
    auto second = newOrganizer();
    EXPECT_TRUE(FAILED(second->Initialize(comHost->application().get())));
    second = nullptr;
    pump();
    // The first one still has its handlers.
    openSample();
    EXPECT_EQ(busTexts, QStringList({"VANT-RM:configure -hideTextTab", "VANT-RM:configure -appKey T-ORG"}));
    EXPECT_EQ(app->vetoable("project::Save", "", ""), 0);
}
