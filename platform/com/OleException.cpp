/*
 * Turns an HRESULT into an exception with readable text. The constructor picks the description
 * once for what(), as UTF-8, and once for description(), as UTF-16, so both carry the same
 * message. When the caller has no description, hresultMessage supplies it from a fixed table, or
 * formats the number for a code the table lacks, so neither text ends up empty.
 */
#include "platform/com/OleException.h"

#include "platform/com/Holders.h"

#include <cstdio>

namespace com {

namespace {

// Takes the description by value so that the constructor can pass a copy the first time and move
// the string in the second time.
std::u16string orSystemText(HRESULT hr, std::u16string description)
{
    return description.empty() ? hresultMessage(hr) : description;
}

} // namespace

// The base class is initialised before the members, so it must copy description; the move is left
// to m_description, which runs later. Moving in the base initialiser would leave m_description
// with a moved-from string. With E_FAIL and no description both texts read "Unspecified error";
// with u"Disk full" both keep that.
EOleException::EOleException(HRESULT hr, std::u16string description, std::u16string source, std::u16string helpFile,
                             DWORD helpContext)
    : std::runtime_error(utf16ToUtf8(orSystemText(hr, description))), m_code(hr),
      m_description(orSystemText(hr, std::move(description))), m_source(std::move(source)),
      m_helpFile(std::move(helpFile)), m_helpContext(helpContext)
{
}

std::u16string hresultMessage(HRESULT hr)
{
    struct Text {
        HRESULT code;
        const char16_t* text;
    };
    // Windows' own texts for these codes, so that messages read as users of the original saw them.
    static constexpr Text texts[] = {
        {S_OK, u"The operation completed successfully."},
        {E_UNEXPECTED, u"Catastrophic failure"},
        {E_NOTIMPL, u"Not implemented"},
        {E_NOINTERFACE, u"No such interface supported"},
        {E_POINTER, u"Invalid pointer"},
        {E_ABORT, u"Operation aborted"},
        {E_FAIL, u"Unspecified error"},
        {E_ACCESSDENIED, u"Access is denied."},
        {E_HANDLE, u"The handle is invalid."},
        {E_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
        {E_INVALIDARG, u"The parameter is incorrect."},
        {CLASS_E_NOAGGREGATION, u"Class does not support aggregation (or class object is remote)"},
        {CLASS_E_CLASSNOTAVAILABLE, u"ClassFactory cannot supply requested class"},
        {REGDB_E_CLASSNOTREG, u"Class not registered"},
        {REGDB_E_READREGDB, u"Could not read key from registry"},
        {REGDB_E_WRITEREGDB, u"Could not write key to registry"},
        {CONNECT_E_NOCONNECTION, u"The connection does not exist."},
        {CONNECT_E_ADVISELIMIT, u"The connection point has reached its limit of connections."},
        {CONNECT_E_CANNOTCONNECT, u"The sink does not support the interface required by this connection point."},
        {CO_E_NOTINITIALIZED, u"CoInitialize has not been called."},
        {CO_E_CLASSSTRING, u"Invalid class string"},
        {CO_E_DLLNOTFOUND, u"DLL for class not found"},
        {CO_E_ERRORINDLL, u"Error in the DLL"},
        {RPC_E_CHANGED_MODE, u"Cannot change thread mode after it is set."},
        {DISP_E_UNKNOWNINTERFACE, u"Unknown interface."},
        {DISP_E_MEMBERNOTFOUND, u"Member not found."},
        {DISP_E_PARAMNOTFOUND, u"Parameter not found."},
        {DISP_E_TYPEMISMATCH, u"Type mismatch."},
        {DISP_E_UNKNOWNNAME, u"Unknown name."},
        {DISP_E_NONAMEDARGS, u"No named arguments."},
        {DISP_E_BADVARTYPE, u"Bad variable type."},
        {DISP_E_EXCEPTION, u"Exception occurred."},
        {DISP_E_OVERFLOW, u"Out of present range."},
        {DISP_E_BADINDEX, u"Invalid index."},
        {DISP_E_ARRAYISLOCKED, u"Memory is locked."},
        {DISP_E_BADPARAMCOUNT, u"Invalid number of parameters."},
        {DISP_E_PARAMNOTOPTIONAL, u"Parameter not optional."},
        {TYPE_E_LIBNOTREGISTERED, u"Library not registered."},
        {TYPE_E_REGISTRYACCESS, u"Error accessing the OLE registry."},
        {TYPE_E_ELEMENTNOTFOUND, u"Element not found."},
        {TYPE_E_CANTLOADLIBRARY, u"Error loading type library/DLL."},
    };
    // Only an exact match of the whole code counts; S_FALSE, for one, is not in the table and gets
    // the numeric form.
    for (const auto& t : texts)
        if (t.code == hr)
            return t.text;
    // "Error 0x" and eight digits need 17 bytes with the terminator, so 32 are enough. The cast is
    // there because HRESULT is signed and %X takes an unsigned value; 1 prints as "Error
    // 0x00000001".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Error 0x%08X", static_cast<unsigned>(hr));
    return utf8ToUtf16(buffer);
}

} // namespace com
