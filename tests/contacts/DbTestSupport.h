#pragma once
// Helpers of the contact-database tests: a fresh database file in a temporary folder, statements on a file
// without the routines under test, and the bytes of a file for "nothing changed" checks.

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvlnNewDatabase.h"
#include "tests/support/TestEnv.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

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

} // namespace dbtest
