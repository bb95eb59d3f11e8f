#pragma once
// Shared helpers of the contact-manager client tests: the stand-in host with one new project (its model, its COM
// face and its call log), a contact database file in a temporary folder, the registration of the real rolvane.so
// into the test's registry, and small COM value helpers.

#include "host/com/ComHost.h"
#include "host/model/HostApplication.h"
#include "host/model/ProjectStore.h"

#include "platform/com/Holders.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <stdexcept>

// Readable failure messages for texts.
inline void PrintTo(const QString& pText, std::ostream* pOut)
{
    *pOut << '"' << pText.toStdString() << '"';
}

namespace clienttest {

inline com::BStr bstr(const QString& pText)
{
    return com::BStr(pText.toStdU16String());
}

inline QString qstring(BSTR pText)
{
    const std::u16string_view v = com::BStr::view(pText);
    return QString::fromUtf16(v.data(), static_cast<qsizetype>(v.size()));
}

// These tests never read or write project files.
class TNoFileStore final : public host::ProjectStore {
public:
    std::unique_ptr<host::Project> load(const QString&) override { throw std::runtime_error("no files here"); }
    void save(const host::Project&, const QString&) override { throw std::runtime_error("no files here"); }
};

// The stand-in host with one new project.
class THostSession {
public:
    THostSession() { app.newProject(); }
    host::Project& project() { return *app.currentProject(); }
    QStringList calls() const { return const_cast<host::HostApplication&>(app).callLog().lines(); }
    void clearCalls() { app.callLog().clear(); }

    TNoFileStore store;
    host::HostApplication app{store};
    host::ComHost comHost{app};
};

// Registers build/bin/rolvane.so with build/bin/vendrak into the registry the test has set; true on success.
bool registerRolvane();
// Unregisters it again.
bool unregisterRolvane();

// A contact database with the eight tables, written through bound parameters.
class TContactFile {
public:
    explicit TContactFile(const testenv::TempDir& pDir, const char* pName = "contacts.sqb");
    ~TContactFile();
    const QString& path() const { return FPath; }
    void addContact(int pContactID, const QString& pContactUID);
    // DiscountType 1 (customer, with pContactID) or 2 (vendor, with pManufacturer); no validity limits.
    void addCustomerDiscount(int pContactID, const QString& pName, const QString& pPercent, bool pHidden);
    void addVendorDiscount(const QString& pManufacturer, const QString& pName, const QString& pPercent, bool pHidden);
    void addTextBlock(const QString& pLanguage, const QString& pKey, const QString& pText);

private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
    QString FPath;
    int FNextDiscount = 1;
    int FNextText = 1;
};

} // namespace clienttest
