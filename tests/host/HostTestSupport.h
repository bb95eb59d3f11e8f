#pragma once
// Shared pieces of the host tests: where the sample project is, the vtable slot of an interface member, and a
// fixture with the host application, its project file store and its COM face.

#include "host/com/ComHost.h"
#include "host/file/ProjectFile.h"
#include "host/model/HostApplication.h"

#include "platform/com/Holders.h"
#include "platform/com/safearray.h"
#include "tests/support/QtPrinters.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>

namespace hosttest {

inline QString sampleProject()
{
    return QStringLiteral(SOURCE_DIR "/samples/sample-project.xqb");
}

// The vtable index of a virtual member function (Itanium C++ ABI: the pointer holds 1 + the byte offset of the
// entry). Every host interface is a single chain of bases, so the adjustment is 0.
template <class C, class R, class... A>
std::size_t slotOf(R (C::*member)(A...))
{
    struct Raw {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } raw{};
    static_assert(sizeof(member) == sizeof(Raw));
    std::memcpy(&raw, &member, sizeof raw);
    if ((raw.ptr & 1) == 0 || raw.adj != 0)
        return static_cast<std::size_t>(-1);
    return (raw.ptr - 1) / sizeof(void*);
}

inline std::u16string u16(const QString& text)
{
    return text.toStdU16String();
}

inline QString qs(BSTR text)
{
    return QString::fromStdU16String(std::u16string(com::BStr::view(text)));
}

// A zero-based VARIANT array of texts, as views take and give ids.
inline com::Variant textArrayFor(std::initializer_list<const char16_t*> texts)
{
    auto array = com::SafeArrayHolder::vector(VT_VARIANT, 0, static_cast<ULONG>(texts.size()));
    LONG i = 0;
    for (const char16_t* text : texts)
        array.put({i++}, com::Variant(text));
    return com::Variant(std::move(array));
}

struct HostFixture {
    host::ProjectFile store;
    host::HostApplication app{store};
    std::unique_ptr<host::ComHost> com = std::make_unique<host::ComHost>(app);
};

} // namespace hosttest
