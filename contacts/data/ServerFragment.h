#pragma once
// The query fragments a contact file stores for the server mode (SearchContact, SearchAddress, SearchPerson,
// SearchQueryForm): the server runs them as they are stored, as derived tables. Used by the contact-data reader
// and the contact search.

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvlnSchema.h"
#include "contacts/db/rvln_util.h"

#include <stdexcept>
#include <string>

namespace rvln {

// The fragment of that IntSettings key; throws std::runtime_error naming the key when the file has none.
inline QString readServerFragment(SqliteDatabase& pDb, const char* pKey)
{
    const QString text = readIntSetting(pDb, QString::fromLatin1(pKey)).trimmed();
    if (text.isEmpty() || text == QLatin1String(kNoValue))
        throw std::runtime_error(std::string("The server query ") + pKey + " is not set up in the database.");
    return text;
}

// The statement that reads one row of a fragment: the fragment as stored, as a derived table, filtered by its id
// column with the id bound to the one "?" marker.
inline QString serverFragmentRowQuery(const QString& pFragment, const char* pIdColumn)
{
    return QStringLiteral("SELECT * FROM (%1) AS t1 WHERE t1.%2 = ?").arg(pFragment, QLatin1String(pIdColumn));
}

} // namespace rvln
