// Global memory blocks: zeroed content, lock counting, and handles that never reach another block once freed.
#include "platform/print/globalmem.h"
#include "platform/win/lasterror.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemory, BlocksAreZeroedAndLockCountsNest)
{
    HGLOBAL block = GlobalAlloc(GHND, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 64u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    std::memset(bytes, 0xAB, 64);
    EXPECT_EQ(GlobalLock(block), bytes); // a second lock reaches the same bytes
    EXPECT_TRUE(GlobalUnlock(block));    // one lock remains
    EXPECT_FALSE(GlobalUnlock(block));   // none remains: FALSE with no error, as on Windows
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(block))[63], 0xAB);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, FreedAndUnknownHandlesLockToNull)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_EQ(GlobalFree(block), nullptr);
    HGLOBAL next = GlobalAlloc(GMEM_MOVEABLE, 16); // a handle is never reused
    EXPECT_NE(next, block);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GetLastError(), 6u); // ERROR_INVALID_HANDLE
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalLock(reinterpret_cast<HGLOBAL>(0x12345)), nullptr);
    GlobalFree(next);

    HGLOBAL empty = GlobalAlloc(GHND, 0); // a handle without bytes
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalLock(empty), nullptr);
    EXPECT_EQ(GlobalFree(empty), nullptr);
}

} // namespace
