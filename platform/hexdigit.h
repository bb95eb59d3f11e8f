#pragma once
// The value of one hexadecimal digit, for the platform's text formats (GUID texts, REGEDIT4 files). Works on any
// character type and at compile time. Plain C++.

namespace platform {

// 0 to 15 for 0-9, a-f and A-F; -1 for any other character.
template <class Char>
constexpr int hexDigit(Char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace platform
