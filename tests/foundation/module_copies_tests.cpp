#include "foundation/ModuleProfile.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fDialogs.h"
#include "foundation/fSystem.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace {

// One module opened as the COM runtime opens a server: its own symbols only, none shared with the program.
class Module {
public:
    explicit Module(const char* pPath) : m_handle(dlopen(pPath, RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            ADD_FAILURE() << dlerror();
    }
    ~Module()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    template <typename F>
    F* fn(const char* pName) const
    {
        void* symbol = m_handle ? dlsym(m_handle, pName) : nullptr;
        if (!symbol)
            throw std::runtime_error(std::string("missing export ") + pName);
        return reinterpret_cast<F*>(symbol);
    }
    bool exports(const char* pName) const { return m_handle && dlsym(m_handle, pName) != nullptr; }

private:
    void* m_handle;
};

} // namespace

TEST(CoreModuleCopies, EachModuleKeepsItsOwnSingletons)
{
    Module a(CORE_MODULE_A), b(CORE_MODULE_B);
    testenv::TempDir dir;

    a.fn<void(int)>("probe_setDebugLevel")(11);
    b.fn<void(int)>("probe_setDebugLevel")(22);
    DebugLevel = 33;
    EXPECT_EQ(a.fn<int()>("probe_debugLevel")(), 11);
    EXPECT_EQ(b.fn<int()>("probe_debugLevel")(), 22);
    EXPECT_EQ(DebugLevel, 33);
    DebugLevel = -1;

    void* dispA = a.fn<void*()>("probe_dispatcher")();
    void* dispB = b.fn<void*()>("probe_dispatcher")();
    EXPECT_NE(dispA, dispB);
    EXPECT_NE(dispA, static_cast<void*>(getMsgDlgDispatcher()));

    b.fn<void()>("probe_useContactManagerProfile")();
    EXPECT_TRUE(b.fn<bool()>("probe_isContactManager")());
    EXPECT_FALSE(a.fn<bool()>("probe_isContactManager")());
    EXPECT_EQ(moduleProfile().Kind, TModuleKind::Organizer);

    a.fn<void(const char*)>("probe_installLogger")(dir.file("a.log").c_str());
    EXPECT_TRUE(a.fn<bool()>("probe_hasLogger")());
    EXPECT_FALSE(b.fn<bool()>("probe_hasLogger")());
    EXPECT_FALSE(hasAppLogger());
    a.fn<void(const char*)>("probe_installLogger")(nullptr);

    // The program's box listener answers only the program's boxes: a module's request never reaches it, and
    // without a listener of its own the module shows a box (the test answers it through the module's dispatcher).
    testenv::MsgBoxAnswer programAnswer(IDYES);
    auto* moduleDispatcher = static_cast<TMsgDlgDispatcher*>(dispA);
    struct Yes {
        static void answer(void*, const PMsgDlgRec& p, bool& handled)
        {
            p->Result = IDYES;
            handled = true;
        }
    };
    moduleDispatcher->addListener(TMsgDlgDispatcher::proc(&Yes::answer));
    EXPECT_EQ(a.fn<int()>("probe_askYesNo")(), 1);
    EXPECT_EQ(programAnswer.count(), 0);
    moduleDispatcher->delListener(TMsgDlgDispatcher::proc(&Yes::answer));

    // Only the probe's own functions are exported; the foundation stays hidden inside each module.
    EXPECT_TRUE(a.exports("probe_debugLevel"));
    EXPECT_FALSE(a.exports("getMsgDlgDispatcher"));
    EXPECT_FALSE(a.exports("_Z19getMsgDlgDispatcherv"));
}
