#pragma once
// rvlnJunkGenerator: the table view's test data, "Add 100 junk contacts": 100 contacts with an external ID, three
// addresses each and three persons under every address, with random names and numbers, written in one
// transaction after the highest ids already in the file. The random source and the clock that seeds it are
// handed in, so a test can fix what is drawn. Depends on the SQLite wrapper and rvln_util; no Qt Widgets.

#include "contacts/db/SqliteDatabase.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <random>

namespace rvln {

class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    virtual void seed(quint64 pSeed) = 0;
    // Uniform in 0 to pCount - 1.
    virtual int below(int pCount) = 0;
};

class TSeededRandom : public IRandomSource {
public:
    void seed(quint64 pSeed) override { FEngine.seed(pSeed); }
    int below(int pCount) override { return std::uniform_int_distribution<int>(0, pCount - 1)(FEngine); }

private:
    std::mt19937_64 FEngine;
};

using TClock = std::function<QDateTime()>;

inline constexpr int kJunkContacts = 100;
inline constexpr int kJunkAddressesPerContact = 3;
inline constexpr int kJunkPersonsPerAddress = 3;
// Generated e-mail addresses are name@ this domain, which never delivers.
inline constexpr const char* kJunkMailDomain = "junk.example.org";

// True when every row was written; otherwise everything is rolled back, false and pError the engine's message.
// pProgress is told each contact number (1 to 100).
bool addJunkContacts(SqliteDatabase& pDb, IRandomSource& pRandom, const TClock& pClock,
                     const std::function<void(int)>& pProgress = {}, QString* pError = nullptr);

} // namespace rvln
