#pragma once
// EOleException, the exception of a failed COM call: the HRESULT and the description, source and help of the
// error object the callee left (or the system text of the HRESULT when it left none). Thrown by OleCheck and the
// throwing ComPtr queries, turned back into an HRESULT with error info by comGuard (Safecall.h).
// Depends on the standard library and hresult.h/guid.h only.

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <stdexcept>
#include <string>

namespace com {

class EOleException : public std::runtime_error {
public:
    // description empty: the system text of hr (hresultMessage).
    explicit EOleException(HRESULT hr, std::u16string description = {}, std::u16string source = {},
                           std::u16string helpFile = {}, DWORD helpContext = 0);

    HRESULT code() const noexcept { return m_code; }
    const std::u16string& description() const noexcept { return m_description; }
    const std::u16string& source() const noexcept { return m_source; }
    const std::u16string& helpFile() const noexcept { return m_helpFile; }
    DWORD helpContext() const noexcept { return m_helpContext; }

private:
    HRESULT m_code;
    std::u16string m_description;
    std::u16string m_source;
    std::u16string m_helpFile;
    DWORD m_helpContext;
};

// Windows' message text for the codes this system uses ("Unspecified error", "Class not registered", ...), else
// "Error 0x8XXXXXXX".
std::u16string hresultMessage(HRESULT hr);

} // namespace com
