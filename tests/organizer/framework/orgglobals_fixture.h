#pragma once
// The Organizer globals' test fixture: an init folder of its own named by "-init_path" on the process command
// line, a fresh registry file, message boxes answered and recorded, and the module-wide values the globals set
// (application title, application subfolder) restored afterwards.

#include "organizer/framework/global.h"

#include "foundation/ModuleProfile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/cSystem.h"
#include "platform/sys/process.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class OrgGlobalsTest : public ::testing::Test {
protected:
    OrgGlobalsTest() : FTitle(moduleAppTitle()), FSubFolder(getAppSubFolder()) { useInitDir(initDir()); }
    ~OrgGlobalsTest() override
    {
        platform::sys::setProcessCommandLine(std::nullopt);
        setModuleAppTitle(FTitle);
        setAppSubFolder(FSubFolder.endsWith(u'/') ? FSubFolder.chopped(1) : FSubFolder);
    }

    // The init folder of the test, with a trailing separator.
    QString initDir() const { return QString::fromStdString(dir.path().string()) + u'/'; }
    void useInitDir(const QString& pDir)
    {
        platform::sys::setProcessCommandLine("vanthost -init_path \"" + pDir.toStdString() + "\" -other");
    }

    void writeFile(const QString& pPath, const QByteArray& pContent)
    {
        QFile file(pPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
    }
    void writeIni(const char* pName, const QByteArray& pContent) { writeFile(initDir() + pName, pContent); }

    // A globals object made and initialised as the module does it.
    std::unique_ptr<TORGGlobal> load()
    {
        auto global = std::make_unique<TORGGlobal>();
        global->init();
        return global;
    }

    static QString regString(const QString& pKey, const QString& pName)
    {
        TRegistry reg(HKEY_CURRENT_USER);
        if (!reg.openKeyReadOnly(pKey))
            return QStringLiteral("<no key>");
        if (!reg.valueExists(pName))
            return QStringLiteral("<no value>");
        return reg.readString(pName);
    }
    static void setRegString(const QString& pKey, const QString& pName, const QString& pValue)
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.openKey(pKey, true));
        reg.writeString(pName, pValue);
    }

    testenv::ScopedRegistry registry;
    testenv::TempDir dir;
    testenv::MsgBoxAnswer boxes;

private:
    QString FTitle;
    QString FSubFolder;
};
