#pragma once
// The test side of the fake contact manager (FakeContactManagerServer.cpp): for the scope of one test it points
// the server at a fixture and a call log in the test's folder, registers the server with vendrak into the test's
// registry (under the contact manager's CLSID and "Rolvane.Rolvane"), lets the test set what the next calls
// answer, and reads back the calls made. The server reads the fixture on every call, so answers may change while
// the plug-in keeps its contact-manager object. Header-only; needs QtCore, GoogleTest and the test support.

#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace fakecm {

using TPairs = QList<QPair<QString, QString>>;

inline const QString kModule = QStringLiteral(TEST_BIN_DIR "/fake_contact_manager.so");

class TFakeContactManager {
public:
    explicit TFakeContactManager(const testenv::TempDir& pDir)
        : FFixturePath(pDir.file("fakecm-fixture.json")), FLogPath(pDir.file("fakecm-calls.log")),
          FFixtureEnv("FAKE_CM_FIXTURE", FFixturePath), FLogEnv("FAKE_CM_LOG", FLogPath)
    {
        write();
    }

    // Registers the server into the registry the test has set; true on success.
    static bool registerServer()
    {
        return testenv::runProgram(QStringLiteral(BIN_DIR "/vendrak"), {kModule}, {}, 60000).exitCode == 0;
    }

    // The next searches give this (result 0 and found: a contact was picked).
    void setSearch(int pResult, bool pFound, const QString& pUID = QString())
    {
        FFixture[QStringLiteral("search")] =
            QJsonObject{{QStringLiteral("result"), pResult}, {QStringLiteral("found"), pFound},
                        {QStringLiteral("uid"), pUID}};
        write();
    }
    // A picked contact with these entries; without: readContactData finds none.
    void setContact(const TPairs& pData)
    {
        FFixture[QStringLiteral("contact")] = rows(pData);
        write();
    }
    void setNoContact()
    {
        FFixture.remove(QStringLiteral("contact"));
        write();
    }
    // The picked contact's address of one AddressType value; types never set are not found.
    void setTyped(int pType, const TPairs& pData)
    {
        QJsonObject typed = FFixture.value(QStringLiteral("typed")).toObject();
        typed[QString::number(pType)] = rows(pData);
        FFixture[QStringLiteral("typed")] = typed;
        write();
    }
    void setManagerResult(int pResult)
    {
        FFixture[QStringLiteral("manager")] = pResult;
        write();
    }
    // These methods fail with error info.
    void setFailing(const QStringList& pMethods)
    {
        FFixture[QStringLiteral("fail")] = QJsonArray::fromStringList(pMethods);
        write();
    }

    // The calls so far, one line each: "create", "setGUILanguage(de)", "selectActiveDB(/x.sqb)",
    // "showSearchGUI", "readContactData", "readTypedContactData(1)", "getTextManager" ...
    QStringList calls() const
    {
        QFile file(QString::fromStdString(FLogPath));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void clearCalls() const { QFile::remove(QString::fromStdString(FLogPath)); }

private:
    static QJsonArray rows(const TPairs& pData)
    {
        QJsonArray result;
        for (const auto& [key, value] : pData)
            result.append(QJsonArray{key, value});
        return result;
    }
    void write()
    {
        QFile file(QString::fromStdString(FFixturePath));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(FFixture).toJson());
    }

    std::string FFixturePath;
    std::string FLogPath;
    testenv::ScopedEnv FFixtureEnv;
    testenv::ScopedEnv FLogEnv;
    QJsonObject FFixture;
};

} // namespace fakecm
