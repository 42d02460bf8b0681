#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <string>

#include "gfx/Bitmap32.h"
#include "package/PackageFile.h"
#include "package/format/Records.h"
#include "slideshow/ItemKind.h"
#include "slideshow/Logo.h"
#include "slideshow/PictureLoader.h"
#include "slideshow/PictureSource.h"

namespace slideshow {

// What a slide needs from the rest of the program.
struct SlideSources {
  // The package, whose file the slides are extracted from.
  const package::PackageFile* package = nullptr;
  int32_t global_size_mode = 0;      // the effective "Stretch" setting
  const QImage* backdrop = nullptr;  // the frame's background, window-sized
  gfx::Bitmap32* logo = nullptr;     // may be null
  LogoPlacement logo_placement;
  PictureLoadFn load_picture;             // full size: masks
  SlidePictureLoadFn load_slide_picture;  // may decode large photos smaller
  PicturePartLoadFn load_slide_part;      // unscaled modes: only what can be on screen
  std::function<int(int)> random;         // 0..n-1, 0 for n <= 0
  gfx::Pixel gif_key_color = 0;           // what a GIF's transparent pixels become (alpha 0)
  // Put before the names of the slide's and its mask's temporary files, so that a slide
  // composed ahead never writes over the files of the one on screen.
  std::string temp_prefix;
};

struct ComposedSlide {
  enum class Status { kNoItem, kFailed, kPicture, kMedia };
  Status status = Status::kNoItem;
  ItemKind kind = ItemKind::kPicture;
  gfx::Bitmap32 frame;    // window-sized; for kNoItem only with desktop_start
  std::string temp_file;  // the extracted item, for the caller to delete (or to play); a
                          // failed slide's is gone already
  std::string error;      // why a slide failed
};

// Builds slide frames: the backdrop, the item's picture placed by its sizing mode and
// blended through its mask, the logo and the caption. Keeps the current item's picture,
// mask and place, and the base of animated GIF frames. One composer is used by one thread
// at a time: the main window's on the main thread, a slide prepared ahead on its worker.
class SlideComposer {
 public:
  // Steps up to the finished frame; the display and the transition are the caller's.
  // desktop_start: the frame is a snapshot of the desktop instead (first slide only).
  ComposedSlide Compose(const SlideSources& sources, int index, bool desktop_start, int width,
                        int height);

  gfx::Bitmap32 ItemPicture;
  std::optional<gfx::Bitmap32> ItemMask;
  gfx::Rect ItemRect;
  QSize ItemSize;  // the picture's own size; ItemPicture may be a reduced decode of it
  // In the unscaled modes ItemPicture may hold only this part of the picture (its own
  // pixels, after the image effects): the part that reaches the frame. Empty when
  // ItemPicture is the whole picture.
  gfx::Rect ItemPart;
  gfx::Bitmap32 GifBase;
  int CurrentItem = -1;
  int ShownItem = -1;
  bool IsGif = false;

  // Takes over the state a successful Compose left in `composed` (a picture slide composed
  // elsewhere), as if this composer had composed it.
  void Adopt(SlideComposer&& composed);
  // Frees ItemPicture and ItemMask, which only composing a frame needs (a 24 MP photo at
  // full size is 96 MB); ItemRect, ItemSize and ItemPart stay.
  void ReleasePicture();

 private:
  base::Status LoadItemPicture(const SlideSources& sources, const package::SlideItemRecord& item,
                               int mode, const std::string& file);
  // Decodes only the part of the picture that the unscaled modes put on the frame and
  // places it (*placed). False when that does not apply or the file cannot be read in
  // parts; *placed may then be set already and must be kept.
  bool LoadVisiblePart(const SlideSources& sources, const package::SlideItemRecord& item, int mode,
                       const std::string& file, int width, int height,
                       std::optional<gfx::Rect>* placed);
};

// Fills mask from mask record index (extracted to the temporary folder and deleted
// again). Errors leave mask empty, which hides the picture of its slide.
void LoadMask(const SlideSources& sources, int index, gfx::Bitmap32& mask);

}  // namespace slideshow
