// The import's COM source against real activation: without a server for the mail program's class the creation
// fails as it does on every Linux desktop; with the test tree's stand-in registered by vendrak under that class id
// the items arrive through IDispatch, and the stand-in's call log shows each member bound by name, in order,
// with the arguments the import passes.

#include "contacts/io/ComOutlookSource.h"
#include "contacts/io/rvlnOutlookRows.h"

#include "platform/com/ComPtr.h"
#include "platform/com/Holders.h"
#include "platform/com/combase.h"
#include "platform/com/dispatch.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using namespace rvln;

const QDate kToday(2024, 6, 15);

QStringList column(const TOutlookRows& pRows, int pColumn)
{
    QStringList values;
    for (int i = 0; i < pRows.count(); ++i)
        values << pRows.cell(i, pColumn);
    return values;
}

TEST(OutlookCom, WithoutTheProgramTheCreationFails)
{
    const testenv::ScopedRegistry registry;
    ComOutlookSource source;
    TOutlookRows rows;
    const TOutlookReadOutcome outcome = readOutlookContacts(source, rows, kToday);
    EXPECT_EQ(outcome.Result, TOutlookReadResult::CreateFailed);
    EXPECT_EQ(outcome.Error, QStringLiteral("Class not registered"));
    EXPECT_FALSE(outcome.Prepared);
    EXPECT_EQ(rows.count(), 1);
}

TEST(OutlookCom, TheRegisteredStandInsItemsArriveByName)
{
    const testenv::ScopedRegistry registry;
    const testenv::ProgramRun registration =
        testenv::runProgram(QStringLiteral(BIN_DIR "/vendrak"), {QStringLiteral(MAIL_TEST_SERVER)});
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();

    TOutlookRows rows;
    {
        ComOutlookSource source;
        const TOutlookReadOutcome outcome = readOutlookContacts(source, rows, kToday);
        ASSERT_EQ(outcome.Result, TOutlookReadResult::Read) << outcome.Error.toStdString();
    }
    // Nordwind has a home and a business address, Ohm none, the third contact no name (grid row 4).
    EXPECT_EQ(column(rows, ocShortName), QStringList({"Nordwind", "Nordwind", "OHNE4", "Ohm"}));
    EXPECT_EQ(column(rows, ocAddressName),
              QStringList({"Nordwind Handel GmbH", "Nordwind Handel GmbH", "OHNE4", "Ohm"}));
    EXPECT_EQ(column(rows, ocStreet), QStringList({"Lindenweg 3", "Hafenstr. 1", "", ""}));
    EXPECT_EQ(column(rows, ocPostbox), QStringList({"", "PF 12", "", ""}));
    EXPECT_EQ(column(rows, ocCity), QStringList({"Berlin", "Hamburg", "", ""}));
    EXPECT_EQ(column(rows, ocGender), QStringList({"F", "F", "", ""})); // Ohm's gender is text, not a number
    EXPECT_EQ(column(rows, ocBirthdate), QStringList({"17.05.1980", "17.05.1980", "", ""}));
    EXPECT_EQ(column(rows, ocPhone1), QStringList({"+49 30 1234", "+49 30 1234", "", "0911 42"}));
    EXPECT_EQ(column(rows, ocPhone2), QStringList({"+49 171 555", "+49 171 555", "", ""}));
    EXPECT_EQ(column(rows, ocTitle), QStringList({"Dr.", "Dr.", "", ""}));
    EXPECT_EQ(column(rows, ocCustomerID), QStringList({"K-100", "K-100", "", ""})); // Ohm's is NULL
    EXPECT_EQ(rows.markedCount(), 4);

    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    {
        com::ComPtr<IDispatch> application;
        ASSERT_EQ(CoCreateInstance(ComOutlookSource::kApplicationClass, nullptr, CLSCTX_INPROC_SERVER,
                                   ComOutlookSource::kApplicationInterface, application.put_void()),
                  S_OK);
        char16_t name[] = u"CallLog";
        LPOLESTR names[] = {name};
        DISPID id = 0;
        ASSERT_EQ(application->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        com::Variant log;
        ASSERT_EQ(application->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, log.put(), nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(QString::fromStdU16String(log.toU16()),
                  QStringLiteral("GetNamespace(MAPI) Logon(,,false,false) GetDefaultFolder(10) Items Count Item(1) "
                                 "Item(2) Item(3) Items Count Item(1) Item(2) Item(3) Logoff"));
    }
    CoUninitialize();
}

} // namespace
