#pragma once
// Shared pieces of the tests of the Organizer's dialogs (settings, project number, Organizer dialog): the frames
// fixture with the fake contact manager registered, and helpers to reach controls by their object names, type and
// pick as a user does, and read and write the Organizer's registry settings and fixed contacts.

#include "tests/organizer/ui/frames_fixture.h"

#include "foundation/AppRegistry.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/contacts/cBskContactItem.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "organizer/ui/frmAdress.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <optional>

namespace dialogtest {

using fakecm::TPairs;

inline const QString kNone = QStringLiteral("<none>");

class DialogsTest : public frametest::FramesTest {
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        fake = std::make_unique<fakecm::TFakeContactManager>(dir);
        ASSERT_TRUE(registerModule(fakecm::kModule));
    }

    template <class T>
    static T* part(QWidget* pForm, const char* pName)
    {
        T* child = pForm->findChild<T*>(QString::fromLatin1(pName));
        EXPECT_NE(child, nullptr) << pName;
        return child;
    }

    static void type(QWidget* pEdit, const QString& pText)
    {
        if (auto* line = qobject_cast<QLineEdit*>(pEdit))
            line->selectAll();
        QTest::keyClicks(pEdit, pText);
    }
    static QLineEdit* field(TfrmAddress* pFrame, const QString& pKey)
    {
        return static_cast<QLineEdit*>(pFrame->fieldOf(pKey));
    }
    // Picks entry pIndex in the open list as a user does (the box reports it as activated).
    static void pick(QComboBox* pBox, int pIndex)
    {
        pBox->showPopup();
        pBox->view()->setCurrentIndex(pBox->model()->index(pIndex, 0));
        QTest::keyClick(pBox->view(), Qt::Key_Return);
    }
    static QStringList items(const QComboBox* pBox)
    {
        QStringList list;
        for (int i = 0; i < pBox->count(); ++i)
            list.append(pBox->itemText(i));
        return list;
    }

    TAppRegistry& reg() const { return *global().Reg(); }
    // A stored setting, kNone when it was never written.
    QString setting(const QString& pSection, const QString& pKey) const
    {
        return reg().getSettingKeyDef(pSection, pKey, kNone);
    }
    // A file in the test's folder.
    QString existingFile(const QString& pName) const
    {
        const QString path = QString::fromStdString(dir.file(pName.toStdString()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // A field of the fixed contact pKey as the registry holds it.
    QString stored(const QString& pKey, const QString& pField) const
    {
        TBaseContactItem item;
        item.setContactKey(pKey);
        global().Rolvane()->readFromRegistry(item);
        return item.getData(pField);
    }
    void storeContact(const QString& pKey, const TPairs& pData) const
    {
        TBaseContactItem item;
        item.setContactKey(pKey);
        for (const auto& [key, value] : pData)
            item.setData(key, value);
        global().Rolvane()->writeToRegistry(item);
    }
    // The text of a node below the plug-in data root; nullopt when it is missing.
    std::optional<QString> node(const QString& pPath) const
    {
        QString text;
        if (!global().BskDOM()->query(pPath, nullptr, text))
            return std::nullopt;
        return text;
    }
    QStringList hostCallsOf(const QString& pPrefix) const
    {
        QStringList lines;
        for (const QString& line : host->calls())
            if (line.startsWith(pPrefix))
                lines.append(line);
        return lines;
    }

    std::unique_ptr<fakecm::TFakeContactManager> fake;
};

} // namespace dialogtest
