#pragma once
// Helpers of the contact-database tests: a fresh database file in a temporary folder, statements on a file
// without the routines under test, the bytes of a file for "nothing changed" checks, the names in a folder for
// "nothing left behind" checks, and a full disk for the scope of a test.

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvlnNewDatabase.h"
#include "tests/support/TestEnv.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace dbtest {

inline QString qpath(const testenv::TempDir& pDir, const char* pName)
{
    return QString::fromStdString(pDir.file(pName));
}

// A new database file made by the new-file routine.
inline QString newDatabase(const testenv::TempDir& pDir, const char* pName = "contacts.sqb")
{
    const QString path = qpath(pDir, pName);
    const rvln::TNewDatabaseOutcome outcome = rvln::createDatabaseFile(path, rvln::TNewDatabasePresets());
    EXPECT_EQ(outcome.Result, rvln::TNewDatabaseResult::Created) << outcome.Message.toStdString();
    return path;
}

inline QByteArray fileBytes(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// One column of text per row, joined by "|", rows in rowid order.
inline QStringList rows(rvln::SqliteDatabase& pDb, const QString& pSql)
{
    QStringList result;
    rvln::SqliteStatement query(pDb, pSql);
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.columnCount(); ++i)
            fields.append(query.isNull(i) ? QStringLiteral("<null>") : query.text(i));
        result.append(fields.join(u'|'));
    }
    return result;
}

inline QString scalar(rvln::SqliteDatabase& pDb, const QString& pSql)
{
    const QStringList result = rows(pDb, pSql);
    return result.isEmpty() ? QString() : result.front();
}

// Every name in the folder, hidden ones too, sorted.
inline QStringList folderNames(const QString& pFolder)
{
    return QDir(pFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
}

// A full disk for the scope: no file of the process grows beyond pBytes (writes past it fail with EFBIG; the
// signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t pBytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = pBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace dbtest
