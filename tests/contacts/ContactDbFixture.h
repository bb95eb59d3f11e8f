#pragma once
// A contact database file built by a test: the eight tables as a new file declares them, the settings rows of a
// new file, and a generic row insert for whatever a case needs. Rows are written through bound parameters.

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvlnSchema.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace testdb {

using Columns = std::initializer_list<std::pair<const char*, QVariant>>;

class ContactDb {
public:
    explicit ContactDb(const QString& path) : m_db(path, rvln::TOpenMode::Create)
    {
        // Test files need no durability; without syncs the suite stays fast.
        m_db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        for (const rvln::TTableDeclaration& table : rvln::standardTables())
            m_db.execute(QStringLiteral("CREATE TABLE %1 (%2)")
                             .arg(QLatin1String(table.Name), QLatin1String(table.Columns)));
        for (const auto& [key, value] : {std::pair{"WriteEnabled", "1"}, std::pair{"DefaultSector", "1"},
                                         std::pair{"MajorVersion", "1"}, std::pair{"MinorVersion", "2"}})
            setSetting(key, value);
    }

    rvln::SqliteDatabase& db() { return m_db; }

    qint64 insert(const char* table, Columns columns)
    {
        QStringList names, markers;
        for (const auto& c : columns) {
            names << QString::fromLatin1(c.first);
            markers << QStringLiteral("?%1").arg(markers.size() + 1);
        }
        rvln::SqliteStatement q(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(QLatin1String(table), names.join(u','), markers.join(u',')));
        int i = 1;
        for (const auto& c : columns)
            q.bindValue(i++, c.second);
        q.run();
        return m_db.lastInsertRowId();
    }

    void setSetting(const char* key, const QString& value)
    {
        rvln::SqliteStatement del(m_db, QStringLiteral("DELETE FROM IntSettings WHERE Key = ?1"));
        del.bindText(1, QString::fromLatin1(key)).run();
        insert("IntSettings", {{"Key", QString::fromLatin1(key)}, {"Value", value}});
    }

    void execute(const char* sql) { m_db.execute(QString::fromLatin1(sql)); }

private:
    rvln::SqliteDatabase m_db;
};

} // namespace testdb
