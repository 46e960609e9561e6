/*
 * Checks that a memory save stream moves bytes only in the mode it was opened for, and that its
 * byte count and sum restart when it is reopened.
 */
#include "shell/save_file.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveStream, CountsAndSumsOnlyInItsOwnMode) {
    CSaveMemoryStream stream;
    const uint8_t bytes[] = {1, 2, 250, 255};
    EXPECT_EQ(stream.bWrite(bytes, 4), 0);  // closed
    stream.OpenForWrite();
    EXPECT_EQ(stream.bWrite(bytes, 4), 1);
    EXPECT_EQ(stream.bWrite(bytes, 0), 1);
    uint8_t in[4];
    EXPECT_EQ(stream.bRead(in, 4), 0);  // writing
    EXPECT_EQ(stream.nGetByteCount(), 4u);
    // 1 + 2 + 250 + 255 = 508, so the sum is not cut to a byte; the refused read adds nothing.
    EXPECT_EQ(stream.nGetByteSum(), 508u);

    stream.OpenForRead(stream.Bytes());
    EXPECT_EQ(stream.bWrite(bytes, 4), 0);
    EXPECT_EQ(stream.bRead(in, 3), 1);
    EXPECT_EQ(stream.nGetByteSum(), 253u);
    // A short read reports failure and counts only the bytes that came.
    EXPECT_EQ(stream.bRead(in, 4), 0);
    EXPECT_EQ(stream.nGetByteCount(), 4u);
    EXPECT_EQ(stream.nGetByteSum(), 508u);
}

}  // namespace
