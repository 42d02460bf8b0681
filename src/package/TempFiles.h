#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace package {

// Fixed names of the files embedded data is extracted to. Most get the embedded file's own
// extension appended, because the picture and media loaders pick their decoder by it.
inline constexpr std::string_view kSlideTag = "SSIMG";
inline constexpr std::string_view kWallpaperSourceTag = "SSWIMG";
inline constexpr std::string_view kMelodyTag = "SSSND";
inline constexpr std::string_view kEnterSoundTag = "SSSnd";
inline constexpr std::string_view kBackgroundTag = "SSBG";
inline constexpr std::string_view kLogoTag = "SSLG";
inline constexpr std::string_view kExitBannerTag = "SSEB";
inline constexpr std::string_view kPreviewFile = "SSIMG.BMP";
inline constexpr std::string_view kConfigBannerFile = "SSIMGkk.BMP";
inline constexpr std::string_view kDataFile = "SSDATA.DAT";

// "SSMASK.bmp", "SSMASK.png" or "SSMASK.gif" for a mask record's format byte 0, 1 or other.
std::string_view MaskFileName(uint8_t format);

// `folder` (the run's temporary folder, ending with "/") + `tag` + `extension`, decoded as
// package text. The extension comes from the package, so a "/" in it (which would lead the
// name into another folder) becomes "_", as does a zero byte. Empty when `folder` is empty
// (there is no private temporary folder).
std::string TempFilePath(std::string_view folder, std::string_view tag,
                         std::string_view extension = {});

// Removes a temporary file; a file that is missing or cannot be removed is left as it is.
void DeleteTempFile(const std::string& path);

}  // namespace package
