#pragma once
// Case folding of key and value names, so that lookups ignore case as Windows does while the stored name keeps
// the caller's spelling. Used only inside the registry stand-in. No Qt.
//
// The fold maps every UTF-16 unit to its simple upper-case form (Windows compares registry names through its
// upper-case table the same way: one unit at a time, no expansions, so "ß" stays "ß"). The mapping comes from the
// C library's "C.UTF-8" character tables; where that locale is missing only ASCII letters are folded. The folded
// text is stored beside each name; a database written with other tables keeps matching every name whose fold did
// not change between them (ASCII always does).

#include <string>
#include <string_view>

std::u16string foldName(std::u16string_view name);
