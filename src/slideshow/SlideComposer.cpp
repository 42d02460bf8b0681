#include "slideshow/SlideComposer.h"

#include "gfx/BitmapImage.h"
#include "package/ItemLabel.h"
#include "package/TempFiles.h"
#include "package/format/EmbeddedRanges.h"
#include "platform/SkipReport.h"
#include "platform/TempFolder.h"
#include "slideshow/Backdrop.h"
#include "slideshow/BitmapHelpers.h"
#include "slideshow/Caption.h"
#include "slideshow/Placement.h"

namespace slideshow {
namespace {

// A slide that cannot be shown leaves nothing behind: its file goes at once.
ComposedSlide Failed(ComposedSlide out) {
  package::DeleteTempFile(out.temp_file);
  out.temp_file.clear();
  out.status = ComposedSlide::Status::kFailed;
  return out;
}

}  // namespace

void LoadMask(const SlideSources& sources, int index, gfx::Bitmap32& mask) {
  mask.SetSize(0, 0);
  const package::PackageData& data = *sources.package;
  if (index < 0 || index >= static_cast<int>(data.masks.size())) return;
  const package::MaskRecord& record = data.masks[index];
  const std::string file = package::TempFilePath(
      platform::GetTempFolder(),
      sources.temp_prefix + std::string(package::MaskFileName(record.Format)));
  const package::EmbeddedRange range = package::MaskRange(data, index);
  const base::Status extracted = sources.package->Extract(range, file);
  std::string error = extracted.error();
  if (extracted.ok()) {
    if (std::optional<QImage> picture = sources.load_picture(file)) {
      // A 32-bit bitmap file keeps its alpha; every other mask is opaque.
      gfx::AssignFromImage(mask, *picture);
      if (record.Format != 0) mask.ResetAlpha();
    } else {
      error = kUnreadablePicture;
    }
  }
  package::DeleteTempFile(file);
  // An empty mask hides the whole picture; the backdrop, logo and caption still show.
  if (mask.Empty()) {
    platform::ReportSkipped(package::ItemLabel(range), "not loaded, the slide's picture is hidden",
                            error);
  }
}

base::Status SlideComposer::LoadItemPicture(const SlideSources& sources,
                                            const package::SlideItemRecord& item, int mode,
                                            const std::string& file) {
  ItemPicture.SetSize(0, 0);
  ItemMask.reset();
  ItemPart = gfx::Rect{};
  std::optional<LoadedPicture> picture;
  if (sources.load_slide_picture) {
    picture = sources.load_slide_picture(file, mode);
  } else if (std::optional<QImage> image = sources.load_picture(file)) {
    picture = LoadedPicture{*image, image->size(), {}};
  }
  const bool as_bitmap = picture && !picture->pixels.Empty();
  if (!picture || (picture->image.isNull() && !as_bitmap) || picture->original_size.isEmpty())
    return base::Status::Error(kUnreadablePicture);
  // Placement works on the picture's own size; a reduced decode is stretched into place.
  ItemSize = picture->original_size;
  // A GIF's first frame keeps its transparent pixels for the blend. Other pictures are drawn
  // onto a transparent bitmap and made opaque later, so what a file stores under its
  // transparent pixels never shows.
  if (as_bitmap) {
    // Opaque already: what drawing it onto a transparent bitmap would give.
    ItemPicture = std::move(picture->pixels);
  } else if (IsGif) {
    gfx::AssignFromImage(ItemPicture, picture->image);
    KeyOutColor(ItemPicture, sources.gif_key_color);
  } else {
    gfx::AssignDrawnOnTransparent(ItemPicture, picture->image);
  }
  ApplyImageEffects(ItemPicture, item.ImageEffects);
  if (item.MaskIndex >= 0) {
    ItemMask.emplace();
    LoadMask(sources, item.MaskIndex, *ItemMask);
  }
  return base::Status::Ok();
}

bool SlideComposer::LoadVisiblePart(const SlideSources& sources,
                                    const package::SlideItemRecord& item, int mode,
                                    const std::string& file, int width, int height,
                                    std::optional<gfx::Rect>* placed) {
  // Only the unscaled modes show a large picture cropped; a GIF's frames are drawn over
  // its whole place later.
  if (!sources.load_slide_part || IsGif || (mode != 2 && mode != 3)) return false;
  ItemPicture.SetSize(0, 0);
  ItemMask.reset();
  const auto choose = [&](QSize own) {
    *placed = PlacePicture(mode, width, height, own.width(), own.height(), sources.random);
    const gfx::Rect on_frame = gfx::Intersect(**placed, gfx::Rect{0, 0, width, height});
    const gfx::Rect shown{on_frame.Left - (*placed)->Left, on_frame.Top - (*placed)->Top,
                          on_frame.Right - (*placed)->Left, on_frame.Bottom - (*placed)->Top};
    // The image effects move pixels: decode the part that lands on the frame after them.
    return ImageEffectsMoveRect(shown, own.width(), own.height(), item.ImageEffects);
  };
  PicturePart part;
  if (!sources.load_slide_part(file, choose, &part)) return false;
  ItemSize = part.own_size;
  ItemPicture = std::move(part.pixels);
  ApplyImageEffects(ItemPicture, item.ImageEffects);
  ItemPart =
      ImageEffectsMoveRect(part.rect, ItemSize.width(), ItemSize.height(), item.ImageEffects);
  if (item.MaskIndex >= 0) {
    ItemMask.emplace();
    LoadMask(sources, item.MaskIndex, *ItemMask);
  }
  return true;
}

void SlideComposer::Adopt(SlideComposer&& composed) {
  // A GIF base stays from the last GIF slide when the new one is no GIF, as Compose leaves it.
  if (composed.IsGif) GifBase = std::move(composed.GifBase);
  ItemPicture = std::move(composed.ItemPicture);
  ItemMask = std::move(composed.ItemMask);
  ItemRect = composed.ItemRect;
  ItemSize = composed.ItemSize;
  ItemPart = composed.ItemPart;
  CurrentItem = composed.CurrentItem;
  ShownItem = composed.ShownItem;
  IsGif = composed.IsGif;
}

void SlideComposer::ReleasePicture() {
  ItemPicture.SetSize(0, 0);
  ItemMask.reset();
}

ComposedSlide SlideComposer::Compose(const SlideSources& sources, int index, bool desktop_start,
                                     int width, int height) {
  ComposedSlide out;
  const package::PackageData& data = *sources.package;
  const bool valid_index = index >= 0 && index < static_cast<int>(data.items.size());
  IsGif = valid_index && KindOfExtension(data.items[index].FileExt) == ItemKind::kGif;

  out.frame.SetSize(width, height);
  if (sources.backdrop) {
    gfx::CopyFromImage(out.frame, 0, 0, *sources.backdrop, out.frame.BoundsRect());
  }
  out.frame.ResetAlpha();
  if (IsGif) {
    GifBase = out.frame;
    DrawLogo(GifBase, sources.logo, sources.logo_placement);
    DrawSlideCaption(index, data.items, GifBase);
  }
  if (desktop_start) {
    QImage view = gfx::ImageView(out.frame);
    CopyDesktopTo(view);
    out.frame.ResetAlpha();
  }
  if (!valid_index) {
    out.status = ComposedSlide::Status::kNoItem;
    if (!desktop_start) out.frame.SetSize(0, 0);
    return out;
  }

  const package::SlideItemRecord& item = data.items[index];
  const int mode = item.SizeMode == -1 ? sources.global_size_mode : item.SizeMode;
  out.kind = KindOfExtension(item.FileExt);
  out.temp_file =
      package::TempFilePath(platform::GetTempFolder(),
                            sources.temp_prefix + std::string(package::kSlideTag), item.FileExt);
  if (const base::Status extracted =
          sources.package->Extract(package::SlideItemRange(data, index), out.temp_file);
      !extracted.ok()) {
    out.error = extracted.error();
    return Failed(std::move(out));
  }
  if (out.kind == ItemKind::kFlash || out.kind == ItemKind::kVideo) {
    out.status = ComposedSlide::Status::kMedia;
    CurrentItem = -1;
    ShownItem = index;
    return out;
  }
  if (!desktop_start) {
    std::optional<gfx::Rect> placed;
    const bool part = LoadVisiblePart(sources, item, mode, out.temp_file, width, height, &placed);
    if (!part) {
      if (const base::Status loaded = LoadItemPicture(sources, item, mode, out.temp_file);
          !loaded.ok()) {
        out.error = loaded.error();
        return Failed(std::move(out));
      }
    }
    // Placed once: the random modes must not draw twice when a part decode falls back.
    ItemRect = placed ? *placed
                      : PlacePicture(mode, width, height, ItemSize.width(), ItemSize.height(),
                                     sources.random);
    gfx::Bitmap32* mask = ItemMask ? &*ItemMask : nullptr;
    if (part)
      BlendPicturePart(ItemPicture, out.frame, ItemRect, ItemPart, mask, !IsGif);
    else
      BlendPicture(ItemPicture, out.frame, ItemRect, mask, !IsGif);
    CurrentItem = index;
    ShownItem = index;
    DrawLogo(out.frame, sources.logo, sources.logo_placement);
    DrawSlideCaption(index, data.items, out.frame);
  }
  out.status = ComposedSlide::Status::kPicture;
  return out;
}

}  // namespace slideshow
