/*
 * Runs the registration tool on the contact manager's library and writes rows into a contact
 * database for the client tests. Registration counts as successful when the child process exits
 * with 0. TContactFile keeps the database type out of its header and numbers discounts and text
 * blocks itself, so a test chooses only the contact IDs.
 */
#include "tests/organizer/contacts/client_fixture.h"

#include "tests/contacts/ContactDbFixture.h"
#include "tests/support/ProgramRun.h"

namespace clienttest {

namespace {

bool runVendrak(const QStringList& pArgs)
{
    return testenv::runProgram(QStringLiteral(BIN_DIR "/vendrak"), pArgs, {}, 60000).exitCode == 0;
}

} // namespace

bool registerRolvane()
{
    return runVendrak({QStringLiteral(BIN_DIR "/rolvane.so")});
}

bool unregisterRolvane()
{
    return runVendrak({QStringLiteral(BIN_DIR "/rolvane.so"), QStringLiteral("/u")});
}

class TContactFile::TImpl {
public:
    explicit TImpl(const QString& pPath) : db(pPath) {}
    testdb::ContactDb db;
};

TContactFile::TContactFile(const testenv::TempDir& pDir, const char* pName)
    : FPath(QString::fromStdString(pDir.file(pName)))
{
    // Built in the body because FImpl is declared before FPath: in the initialiser list it would
    // read FPath before that is constructed.
    FImpl = std::make_unique<TImpl>(FPath);
}

// Defined here because unique_ptr needs the complete TImpl to delete it.
TContactFile::~TContactFile() = default;

void TContactFile::addContact(int pContactID, const QString& pContactUID)
{
    FImpl->db.insert("Contacts", {{"ContactID", pContactID}, {"ContactUID", pContactUID}});
}

void TContactFile::addCustomerDiscount(int pContactID, const QString& pName, const QString& pPercent, bool pHidden)
{
    // Both kinds of discount go into one table and share this counter, so a customer discount
    // followed by a vendor discount gets the IDs 1 and 2.
    FImpl->db.insert("Discounts", {{"DiscountID", FNextDiscount++},
                                   {"Name", pName},
                                   {"ContactID", pContactID},
                                   {"DiscountType", 1},
                                   {"DiscountRel", pPercent},
                                   {"IsHidden", pHidden ? "1" : "0"}});
}

void TContactFile::addVendorDiscount(const QString& pManufacturer, const QString& pName, const QString& pPercent,
                                     bool pHidden)
{
    // No ContactID is written; the manufacturer takes its place.
    FImpl->db.insert("Discounts", {{"DiscountID", FNextDiscount++},
                                   {"Name", pName},
                                   {"DiscountType", 2},
                                   {"ArticleManufacturer", pManufacturer},
                                   {"DiscountRel", pPercent},
                                   {"IsHidden", pHidden ? "1" : "0"}});
}

void TContactFile::addTextBlock(const QString& pLanguage, const QString& pKey, const QString& pText)
{
    FImpl->db.insert("Textblocks",
                     {{"TextID", FNextText++}, {"Language", pLanguage}, {"ShortName", pKey}, {"Textblock", pText}});
}

} // namespace clienttest
