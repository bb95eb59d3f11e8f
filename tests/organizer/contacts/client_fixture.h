#pragma once
// Shared helpers of the contact-manager client tests: the stand-in host with one new project (its model, its COM
// face and its call log), a contact database file in a temporary folder, the registration of the real rolvane.so
// into the test's registry, and small COM value helpers.

#include "tests/organizer/host_fixture.h"
#include "tests/support/ComProbes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace clienttest {

using comprobe::bstr;
using comprobe::qstring;
using orgtest::THostSession;
using orgtest::TNoFileStore;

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
