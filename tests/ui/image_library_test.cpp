#include "ui/image_library.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageLibrary, StartsWithoutArchivesAndClosesTwice) {
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    EXPECT_EQ(g_ImageLibrary.WorkBuffer().GetSize(), CImageLibrary::kWorkBufferBytes);
    EXPECT_EQ(g_ImageLibrary.ImagePool().GetSize(), CImageLibrary::kImagePoolBytes);
    EXPECT_EQ(LoadArchiveImage(nullptr, 1, 0), 0);  // no archive knows image 1 yet
    g_ImageLibrary.CloseAll();
    EXPECT_EQ(g_ImageLibrary.WorkBuffer().GetPtrAt(0), nullptr);
    g_ImageLibrary.CloseAll();
}

}  // namespace
