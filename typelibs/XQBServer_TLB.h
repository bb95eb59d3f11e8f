#pragma once
// The host executable's type library "XQBServer", the plug-in server library: the application object and its
// events with the vetoable action, the modules, the basket module and its events, and the plug-in contract that a
// plug-in implements for the host (XQBPlugin, IActions, IAction, IActionEvents). It imports the host library
// (WYICOM_TLB.h). Every interface is dual (derived from IDispatch, slots 0-2 IUnknown, 3-6 IDispatch); the slot
// numbers in the comments are the binary contract: never reorder, insert or remove a member. Depends only on the
// COM declarations of the platform and the host library's header.

#include "typelibs/WYICOM_TLB.h"

namespace XQBServer {

// Library: version 1.0, locale 0.
inline constexpr GUID LIBID_XQBServer = com::guidLiteral("{F7A6F2DC-BFC3-4C3A-A976-6C415F4C6881}");
inline constexpr WORD kLibMajorVersion = 1;
inline constexpr WORD kLibMinorVersion = 0;
inline constexpr const char16_t* kLibName = u"XQBServer";
inline constexpr const char16_t* kLibHelpString = u"XQB plug-in server library";

inline constexpr CLSID CLSID_Application = com::guidLiteral("{B591B6BA-6660-40CB-B972-29EAFF2E0D13}");

// Kinds of IActionEvents::StateChanged.
inline constexpr LONG ACTION_STATE_ENABLED = 1;
inline constexpr LONG ACTION_STATE_VISIBLE = 2;

// Result of a vetoable action before any handler answers; a negative answer stops the action, any other lets
// it go on.
inline constexpr LONG VETOABLE_NOT_ANSWERED = 1;

struct IAction;
struct IActions;
struct XQSApplication;

// ---- the plug-in contract (implemented by plug-ins) ----------------------------------------------------------

struct IAction : IDispatch {
    virtual HRESULT get_Key(BSTR* key) = 0;                 // 7
    virtual HRESULT get_IsEnabled(VARIANT_BOOL* value) = 0; // 8
    virtual HRESULT get_IsVisible(VARIANT_BOOL* value) = 0; // 9
    virtual HRESULT get_IsOn(VARIANT_BOOL* value) = 0;      // 10
    virtual HRESULT Activated() = 0;                        // 11
    virtual HRESULT Toggled() = 0;                          // 12

protected:
    ~IAction() = default;
};
COM_INTERFACE(IAction, IDispatch, "{A5C03E02-F008-4ACA-8996-C8D1533B72C3}");

// Outgoing interface of an action (connection point): kind ACTION_STATE_ENABLED or ACTION_STATE_VISIBLE, the old
// and new value as VARIANTs holding a VT_BOOL.
struct IActionEvents : IDispatch {
    virtual HRESULT StateChanged(BSTR key, LONG kind, VARIANT oldValue, VARIANT newValue) = 0; // 7

protected:
    ~IActionEvents() = default;
};
COM_INTERFACE(IActionEvents, IDispatch, "{FCB603E7-C2EB-4295-8D32-E1D4AF1865EE}");

struct IActions : IDispatch {
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;   // 7
    virtual HRESULT get_Count(LONG* count) = 0;                // 8
    virtual HRESULT Item(VARIANT key, IAction** action) = 0;   // 9
    virtual HRESULT UpdateState() = 0;                         // 10

protected:
    ~IActions() = default;
};
COM_INTERFACE(IActions, IDispatch, "{ABC25830-CE96-403D-B6EA-BDF90C09CF6A}");

struct XQBPlugin : IDispatch {
    virtual HRESULT get_Actions(IActions** actions) = 0;            // 7
    virtual HRESULT Initialize(XQSApplication* app) = 0;            // 8
    virtual HRESULT GetAction(BSTR key, IAction** action) = 0;      // 9

protected:
    ~XQBPlugin() = default;
};
COM_INTERFACE(XQBPlugin, IDispatch, "{A4D7790D-0BC9-49A7-A620-B3BF5186DE76}");

// ---- modules ---------------------------------------------------------------------------------------------------

// Every module of the host offers this; the basket module also offers _BasketModule.
struct XQSModule : IDispatch {
    virtual HRESULT get_Name(BSTR* name) = 0; // 7

protected:
    ~XQSModule() = default;
};
COM_INTERFACE(XQSModule, IDispatch, "{7FBCFFC8-7F7D-442E-A7E1-5D656E4F1887}");

// The basket module. The object also offers XQSModule and a connection point for IBasketModuleEvents.
struct _BasketModule : IDispatch {
    virtual HRESULT get_Basket(WYICOM::_Basket** basket) = 0;          // 7
    virtual HRESULT get_CurrentView(WYICOM::_BasketView** view) = 0;   // 8, null without an open project

protected:
    ~_BasketModule() = default;
};
COM_INTERFACE(_BasketModule, IDispatch, "{DB99CE76-21A7-4470-B703-5F672B27CB81}");

struct IBasketModuleEvents : IDispatch {
    // view is null when the module shows no view any more (the project was closed).
    virtual HRESULT CurrentViewChanged(WYICOM::_BasketView* view) = 0; // 7

protected:
    ~IBasketModuleEvents() = default;
};
COM_INTERFACE(IBasketModuleEvents, IDispatch, "{BB76FAD8-B8E8-4AE7-A95C-EB606B515C90}");

// ---- application ---------------------------------------------------------------------------------------------

// What the host is about to do, offered to the handlers of XQSApplicationEvents::VetoableAction: the action key
// ("project::Open", "basket::BasketCalculation::setNetPrice" ...), the old and the new value as text, and the
// result the host reads back after the call (see VETOABLE_NOT_ANSWERED).
struct VetoableActionInfo : IDispatch {
    virtual HRESULT get_Key(BSTR* key) = 0;        // 7
    virtual HRESULT get_OldValue(BSTR* value) = 0; // 8
    virtual HRESULT get_NewValue(BSTR* value) = 0; // 9
    virtual HRESULT get_Result(LONG* result) = 0;  // 10
    virtual HRESULT put_Result(LONG result) = 0;   // 11

protected:
    ~VetoableActionInfo() = default;
};
COM_INTERFACE(VetoableActionInfo, IDispatch, "{40A7E341-5FC7-467E-A5B5-2CCFC8383C7D}");

// Outgoing interface of the application (connection point).
struct XQSApplicationEvents : IDispatch {
    virtual HRESULT Minimized() = 0;                                // 7
    virtual HRESULT Maximized() = 0;                                // 8
    virtual HRESULT Normalized() = 0;                               // 9
    virtual HRESULT Shown() = 0;                                    // 10
    virtual HRESULT Hidden() = 0;                                   // 11
    virtual HRESULT VetoableAction(VetoableActionInfo* info) = 0;   // 12

protected:
    ~XQSApplicationEvents() = default;
};
COM_INTERFACE(XQSApplicationEvents, IDispatch, "{F964A8CA-09EB-4A4A-972A-918E516ECC6A}");

// The application object handed to XQBPlugin::Initialize. It also offers XQSApplication2 and a connection point
// for XQSApplicationEvents.
struct XQSApplication : IDispatch {
    virtual HRESULT get_ApplicationName(BSTR* name) = 0;                        // 7, the main window's title
    virtual HRESULT get_ExeName(BSTR* path) = 0;                                // 8, the host executable's path
    virtual HRESULT get_BasketModule(_BasketModule** module) = 0;               // 9
    virtual HRESULT get_ProjectManager(WYICOM::_ProjectManager** manager) = 0;  // 10
    // The module the user works in (XQSModule; the basket module also offers _BasketModule).
    virtual HRESULT GetActiveModule(IDispatch** module) = 0;                    // 11
    virtual HRESULT get_MainWindow(LONG* hwnd) = 0;                             // 12, the window handle, 32 bits

protected:
    ~XQSApplication() = default;
};
COM_INTERFACE(XQSApplication, IDispatch, "{8FE8E6A9-425C-43B4-B255-CCBFFF23BA09}");

struct XQSApplication2 : XQSApplication {
    // Host properties are free-form key/value texts; keys compare exactly.
    virtual HRESULT SetProperty(BSTR key, BSTR value) = 0;          // 13
    virtual HRESULT GetProperty(BSTR key, BSTR* value) = 0;         // 14, empty when never set
    TLB_RESERVED(15)
    TLB_RESERVED(16)
    TLB_RESERVED(17)
    TLB_RESERVED(18)
    TLB_RESERVED(19)
    TLB_RESERVED(20)
    TLB_RESERVED(21)
    TLB_RESERVED(22)
    TLB_RESERVED(23)
    TLB_RESERVED(24)
    TLB_RESERVED(25)
    TLB_RESERVED(26)
    TLB_RESERVED(27)
    TLB_RESERVED(28)
    TLB_RESERVED(29)
    TLB_RESERVED(30)
    TLB_RESERVED(31)
    TLB_RESERVED(32)
    TLB_RESERVED(33)
    TLB_RESERVED(34)
    TLB_RESERVED(35)
    TLB_RESERVED(36)
    TLB_RESERVED(37)
    TLB_RESERVED(38)
    virtual HRESULT get_Locale(WYICOM::Locale** locale) = 0;        // 39

protected:
    ~XQSApplication2() = default;
};
COM_INTERFACE(XQSApplication2, XQSApplication, "{E3625032-8F07-481A-AF3C-3E21C792ABE3}");

} // namespace XQBServer
