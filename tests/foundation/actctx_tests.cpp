// The activation-context scope: the calling structure against a recording backend, and the warnings logged when
// the backend fails.
#include "foundation/ActivationContext.h"
#include "foundation/cLog.h"
#include "foundation/fAppLogInt.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks how an activation context is created, entered, left and released by recording the backend
// calls as text. The fixture installs the recording backend and a file logger; tests create the
// module context, open TActivationContext scopes on it and compare the call list with the expected
// sequence. The fail switches make a step report an error, whose text must then appear in the log.
// The log is read last, because reading it closes the logger.
class RecordingBackend : public IActCtxBackend {
public:
    bool failCreate = false;
    bool failActivate = false;
    std::vector<std::string> calls;

    // Notes the call before deciding on failure, so failed attempts are listed too. The module is
    // recorded only as present or absent: "create 3 module".
    TActCtxHandle createActCtx(HMODULE pModule, int pResourceId, QString& pError) override
    {
        calls.push_back("create " + std::to_string(pResourceId) + (pModule ? " module" : " none"));
        if (failCreate) {
            pError = QStringLiteral("The resource could not be found.");
            return INVALID_ACTCTX_HANDLE;
        }
        return 77;
    }
    // The cookie is set only on success. Cookies count up from 101, so they cannot be confused
    // with the handle 77 in the list.
    bool activateActCtx(TActCtxHandle pHandle, ULONG_PTR& pCookie, QString& pError) override
    {
        calls.push_back("activate " + std::to_string(pHandle));
        if (failActivate) {
            pError = QStringLiteral("Access is denied.");
            return false;
        }
        pCookie = ++lastCookie;
        return true;
    }
    void deactivateActCtx(ULONG_PTR pCookie) override { calls.push_back("deactivate " + std::to_string(pCookie)); }
    void releaseActCtx(TActCtxHandle pHandle) override { calls.push_back("release " + std::to_string(pHandle)); }

private:
    ULONG_PTR lastCookie = 100;
};

class ActivationScope : public ::testing::Test {
protected:
    void SetUp() override
    {
        setActCtxBackend(&backend);
        setAppLogger(std::make_unique<TLogger>(logFile()));
        setAppLogEnabled(true);
    }
    void TearDown() override
    {
        // Released while the recording backend is still installed, so that a handle goes back to
        // the backend that issued it. A test that has already released its context causes no
        // second call.
        releaseModuleActivationContext();
        setActCtxBackend(nullptr);
        setAppLogger(nullptr);
    }
    QString logFile() const { return QString::fromStdString(dir.file("actctx.log")); }
    // Call it after the last action that may log, since messages sent later have no logger to go
    // to.
    QString logText()
    {
        setAppLogger(nullptr); // closes the file
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    testenv::TempDir dir;
    RecordingBackend backend;
    const HMODULE module = win::moduleInstance(reinterpret_cast<const void*>(&setActCtxBackend));
};

using Calls = std::vector<std::string>;

TEST_F(ActivationScope, NestedScopesActivateAndDeactivateInOrder)
{
    createModuleActivationContext(module, 3);
    EXPECT_EQ(moduleActivationContext(), 77);
    {
        TActivationContext outer;
        EXPECT_TRUE(outer.Succeeded());
        // Both scopes activate the one handle 77 but get their own cookies, 101 and 102. The inner
        // scope is destroyed first, so 102 is deactivated before 101.
        TActivationContext inner;
        EXPECT_TRUE(inner.Succeeded());
    }
    releaseModuleActivationContext();
    releaseModuleActivationContext(); // released once
    EXPECT_EQ(moduleActivationContext(), INVALID_ACTCTX_HANDLE);
    EXPECT_EQ(backend.calls,
              (Calls{"create 3 module", "activate 77", "activate 77", "deactivate 102", "deactivate 101", "release 77"}));
    EXPECT_FALSE(logText().contains(QStringLiteral("failed")));
}

TEST_F(ActivationScope, FailedCreationIsLoggedAndScopesDoNothing)
{
    backend.failCreate = true;
    createModuleActivationContext(module, 3);
    EXPECT_EQ(moduleActivationContext(), INVALID_ACTCTX_HANDLE);
    {
        TActivationContext scope;
        EXPECT_FALSE(scope.Succeeded());
    }
    releaseModuleActivationContext();
    // Without a handle the scope does not try to activate, and there is nothing to release either.
    EXPECT_EQ(backend.calls, (Calls{"create 3 module"}));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Create Activation Context failed: The resource could not be found.")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Warning"))) << log.toStdString();
}

TEST_F(ActivationScope, FailedActivationIsLoggedAndNotUndone)
{
    backend.failActivate = true;
    createModuleActivationContext(module, 3);
    {
        TActivationContext scope;
        EXPECT_FALSE(scope.Succeeded());
    }
    // A failed activation yields no cookie, so leaving the scope must not deactivate anything. The
    // context itself was created and is still held here; TearDown() releases it.
    EXPECT_EQ(backend.calls, (Calls{"create 3 module", "activate 77"}));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Activate Activation Context failed: Access is denied.")))
        << log.toStdString();
}

TEST_F(ActivationScope, TheBuiltInBackendHasNothingToActivateAndSucceeds)
{
    // Null selects the built-in backend, so the recording one must stay without calls to the end,
    // the release included.
    setActCtxBackend(nullptr);
    createModuleActivationContext(module, 3);
    EXPECT_NE(moduleActivationContext(), INVALID_ACTCTX_HANDLE);
    {
        TActivationContext scope;
        EXPECT_TRUE(scope.Succeeded());
    }
    releaseModuleActivationContext();
    EXPECT_TRUE(backend.calls.empty());
    EXPECT_FALSE(logText().contains(QStringLiteral("failed")));
}

} // namespace
