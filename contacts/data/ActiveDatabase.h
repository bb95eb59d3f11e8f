#pragma once
// How the COM object's readers open the active database: read-only, so a missing file is an error and is never
// created, and never on an empty path (the engine would quietly open a private temporary database instead).

#include "contacts/db/SqliteDatabase.h"

#include <stdexcept>

inline void openActiveDatabase(rvln::SqliteDatabase& pDb, const QString& pPath)
{
    if (pPath.isEmpty())
        throw std::runtime_error("No active database selected");
    pDb.open(pPath, rvln::TOpenMode::ReadOnly);
}
