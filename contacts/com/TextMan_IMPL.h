#pragma once
// TTextManager, the object behind ITextManager: the keys and texts of the text blocks of one contact database,
// chosen by language with a fall-back to the blocks that hold no language. It keeps its own read-only connection
// to the file it was opened on, also when the creating object's active database changes later. Created by
// TRolvane::getTextManager; the caller owns the reference. Depends on the SQLite wrapper and the COM declarations.

#include "contacts/db/SqliteDatabase.h"
#include "platform/com/ComObject.h"
#include "typelibs/Rolvane_TLB.h"

#include <QString>
#include <QStringList>

#include <memory>

class TTextManager final : public com::ComObject<TTextManager, Rolvane::ITextManager> {
public:
    TTextManager() = default;

    // Points the connection at the file, which must exist; throws rvln::SqliteError otherwise.
    void openTextDatabase(const QString& pPath);

    // Failures return E_UNEXPECTED without an error description.
    HRESULT getTextKeys(BSTR pLang, VARIANT* Result) override;
    HRESULT getTextBlock(BSTR pKey, BSTR pLang, BSTR* Result) override;

    // The same reads as plain calls; they throw on failure.
    QStringList textKeys(const QString& pLang);
    QString textBlock(const QString& pKey, const QString& pLang);

private:
    rvln::SqliteDatabase& connection();

    std::unique_ptr<rvln::SqliteDatabase> FConnection;
};
