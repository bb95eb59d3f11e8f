#pragma once
// UTF-8 <-> UTF-16 conversion for std::string / std::u16string, free of Qt. The registry speaks UTF-16 (the W
// functions), SQLite and files speak UTF-8; the COM runtime uses the same helpers for BSTRs.
// Depends on the standard library only.
//
// Malformed input (bad UTF-8 sequences, overlong forms, lone surrogates) becomes U+FFFD, never an exception:
// callers that must refuse such text check it first with isValidUtf8 / isValidUtf16.

#include <string>
#include <string_view>

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

bool isValidUtf8(std::string_view text);
// False when the text holds a high surrogate not followed by a low one, or a low one on its own.
bool isValidUtf16(std::u16string_view text);

// Windows-1252, the code page of files made on Windows: bytes 0x80-0x9F map to their printable characters
// (undefined ones to the C1 control of the same value, as Windows' own conversion does).
std::u16string cp1252ToUtf16(std::string_view text);
