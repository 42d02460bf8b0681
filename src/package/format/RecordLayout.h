#pragma once

// The byte layout of every package record, described once. The reader, the writer, the tool's
// text and JSON output and its manifest parser all walk a record through these functions, so
// an offset or a name can only be wrong in one place.
//
// A visitor provides:
//   Int(offset, name, int32_t&)                   little-endian signed 32-bit
//   Flag(offset, name, bool&)                     one byte, non-zero = true
//   Byte(offset, name, uint8_t&)                  one unsigned byte
//   FixedText(offset, width, name, std::string&)  zero-padded characters, up to `width`
//   CountedText(offset, width, name, std::string&) one length byte, then up to width-1 chars
// Bytes of a record that no call names are reserved: written as zero, never read.
// R is the record type, const or not, so the same description serves reading and writing.

#include <type_traits>

#include "package/format/Records.h"

namespace package {

template <class R, class T>
concept RecordOf = std::is_same_v<std::remove_const_t<R>, T>;

template <class R, class V>
requires RecordOf<R, PackageTrailer>
void VisitFields(R& t, V&& v) {
  v.Int(0, "PackageSize", t.PackageSize);
  v.Int(8, "ItemCount", t.ItemCount);
  v.Int(12, "MelodyCount", t.MelodyCount);
  v.Int(16, "MaskCount", t.MaskCount);
  v.Int(20, "Seconds", t.Seconds);
  v.Int(24, "DisplayOrder", t.DisplayOrder);
  v.Int(28, "ItemTableSize", t.ItemTableSize);
  v.Int(32, "BackgroundPackedSize", t.BackgroundPackedSize);
  v.Int(36, "BackgroundSize", t.BackgroundSize);
  v.Int(40, "MaskTableSize", t.MaskTableSize);
  v.Int(44, "PreviewPictureSize", t.PreviewPictureSize);
  v.Int(48, "MelodySectionSize", t.MelodySectionSize);
  v.Int(56, "ConfigBannerSize", t.ConfigBannerSize);
  v.Int(60, "FlashControlSize", t.FlashControlSize);
  v.Int(64, "ExitBannerPackedSize", t.ExitBannerPackedSize);
  v.Int(68, "ExitBannerSize", t.ExitBannerSize);
  v.Int(72, "LogoSize", t.LogoSize);
  v.Int(76, "LogoPackedSize", t.LogoPackedSize);
  v.Int(80, "EnterSoundTableSize", t.EnterSoundTableSize);
  v.Int(84, "EnterSoundCount", t.EnterSoundCount);
  v.Int(88, "BackColor1", t.BackColor1);
  v.Int(92, "BackColor2", t.BackColor2);
  v.Int(96, "GradientStyleIndex", t.GradientStyleIndex);
  v.Int(100, "BackPictureMode", t.BackPictureMode);
  v.Flag(104, "DesktopBackground", t.DesktopBackground);
  v.Flag(105, "RandomColors", t.RandomColors);
  v.Flag(106, "RandomGradient", t.RandomGradient);
  v.Flag(107, "RedrawBackground", t.RedrawBackground);
  v.Int(108, "Stretch", t.Stretch);
  v.Flag(112, "Loop", t.Loop);
  v.Flag(113, "Mute", t.Mute);
  v.Flag(114, "ShuffleMelody", t.ShuffleMelody);
  v.Flag(115, "DesktopStart", t.DesktopStart);
  v.Flag(116, "IntroItem", t.IntroItem);
  v.Flag(117, "MuteVideo", t.MuteVideo);
  v.Flag(118, "AllowCustomPlaylist", t.AllowCustomPlaylist);
  v.Flag(119, "PlayOneRandom", t.PlayOneRandom);
  v.Flag(120, "ExitMouseMove", t.ExitMouseMove);
  v.Flag(121, "ExitMouseButton", t.ExitMouseButton);
  v.Flag(122, "ExitKeyboard", t.ExitKeyboard);
  v.Flag(123, "ExitESC", t.ExitESC);
  v.Flag(124, "DisableTwoMonitors", t.DisableTwoMonitors);
  v.Flag(125, "WallpaperKey", t.WallpaperKey);
  v.Flag(126, "HideGeneralTab", t.HideGeneralTab);
  v.Flag(127, "HidePositionTab", t.HidePositionTab);
  v.Flag(128, "HideEffectsTab", t.HideEffectsTab);
  v.Flag(129, "HideSoundTab", t.HideSoundTab);
  v.Flag(130, "HideBehaviorTab", t.HideBehaviorTab);
  v.Int(132, "EffectSpeed", t.EffectSpeed);
  v.FixedText(136, 5, "BackgroundExt", t.BackgroundExt);
  v.FixedText(141, 5, "ExitBannerExt", t.ExitBannerExt);
  v.FixedText(146, 5, "LogoExt", t.LogoExt);
  v.Int(200, "LogoAnchor", t.LogoAnchor);
  v.Int(204, "LogoX", t.LogoX);
  v.Int(208, "LogoY", t.LogoY);
  v.Int(212, "LogoTransparentColor", t.LogoTransparentColor);
  v.Flag(216, "AllowPresentation", t.AllowPresentation);
}

template <class R, class V>
requires RecordOf<R, SlideItemRecord>
void VisitFields(R& r, V&& v) {
  v.Int(0, "DataOffset", r.DataOffset);
  v.Int(4, "DataSize", r.DataSize);
  v.Int(8, "PackedSize", r.PackedSize);
  v.FixedText(12, 5, "FileExt", r.FileExt);
  v.Int(20, "CaptionPosition", r.CaptionPosition);
  v.Int(24, "CaptionColor", r.CaptionColor);
  v.Int(28, "CaptionX", r.CaptionX);
  v.Int(32, "CaptionY", r.CaptionY);
  v.Int(36, "CaptionBackColor", r.CaptionBackColor);
  v.CountedText(40, 252, "CaptionFont", r.CaptionFont);
  v.Int(292, "CaptionStyle", r.CaptionStyle);
  v.Int(296, "CaptionSize", r.CaptionSize);
  v.CountedText(300, 252, "CaptionText", r.CaptionText);
  v.Int(552, "CaptionTransparent", r.CaptionTransparent);
  v.Int(556, "CaptionMultiLine", r.CaptionMultiLine);
  v.Int(560, "CaptionShadow", r.CaptionShadow);
  v.Int(564, "Duration", r.Duration);
  v.Int(568, "SizeMode", r.SizeMode);
  v.Int(572, "MaskIndex", r.MaskIndex);
  v.Int(576, "EnterSoundIndex", r.EnterSoundIndex);
  v.Int(580, "ImageEffects", r.ImageEffects);
  v.CountedText(584, 252, "ItemEffects", r.ItemEffects);
  v.Int(836, "ItemEffectSpeed", r.ItemEffectSpeed);
}

template <class R, class V>
requires RecordOf<R, MaskRecord>
void VisitFields(R& r, V&& v) {
  v.Int(0, "DataOffset", r.DataOffset);
  v.Int(4, "DataSize", r.DataSize);
  v.Int(8, "PackedSize", r.PackedSize);
  v.Byte(12, "Format", r.Format);
}

template <class R, class V>
requires RecordOf<R, EnterSoundRecord>
void VisitFields(R& r, V&& v) {
  v.Int(0, "DataOffset", r.DataOffset);
  v.Int(4, "DataSize", r.DataSize);
  v.Int(8, "PackedSize", r.PackedSize);
  v.CountedText(12, 8, "FileExt", r.FileExt);
}

template <class R, class V>
requires RecordOf<R, MelodyRecord>
void VisitFields(R& r, V&& v) {
  v.Int(0, "DataOffset", r.DataOffset);
  v.Int(4, "DataSize", r.DataSize);
  v.Int(8, "PackedSize", r.PackedSize);
  v.FixedText(12, 5, "FileExt", r.FileExt);
}

// The 18 strings in file order; v(name, std::string&) for each.
template <class R, class V>
requires RecordOf<R, TSCVarSizeInfo>
void VisitStrings(R& s, V&& v) {
  v("Title", s.Title);
  v("AboutText", s.AboutText);
  v("WebsiteUrl", s.WebsiteUrl);
  v("Reserved4", s.Reserved4);
  v("Reserved5", s.Reserved5);
  v("Reserved6", s.Reserved6);
  v("Reserved7", s.Reserved7);
  v("Reserved8", s.Reserved8);
  v("Reserved9", s.Reserved9);
  v("Reserved10", s.Reserved10);
  v("F1Link", s.F1Link);
  v("ExitLink", s.ExitLink);
  v("ConfigBannerLink", s.ConfigBannerLink);
  v("ExitBannerLink", s.ExitBannerLink);
  v("Reserved15", s.Reserved15);
  v("Reserved16", s.Reserved16);
  v("EffectList", s.EffectList);
  v("Translation", s.Translation);
}

// The on-file size of each record type, for code that is generic over records.
template <class T>
inline constexpr int kRecordSize = 0;
template <>
inline constexpr int kRecordSize<PackageTrailer> = kTrailerSize;
template <>
inline constexpr int kRecordSize<SlideItemRecord> = kSlideItemRecordSize;
template <>
inline constexpr int kRecordSize<MaskRecord> = kMaskRecordSize;
template <>
inline constexpr int kRecordSize<EnterSoundRecord> = kEnterSoundRecordSize;
template <>
inline constexpr int kRecordSize<MelodyRecord> = kMelodyRecordSize;

}  // namespace package
