/*
 * Gives plug-ins COM access to the host's model: calls come in through interface methods, and
 * events go out through the fire methods to the sinks that clients have attached to a connection
 * point. The objects share one HostContext, and those that stand for a project or an item also
 * hold it by shared_ptr, so it stays alive as long as a client holds the object. Classes with a
 * CacheEntry member take the constructor arguments in the order cachedObject passes them, and
 * should be obtained through that lookup or a helper built on it; a second object made directly
 * would break identity comparisons.
 */
#pragma once
// Internal to host/com: the COM objects of the stand-in host, one class per host object, each implementing the
// host interfaces of XQBServer_TLB.h and WYICOM_TLB.h over the plain model. Every method runs under the error
// guard, logs itself in the call log ("Interface.member") and answers E_UNEXPECTED after the host shut down.
// Calls by name (GetIDsOfNames, Invoke) answer E_NOTIMPL: nothing calls the host by name.

#include "host/com/HostContext_p.h"

#include "platform/com/ConnectionPoint.h"
#include "typelibs/XQBServer_TLB.h"

namespace host::com_objects {

// Derived names itself as the first argument so that the base templates know the final class. An
// object may list several interfaces, which is why conversions to a common base such as IDispatch
// go through one named interface (see asDispatch and handOut).
template <class Derived, class... Interfaces>
using HostObject = com::NoDispatch<com::ComObject<Derived, Interfaces...>>;

// Declared early because ApplicationObject holds a LocaleObject and an OtherModuleObject in ComPtr
// members and BasketModuleObject takes a ViewObject in its event, all before those classes are
// defined.
class ViewObject;
class LocaleObject;
class OtherModuleObject;

// ---- application ----------------------------------------------------------------------------------------------

class ApplicationObject final
    : public HostObject<ApplicationObject, XQBServer::XQSApplication2, IConnectionPointContainer> {
public:
    explicit ApplicationObject(ContextPtr context);
    // Defined out of line on purpose: the ComPtr members point to classes that are still
    // incomplete here, and releasing them needs the full definitions.
    ~ApplicationObject() override;

    // As with every BSTR out parameter in COM, the returned string belongs to the caller, who
    // frees it.
    HRESULT get_ApplicationName(BSTR* name) override;
    HRESULT get_ExeName(BSTR* path) override;
    HRESULT get_BasketModule(XQBServer::_BasketModule** module) override;
    HRESULT get_ProjectManager(WYICOM::_ProjectManager** manager) override;
    // Answers a plain IDispatch, so the caller has to query for what it needs; both
    // BasketModuleObject and OtherModuleObject offer XQSModule, but only the former offers
    // _BasketModule.
    HRESULT GetActiveModule(IDispatch** module) override;
    // The handle travels as a LONG, which is enough in a 64-bit process too, because window
    // handles carry only 32 significant bits.
    HRESULT get_MainWindow(LONG* hwnd) override;
    HRESULT SetProperty(BSTR key, BSTR value) override;
    HRESULT GetProperty(BSTR key, BSTR* value) override;
    HRESULT get_Locale(WYICOM::Locale** locale) override;

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    // The usual way to subscribe: a client asks for the point of an outgoing interface by its id
    // and then calls Advise on it with its sink.
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

    using SinkCall = std::function<HRESULT(XQBServer::XQSApplicationEvents*)>;
    // The callable gets the events interface of a sink and returns that sink's HRESULT, so one
    // function can serve events with different arguments; event is the name the event goes by in
    // reports.
    void fire(const char* event, const SinkCall& call);
    // The action must outlive the call: VetoableInfoObject keeps only a raw pointer to it and has
    // to be expired before the action goes away.
    void fireVetoable(VetoableAction& action);


private:
    // Shared ownership keeps the context itself alive after the host shut down. Only its app
    // pointer is cleared then, so a late call still finds a context to check.
    ContextPtr m_context;
    com::ConnectionPoints m_points;
    // LocaleObject and OtherModuleObject have no CacheEntry, so it is these counted references
    // that let repeated requests meet the same object.
    com::ComPtr<LocaleObject> m_locale;
    com::ComPtr<OtherModuleObject> m_otherModule;
};

// Offers XQSModule without _BasketModule, so a plug-in that queries the active module for the
// basket interface is refused here.
class OtherModuleObject final : public HostObject<OtherModuleObject, XQBServer::XQSModule> {
public:
    explicit OtherModuleObject(ContextPtr context) : m_context(std::move(context)) {}
    HRESULT get_Name(BSTR* name) override;

private:
    ContextPtr m_context;
};

// Keeps nothing but the context, so there is no copied locale state that could fall out of step
// with the host.
class LocaleObject final : public HostObject<LocaleObject, WYICOM::LocaleCurrencyOptions> {
public:
    explicit LocaleObject(ContextPtr context) : m_context(std::move(context)) {}
    HRESULT get_Language(BSTR* code) override;
    HRESULT get_Country(BSTR* code) override;
    HRESULT get_Currencies(VARIANT* codes) override;
    // A VARIANT_BOOL is -1 for true, so callers should compare with VARIANT_FALSE and not with 1.
    HRESULT get_RestrictCurrencies(VARIANT_BOOL* value) override;

private:
    ContextPtr m_context;
};

// Valid during the VetoableAction call only; afterwards it answers E_UNEXPECTED.
class VetoableInfoObject final : public HostObject<VetoableInfoObject, XQBServer::VetoableActionInfo> {
public:
    // The action is borrowed, not owned: whoever creates this object must call expire() before the
    // action ends.
    VetoableInfoObject(ContextPtr context, VetoableAction* action) : m_context(std::move(context)), m_action(action)
    {
    }
    // Cuts the link to the action. A plug-in may keep its reference to this object after the
    // event, so the object can outlive the action, and without this step m_action would dangle. It
    // cannot throw, so it can also run while an exception is being handled.
    void expire() noexcept { m_action = nullptr; }

    HRESULT get_Key(BSTR* key) override;
    HRESULT get_OldValue(BSTR* value) override;
    HRESULT get_NewValue(BSTR* value) override;
    HRESULT get_Result(LONG* result) override;
    HRESULT put_Result(LONG result) override;

private:
    // Returns a reference, so the null that expire() leaves has to be turned into an error here,
    // before a property method uses the action.
    VetoableAction& action() const;
    ContextPtr m_context;
    // Not owned; null from expire() on.
    VetoableAction* m_action;
};

// ---- basket module and basket ------------------------------------------------------------------------------------

class BasketModuleObject final : public HostObject<BasketModuleObject, XQBServer::_BasketModule,
                                                   XQBServer::XQSModule, IConnectionPointContainer> {
public:
    explicit BasketModuleObject(ContextPtr context);

    HRESULT get_Basket(WYICOM::_Basket** basket) override;
    HRESULT get_CurrentView(WYICOM::_BasketView** view) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

    // The view comes as a counted pointer held by the caller, so it stays alive during the event
    // even if a sink releases its own reference.
    void fireCurrentViewChanged(const com::ComPtr<ViewObject>& view);

private:
    ContextPtr m_context;
    com::ConnectionPoints m_points;
};

// The basket is a member of its project (m_project->basket), so this object holds the project; a
// plug-in that keeps the basket therefore keeps the whole project in memory.
class BasketObject final : public HostObject<BasketObject, WYICOM::Basket2, WYICOM::BasketConfig> {
public:
    // entity and subKey go into the cache key and must be the values the lookup used, or the next
    // lookup would miss this object and make a second one.
    BasketObject(ContextPtr context, const void* entity, const QString& subKey, std::shared_ptr<host::Project> project);

    HRESULT get_ItemCount(LONG* count) override;
    HRESULT get_IsModified(VARIANT_BOOL* value) override;
    HRESULT get_ItemKeys(VARIANT* keys) override;
    // Answers IDispatch because items differ in what they offer: the caller queries for
    // BasketArticle, for example, and is refused when the item is no article.
    HRESULT Item(BSTR key, IDispatch** item) override;
    // copy chooses between the two modes of BasketCalculationObject: a detached copy, whose edits
    // stay in the copy, or the live basket.
    HRESULT Calculation(VARIANT_BOOL copy, WYICOM::BasketCalculation** calculation) override;
    HRESULT get_CurrencyList(WYICOM::CurrencyList** list) override;
    HRESULT get_Currency(BSTR* code) override;
    HRESULT put_Currency(BSTR code) override;
    HRESULT get_VAT(VARIANT* value) override;

private:
    ContextPtr m_context;
    // Registers the object from construction to destruction. The cache holds an uncounted pointer,
    // so an entry that outlived its object would hand out freed memory.
    CacheEntry m_entry;
    std::shared_ptr<host::Project> m_project;
};

// Holds its own list of codes, taken at construction, so a list already handed out does not follow
// later changes in the host.
class CurrencyListObject final : public HostObject<CurrencyListObject, WYICOM::CurrencyList> {
public:
    CurrencyListObject(ContextPtr context, QStringList codes) : m_context(std::move(context)), m_codes(std::move(codes))
    {
    }
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Codes(VARIANT* codes) override;

private:
    ContextPtr m_context;
    QStringList m_codes;
};

// Over the live basket (changes of the header mark the project modified) or over a detached copy.
class BasketCalculationObject final
    : public HostObject<BasketCalculationObject, WYICOM::BasketCalculation, WYICOM::HeaderCalculation> {
public:
    // Takes both possible sources, the live project and a copied basket; basket() decides which
    // one the methods work on.
    BasketCalculationObject(ContextPtr context, std::shared_ptr<host::Project> live,
                            std::shared_ptr<Basket> copy);

    HRESULT get_NetTotal(VARIANT* entry) override;
    HRESULT get_GrossTotal(VARIANT* entry) override;
    // Lines are addressed by group and index within the group. An index is only good until a line
    // is added to or removed from that group, as the later lines then move.
    HRESULT GetLineCount(LONG group, LONG* count) override;
    HRESULT GetLineKind(LONG group, LONG index, LONG* kind) override;
    HRESULT GetLineLabel(LONG group, LONG index, BSTR* label) override;
    HRESULT SetLineLabel(LONG group, LONG index, BSTR label) override;
    HRESULT SetLineKind(LONG group, LONG index, LONG kind) override;
    HRESULT GetLineAmount(LONG group, LONG index, VARIANT* amount) override;
    HRESULT GetLineTotal(LONG group, LONG index, VARIANT* total) override;
    HRESULT SetLineAmount(LONG group, LONG index, VARIANT amount) override;
    HRESULT SetLineTotal(LONG group, LONG index, VARIANT total) override;
    HRESULT AddLine(LONG group, LONG index) override;
    HRESULT RemoveLine(LONG group, LONG index) override;

private:
    // The one place that tells live from copied, so that the line methods need not know the mode
    // they run in.
    Basket& basket() const;
    // Returns the basket's own vector and not a copy, so that edits through it reach the basket.
    std::vector<HeaderLine>& group(LONG number) const;
    // The reference points into a vector: adding or removing a line in the group can invalidate
    // it, so it should not be kept beyond one call.
    HeaderLine& line(LONG group, LONG index) const;
    // Can be const because it acts on the project behind the pointer and not on this object. Edits
    // of a detached copy have no project to mark.
    void changed() const;

    ContextPtr m_context;
    std::shared_ptr<host::Project> m_live;
    std::shared_ptr<Basket> m_copy;
};

// ---- projects ----------------------------------------------------------------------------------------------------

class ProjectManagerObject final
    : public HostObject<ProjectManagerObject, WYICOM::_ProjectManager, IConnectionPointContainer> {
public:
    explicit ProjectManagerObject(ContextPtr context);

    HRESULT get_CurrentProject(WYICOM::Project** project) override;
    HRESULT NewProject() override;
    HRESULT OpenProject(BSTR fileName) override;
    HRESULT SaveProject() override;
    HRESULT SaveProjectAs(BSTR fileName) override;
    HRESULT CloseProject() override;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

    using SinkCall = std::function<HRESULT(WYICOM::IProjectManagerEvents*, WYICOM::Project*)>;
    // The callable gets the project as a COM interface next to the sink, while the caller passes
    // the model's project; the step from one to the other belongs in here.
    void fire(const char* event, host::Project& project, const SinkCall& call);

private:
    ContextPtr m_context;
    com::ConnectionPoints m_points;
};

// The word class in the return type also introduces the name ProjectObject, which is defined only
// below.
com::ComPtr<class ProjectObject> projectObject(const ContextPtr& context, const std::shared_ptr<host::Project>& project);

class ProjectObject final : public HostObject<ProjectObject, WYICOM::Project> {
public:
    ProjectObject(ContextPtr context, const void* entity, const QString& subKey, std::shared_ptr<host::Project> project);

    HRESULT get_Name(BSTR* value) override;
    HRESULT get_FileName(BSTR* value) override;
    // A DATE is a double that counts days from 30 December 1899, with the time of day as the
    // fraction: 2.5 is noon on 1 January 1900.
    HRESULT get_CreationDate(DATE* value) override;
    HRESULT get_ModificationDate(DATE* value) override;
    HRESULT get_Settings(IDispatch** settings) override;
    HRESULT Save() override;
    HRESULT get_IsModified(VARIANT_BOOL* value) override;

private:
    ContextPtr m_context;
    CacheEntry m_entry;
    std::shared_ptr<host::Project> m_project;
};

// One object answers for the general, customer and address settings, so a client moves between the
// three interfaces with QueryInterface and stays on the same project.
class SettingsObject final : public HostObject<SettingsObject, WYICOM::ProjectSettings2,
                                               WYICOM::ProjectSettingsCustomer, WYICOM::ProjectSettingsAddress> {
public:
    SettingsObject(ContextPtr context, const void* entity, const QString& subKey,
                   std::shared_ptr<host::Project> project);

// Declares a getter and setter pair for one text: HOST_TEXT_PROPERTY(City) gives get_City(BSTR*)
// and put_City(BSTR). Each pair also needs its definitions.
#define HOST_TEXT_PROPERTY(Name)                                                                                   \
    HRESULT get_##Name(BSTR* value) override;                                                                     \
    HRESULT put_##Name(BSTR value) override;
    // The names must match the interface methods exactly; the override in the macro turns a
    // misspelt one into a compile error.
    HOST_TEXT_PROPERTY(ProjectName)
    HOST_TEXT_PROPERTY(ProjectNumber)
    HOST_TEXT_PROPERTY(PersonInCharge)
    HOST_TEXT_PROPERTY(ExternalRefNumber)
    HOST_TEXT_PROPERTY(ExternalRefText)
    HOST_TEXT_PROPERTY(Description)
    HOST_TEXT_PROPERTY(CustomerNumber)
    HOST_TEXT_PROPERTY(Salutation)
    HOST_TEXT_PROPERTY(FirstName)
    HOST_TEXT_PROPERTY(LastName)
    HOST_TEXT_PROPERTY(Organization)
    HOST_TEXT_PROPERTY(Department)
    HOST_TEXT_PROPERTY(JobFunction)
    HOST_TEXT_PROPERTY(Street)
    HOST_TEXT_PROPERTY(City)
    HOST_TEXT_PROPERTY(State)
    HOST_TEXT_PROPERTY(PostCode)
    HOST_TEXT_PROPERTY(POBox)
    HOST_TEXT_PROPERTY(PostCode2)
    HOST_TEXT_PROPERTY(POBox2)
    HOST_TEXT_PROPERTY(Country)
    HOST_TEXT_PROPERTY(Language)
    HOST_TEXT_PROPERTY(Phone)
    HOST_TEXT_PROPERTY(Mobile)
    HOST_TEXT_PROPERTY(Fax)
    HOST_TEXT_PROPERTY(EMail)
#undef HOST_TEXT_PROPERTY
    HRESULT GetPluginData(BSTR appKey, IDispatch** root) override;

private:
    // The pointer to member selects the text, so one body can serve many getters and a new
    // property only has to name its field; member is the name for the call log.
    HRESULT getText(const char* member, QString ProjectSettingsData::*field, BSTR* value);
    HRESULT putText(const char* member, QString ProjectSettingsData::*field, BSTR value);
    // Separate from getText because the address texts live in ProjectAddress, and a pointer to
    // member is bound to its class.
    HRESULT getAddress(const char* member, QString ProjectAddress::*field, BSTR* value);
    HRESULT putAddress(const char* member, QString ProjectAddress::*field, BSTR value);

    ContextPtr m_context;
    CacheEntry m_entry;
    std::shared_ptr<host::Project> m_project;
};

// ---- views and items ---------------------------------------------------------------------------------------------

class ViewObject final : public HostObject<ViewObject, WYICOM::BasketView2, IConnectionPointContainer> {
public:
    ViewObject(ContextPtr context, const void* entity, const QString& subKey, std::shared_ptr<host::Project> project);

    HRESULT get_Name(BSTR* name) override;
    HRESULT get_ItemCount(LONG* count) override;
    HRESULT get_ItemIds(VARIANT* ids) override;
    HRESULT get_Selection(VARIANT* ids) override;
    // The array comes in by value but stays the caller's, who clears it after the call; whatever
    // the view keeps has to be copied.
    HRESULT put_Selection(VARIANT ids) override;
    HRESULT Item(BSTR viewId, WYICOM::BasketViewItem** item) override;
    HRESULT SelectAll() override;
    HRESULT get_SelectionCount(LONG* count) override;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

    using SinkCall = std::function<HRESULT(WYICOM::IBasketViewEvents*)>;
    void fire(const char* event, const SinkCall& call);

    // The view as _BasketView (the interface the module's event and getter hand out).
    WYICOM::_BasketView* asView() noexcept { return static_cast<WYICOM::BasketView2*>(this); }

private:
    ContextPtr m_context;
    CacheEntry m_entry;
    std::shared_ptr<host::Project> m_project;
    // Subscriptions belong to this one object. Were a second object made for the same view, sinks
    // attached to the first would miss the events fired on the second.
    com::ConnectionPoints m_points;
};

com::ComPtr<ViewObject> viewObject(const ContextPtr& context, const std::shared_ptr<host::Project>& project);

// The four BasketItem getters over an item record: one set for the view's rows and the items' data objects, which
// both offer BasketItem.
template <class Derived, class... Interfaces>
class BasketItemObject : public HostObject<Derived, Interfaces...> {
public:
    // Reads the shared record at the time of the call, so the answer follows later changes of the
    // item. The BSTR is a new allocation that passes to the caller.
    HRESULT get_PositionNumber(BSTR* value) override
    {
        // The interface named here supplies the id for the error information, so a failure is
        // reported for BasketItem whichever derived class is called.
        return hostCall<WYICOM::BasketItem>(m_context, "BasketItem.get_PositionNumber", {}, [&] {
            requirePointer(value);
            *value = com::newBstr(m_item->position);
        });
    }
    HRESULT get_Text(BSTR* value) override
    {
        return hostCall<WYICOM::BasketItem>(m_context, "BasketItem.get_Text", {}, [&] {
            // Throws for a null out parameter before anything is written through it; the guard in
            // hostCall turns the exception into the HRESULT.
            requirePointer(value);
            *value = com::newBstr(m_item->text);
        });
    }
    HRESULT get_Quantity(double* value) override
    {
        return hostCall<WYICOM::BasketItem>(m_context, "BasketItem.get_Quantity", {}, [&] {
            requirePointer(value);
            *value = m_item->quantity;
        });
    }
    // Passes the record's type number on as it is, without mapping or checking it.
    HRESULT get_ItemType(LONG* value) override
    {
        return hostCall<WYICOM::BasketItem>(m_context, "BasketItem.get_ItemType", {}, [&] {
            requirePointer(value);
            *value = m_item->type;
        });
    }

protected:
    BasketItemObject(ContextPtr context, std::shared_ptr<ItemRecord> item)
        : m_context(std::move(context)), m_item(std::move(item))
    {
    }

    ContextPtr m_context;
    // Shared with the model. Where the record's address is the cache key, as in ItemDataObject,
    // this also keeps the address from being reused by another item while the object is in use.
    std::shared_ptr<ItemRecord> m_item;
};

class ViewItemObject final
    : public BasketItemObject<ViewItemObject, WYICOM::BasketViewItem, WYICOM::BasketItem> {
public:
    ViewItemObject(ContextPtr context, const void* entity, const QString& subKey,
                   std::shared_ptr<host::Project> project, std::shared_ptr<ItemRecord> item);

    // The row's id within the view, which is not the key that ItemDataObject::get_Id answers.
    HRESULT get_Id(BSTR* viewId) override;
    HRESULT get_ParentId(BSTR* viewId) override;
    HRESULT get_ItemData(IDispatch** data) override;

private:
    CacheEntry m_entry;
    QString m_viewId;
    std::shared_ptr<host::Project> m_project;
};

// The class implements the article interfaces for every item, since its bases are fixed at compile
// time; QueryInterface decides per item which of them a client gets to see.
class ItemDataObject final
    : public BasketItemObject<ItemDataObject, WYICOM::BasketItemData, WYICOM::BasketItem, WYICOM::BasketArticle,
                              WYICOM::BasketArticleFeatures> {
public:
    ItemDataObject(ContextPtr context, const void* entity, const QString& subKey,
                   std::shared_ptr<host::Project> project, std::shared_ptr<ItemRecord> item);

    using Base = BasketItemObject<ItemDataObject, WYICOM::BasketItemData, WYICOM::BasketItem, WYICOM::BasketArticle,
                                  WYICOM::BasketArticleFeatures>;
    // BasketArticle only for articles, BasketArticleFeatures only for articles with a feature list.
    HRESULT QueryInterface(REFIID riid, void** object) override;

    HRESULT get_Id(BSTR* key) override;
    HRESULT GetProperty(BSTR key, VARIANT_BOOL flag, VARIANT* value) override;
    HRESULT get_BaseArticleNumber(BSTR* value) override;
    HRESULT get_VariantCode(BSTR* value) override;
    HRESULT get_ManufacturerId(BSTR* value) override;
    HRESULT get_ArticleNumber(LONG kind, BSTR* value) override;
    HRESULT get_SeriesId(BSTR* value) override;
    HRESULT get_ShortText(BSTR* value) override;
    HRESULT get_LongText(BSTR* value) override;
    HRESULT get_VariantText(BSTR* value) override;
    HRESULT ItemCalculation(LONG flags, WYICOM::ItemCalculation** calculation) override;
    HRESULT get_Features(VARIANT* features) override;

    // Names one interface as the path, because several bases could lead to IDispatch.
    IDispatch* asDispatch() noexcept { return static_cast<WYICOM::BasketItemData*>(this); }

private:
    // For members that need an article; throws when the item has none, so the reference is valid
    // whenever the call returns.
    const Article& article() const;

    CacheEntry m_entry;
    std::shared_ptr<host::Project> m_project;
};

com::ComPtr<ItemDataObject> itemDataObject(const ContextPtr& context, const std::shared_ptr<host::Project>& project,
                                           const std::shared_ptr<ItemRecord>& item);

// Shares its entity, the item's address, with ItemDataObject; the object type in the cache key
// keeps the two apart.
class ItemCalculationObject final : public HostObject<ItemCalculationObject, WYICOM::ItemCalculation> {
public:
    ItemCalculationObject(ContextPtr context, const void* entity, const QString& subKey,
                          std::shared_ptr<host::Project> project, std::shared_ptr<ItemRecord> item);

    HRESULT get_ListPrice(VARIANT* price) override;
    HRESULT PurchasePrice(VARIANT_BOOL gross, VARIANT* line) override;
    HRESULT get_PurchaseConditions(VARIANT* lines) override;
    HRESULT get_SalesConditions(VARIANT* lines) override;
    HRESULT customerDiscountCount(LONG* count) override;
    HRESULT getCustomerDiscountText(LONG index, BSTR* text) override;
    HRESULT setCustomerDiscountText(LONG index, BSTR text) override;
    HRESULT getCustomerDiscountVisible(LONG index, VARIANT_BOOL* visible) override;
    HRESULT setCustomerDiscountVisible(LONG index, VARIANT_BOOL visible) override;
    HRESULT setCustomerDiscountValue(LONG index, VARIANT value) override;
    HRESULT getCustomerDiscountValue(LONG index, VARIANT* value) override;
    HRESULT removeCustomerDiscount(LONG index) override;
    HRESULT addCustomerDiscount(LONG index) override;
    // Empties the customer list, whereas prepareVendorDiscounts only makes sure that the vendor
    // list has a first line.
    HRESULT prepareCustomerDiscounts() override;
    HRESULT vendorDiscountCount(LONG* count) override;
    HRESULT setVendorDiscountText(LONG index, BSTR text) override;
    HRESULT getVendorDiscountText(LONG index, BSTR* text) override;
    HRESULT setVendorDiscountVisible(LONG index, VARIANT_BOOL visible) override;
    HRESULT setVendorDiscountValue(LONG index, VARIANT value) override;
    HRESULT getVendorDiscountVisible(LONG index, VARIANT_BOOL* visible) override;
    HRESULT getVendorDiscountValue(LONG index, VARIANT* value) override;
    HRESULT addVendorDiscount(LONG index) override;
    HRESULT removeVendorDiscount(LONG index) override;
    HRESULT prepareVendorDiscounts() override;

private:
    // true selects the customer list and false the vendor list, here and in line().
    std::vector<DiscountLine>& lines(bool customer) const;
    DiscountLine& line(bool customer, LONG index) const;
    void changed() const;

    ContextPtr m_context;
    CacheEntry m_entry;
    std::shared_ptr<host::Project> m_project;
    std::shared_ptr<ItemRecord> m_item;
};

// ---- document nodes ----------------------------------------------------------------------------------------------

// The node's object: DomElement, DomCharacterData or DomDocument by its kind; null for null.
com::ComPtr<WYICOM::DomNode> domNode(const ContextPtr& context, const std::shared_ptr<TreeNode>& node);
// The tree node behind a DomNode of this host; null for a null or foreign object.
std::shared_ptr<TreeNode> treeNodeOf(WYICOM::DomNode* node);

} // namespace host::com_objects
