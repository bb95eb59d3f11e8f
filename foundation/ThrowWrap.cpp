// The module's wrapper of the C++ runtime's throw: linked with -Wl,--wrap=__cxa_throw (foundation_throwwrap), so
// every throw compiled into this module records where it happened before the real throw (and whatever intercepts
// it, the sanitizers included) runs.
#include "foundation/ThrowTrack.h"

#include <typeinfo>

extern "C" {

[[noreturn]] void __real___cxa_throw(void* pObject, std::type_info* pType, void (*pDestructor)(void*));

// Visible, because in a program the sanitizer's runtime library refers to the throw too; a server's version
// script keeps it local to the server all the same.
[[noreturn]] __attribute__((visibility("default"))) void __wrap___cxa_throw(void* pObject, std::type_info* pType,
                                                                           void (*pDestructor)(void*))
{
    try {
        recordThrow(pType);
    } catch (...) {
        // Recording must never change which exception leaves.
    }
    __real___cxa_throw(pObject, pType, pDestructor);
}
}
