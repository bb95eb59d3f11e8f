#pragma once
// Shared fixture of the settings-store tests: a fresh registry file, a store with a complete identity, message
// boxes answered with OK and recorded, and a counter of settings-changed notifications.

#include "foundation/AppRegistry.h"
#include "foundation/fDialogs.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& pText, std::ostream* pOut)
{
    *pOut << '"' << pText.toStdString() << '"';
}

class TChangeCounter {
public:
    explicit TChangeCounter(TAppRegistry& pStore) : FStore(pStore)
    {
        FStore.SettingsChanged_DP().addListener(TSettingsDispatcher::method<&TChangeCounter::changed>(this));
    }
    ~TChangeCounter()
    {
        FStore.SettingsChanged_DP().delListener(TSettingsDispatcher::method<&TChangeCounter::changed>(this));
    }
    TChangeCounter(const TChangeCounter&) = delete;
    TChangeCounter& operator=(const TChangeCounter&) = delete;

    int count = 0;
    void* lastParam = nullptr;

private:
    void changed(void* const& pParam, bool&)
    {
        ++count;
        lastParam = pParam;
    }
    TAppRegistry& FStore;
};

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest()
    {
        store.setApplication(QStringLiteral("TestApp"));
        store.setVersion(QStringLiteral("2.5"));
    }

    // A reader that is not the store, to see what really is in the registry.
    QString storedString(const QString& pKey, const QString& pName)
    {
        TRegistry reg;
        if (!reg.openKeyReadOnly(pKey))
            return QStringLiteral("<no key>");
        if (!reg.valueExists(pName))
            return QStringLiteral("<no value>");
        return reg.readString(pName);
    }

    // The texts of the message boxes requested since the last call.
    QStringList takeBoxTexts()
    {
        QStringList texts;
        const auto requests = boxes.requests();
        for (std::size_t i = FBoxesSeen; i < requests.size(); ++i)
            texts.append(requests[i].Text);
        FBoxesSeen = requests.size();
        return texts;
    }

    testenv::ScopedRegistry registry;
    testenv::MsgBoxAnswer boxes;
    std::size_t FBoxesSeen = 0;
    TAppRegistry store;
    TChangeCounter changes{store};
};
