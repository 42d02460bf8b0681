/*
 * Checks that KindOfExtension maps extensions to item kinds in any letter case, and that an
 * unlisted extension such as .mp3, or an empty one, falls back to the picture kind.
 */
#include "slideshow/ItemKind.h"

#include <gtest/gtest.h>

namespace slideshow {
namespace {

TEST(KindOfExtension, AnyLetterCase) {
  EXPECT_EQ(KindOfExtension(".gif"), ItemKind::kGif);
  EXPECT_EQ(KindOfExtension(".Swf"), ItemKind::kFlash);
  // Both .swf and .fla count as Flash.
  EXPECT_EQ(KindOfExtension(".FLA"), ItemKind::kFlash);
  EXPECT_EQ(KindOfExtension(".mpeg"), ItemKind::kVideo);
  EXPECT_EQ(KindOfExtension(".Wmv"), ItemKind::kVideo);
  EXPECT_EQ(KindOfExtension(".jpeg"), ItemKind::kPicture);
  EXPECT_EQ(KindOfExtension(".mp4"), ItemKind::kVideo);
  EXPECT_EQ(KindOfExtension(".WebM"), ItemKind::kVideo);
  EXPECT_EQ(KindOfExtension(".mp3"), ItemKind::kPicture);
  EXPECT_EQ(KindOfExtension(""), ItemKind::kPicture);
}

}  // namespace
}  // namespace slideshow
