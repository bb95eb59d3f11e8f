#pragma once
// Shared fixture of the Organizer project-data tests: the stand-in host's application object with one open
// project, a TVANTBasketDOM on it with the application key "T-ORG", and a compact dump of a subtree for
// assertions: elements as name(children...), text nodes as "text" in quotes, siblings separated by blanks.

#include "organizer/framework/cVANTBasketDOM.h"

#include "tests/organizer/host_fixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

class BasketDataTest : public ::testing::Test {
protected:
    BasketDataTest();
    ~BasketDataTest() override;

    // The plug-in data root of the current project.
    com::ComPtr<WYICOM::DomNode> root() { return dom.PluginDataRoot(); }
    // Closes the project: afterwards there is no plug-in data root.
    void closeProject();

    static QString dump(WYICOM::DomNode* pNode);
    // The dump of every child of pNode.
    static QString dumpChildren(WYICOM::DomNode* pNode);
    // Two holders of the same node (COM identity).
    static bool sameNode(WYICOM::DomNode* pA, WYICOM::DomNode* pB);
    // Adds a text node under pParent.
    void addText(WYICOM::DomNode* pParent, const QString& pText);

    testenv::ScopedRegistry registry;
    std::unique_ptr<orgtest::THostSession> host;
    TVANTBasketDOM dom{QStringLiteral("T-ORG")};
};
