#pragma once
// ComOutlookSource: the desktop mail program's contacts through its automation object. The application class is
// created through COM activation and asked for its application interface; every further member (GetNamespace,
// Logon, GetDefaultFolder, Items, Count, Item, the item properties, Logoff) is bound by name through IDispatch,
// because the program's type library is not on this system. No server on Linux registers the class, so
// createApplication normally fails with "Class not registered"; a server registered under the class id (a test's)
// is reached like the real one. The thread's COM apartment is entered for the source's life. Depends on the COM
// stand-in and QtCore.

#include "contacts/io/OutlookSource.h"

#include "platform/com/guid.h"

namespace rvln {

class ComOutlookSource : public IOutlookSource {
public:
    static constexpr CLSID kApplicationClass = com::guidLiteral("{0006F03A-0000-0000-C000-000000000046}");
    static constexpr IID kApplicationInterface = com::guidLiteral("{00063001-0000-0000-C000-000000000046}");

    ComOutlookSource();
    ~ComOutlookSource() override;
    ComOutlookSource(const ComOutlookSource&) = delete;
    ComOutlookSource& operator=(const ComOutlookSource&) = delete;

    // Objects it hands out must be released before the source.
    std::unique_ptr<IOutlookApplication> createApplication() override;

private:
    bool FComInitialized = false;
};

} // namespace rvln
