#pragma once
// rvlnpagediscounts: the Discounts page of the main window. Its controls and behaviour are the discounts editor
// (rvlndiscountseditor), put into the page's tab; this class hands the editor what the window owns: the
// connection, the record state, the list driver of sgDiscountsList, the details memo, the enable table, the
// search and dependency dialogs. UI unit: Qt Widgets.

#include "contacts/ui/rvlnRecordPage.h"
#include "contacts/ui/rvlndiscountseditor.h"

#include <QPointer>
#include <QtGlobal>

class TRvln_DiscountsPage : public TRvln_RecordPage, private rvln::TDiscountsHost {
public:
    TRvln_DiscountsPage(TRvln_MainForm& pMain, QWidget* pTab);
    // The editor goes with the page: it calls back into it.
    ~TRvln_DiscountsPage() override;

    // The contact's first discount, or an empty page for the contact.
    virtual bool showContactDiscounts(qint32 pContactID);
    virtual bool loadDiscount(qint32 pDiscountID);
    // Stores pending edits; false after a message (the caller stays).
    virtual bool saveDiscount();
    virtual void clearDiscount();

    rvln::TRvln_DiscountsEditor* editor() const { return FEditor.data(); }

private:
    rvln::SqliteDatabase& database() override;
    bool serverMode() const override;
    bool readOnly() const override;
    QString& discountIDText() override;
    qint32& discountContactID() override;
    bool& discountChanged() override;
    qint32 currentContactID() const override;
    bool loadContact(qint32 pContactID) override;
    void writeDiscountDetails(qint32 pContactID) override;
    void enableEditors(rvln::TEditorState pState) override;
    void fillDiscountList(const QList<QStringList>& pRows, const QString& pCurrentID) override;
    void clearDiscountList() override;
    void setStatusText(const QString& pText) override;
    TRvln_SearchForm* searchForm() override;
    TRvln_ArtDepForm* artDepForm() override;

    QPointer<rvln::TRvln_DiscountsEditor> FEditor;
};
