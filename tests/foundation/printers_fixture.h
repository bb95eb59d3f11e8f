#pragma once
// The printer tests' fixture: a test backend in the spooler (the "Office" printer of FakePrintBackend and a second
// one), a fresh printer object, and the module profile put back afterwards.

#include "foundation/ModuleProfile.h"
#include "foundation/PrinterObject.h"

#include <gtest/gtest.h>

#include "tests/support/FakePrintBackend.h"

class PrinterFixture : public ::testing::Test {
protected:
    PrinterFixture() : scope(std::make_unique<testenv::FakePrintBackend>()), profile(moduleProfile())
    {
        fake().add(testenv::officePrinter());
        fake().add(testenv::officePrinter(QStringLiteral("Archive")));
        fake().printer(QStringLiteral("Archive")).defaults->copies = 2;
        fake().defaultName = QStringLiteral("Office");
        replacePrinter(nullptr);
    }
    ~PrinterFixture() override
    {
        replacePrinter(nullptr);
        setModuleProfile(profile);
    }
    testenv::FakePrintBackend& fake() { return *static_cast<testenv::FakePrintBackend*>(scope.backend()); }
    print::PrinterDescription& office() { return fake().printer(QStringLiteral("Office")); }

    print::ScopedPrintBackend scope;
    TModuleProfile profile;
};
