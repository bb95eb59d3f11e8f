/*
 * Checks which paths the folder codes give and that the folders exist afterwards. The fixture
 * points HOME and the XDG variables into a temporary folder, and each test compares the results
 * with paths built from the same base. The application subfolder is state outside the fixture: one
 * test sets it, and the teardown clears it so that another can rely on having none.
 */
#include "foundation/cSystem.h"

#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

// The user's folders inside a temporary folder; the module's application subfolder restored after.
class CoreFolders : public ::testing::Test {
protected:
    void TearDown() override { setAppSubFolder(QString()); }
    QString base(const char* sub) const { return QString::fromStdString(m_dir.file(sub)); }

    // Must stay the first member: the overrides below take their paths from it, and they are
    // undone before the folder is removed.
    testenv::TempDir m_dir;
    testenv::ScopedEnv m_home{"HOME", m_dir.file("home")};
    testenv::ScopedEnv m_data{"XDG_DATA_HOME", m_dir.file("data")};
    testenv::ScopedEnv m_common{"XDG_DATA_DIRS", m_dir.file("common")};
};

} // namespace

TEST_F(CoreFolders, OwnCodesResolveAndAreCreated)
{
    setAppSubFolder("VANT-ORG");
    EXPECT_EQ(getCompanyFolder(), "Corvath/");
    EXPECT_EQ(getAppSubFolder(), "VANT-ORG/");
    struct Case {
        int code;
        QString expected;
    } cases[] = {
        {CSIDL_OWN_APPDATA, base("data") + "/Corvath/VANT-ORG/"},
        {CSIDL_OWN_COMMON_APPDATA, base("common") + "/Corvath/VANT-ORG/"},
        {CSIDL_OWN_PROFILE_COMPANY, base("home") + "/Corvath/"},
        {CSIDL_OWN_PROFILE_APP, base("home") + "/Corvath/VANT-ORG/"},
        {CSIDL_OWN_LOG, base("home") + "/Corvath/VANT-ORG/log/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getAppFolder(c.code), c.expected) << c.code;
        // Nothing in the test creates these folders, so the call above must have done it.
        EXPECT_TRUE(QFileInfo(c.expected).isDir()) << c.code;
    }
}

TEST_F(CoreFolders, WithoutSubfolderAndWithOtherNames)
{
    EXPECT_EQ(getAppFolder(CSIDL_OWN_PROFILE_APP), base("home") + "/Corvath/");
    EXPECT_EQ(getAppFolder(CSIDL_OWN_LOG), base("home") + "/Corvath/log/");
    EXPECT_EQ(getSpecialFolder(CSIDL_OWN_APPDATA, "Other/", "Tool/"), base("data") + "/Other/Tool/");
}

TEST_F(CoreFolders, WindowsCodesHaveNoTrailingSeparator)
{
    EXPECT_EQ(getAppFolder(platform::sys::CSIDL_PROFILE), base("home"));
    EXPECT_EQ(getAppFolder(platform::sys::CSIDL_PERSONAL), base("home") + "/Documents");
    EXPECT_TRUE(QFileInfo(base("home") + "/Documents").isDir()); // created when missing
    EXPECT_EQ(getAppFolder(-6), "");
    EXPECT_EQ(getAppFolder(0x3F), "");
}
