/*
 * Keeps at most one clip prepared ahead. Prepare extracts the item's file to a fresh temporary
 * name, makes a player, gives it the panel and opens it. Take hands that player and file to the
 * caller, but only for the same item. Drop releases the player and deletes the file. Each failure
 * in Prepare cleans up after itself and leaves nothing prepared.
 */
#include "slideshow/ComingClip.h"

#include "package/TempFiles.h"
#include "platform/TempFolder.h"
#include "platform/Trace.h"
#include "slideshow/DisplayPanel.h"

namespace slideshow {

ComingClip::ComingClip(Environment env) : env_(std::move(env)) {}

ComingClip::~ComingClip() { Drop(); }

void ComingClip::Prepare(int index, const std::string& extension) {
  // Preparing the same item again keeps the open clip rather than extracting it twice.
  if (clip_ && index_ == index) return;
  Drop();
  // The counter advances even when the path or the extraction fails, so no name repeats within one
  // ComingClip.
  const std::string file = package::TempFilePath(
      platform::GetTempFolder(), "SSCLIP" + std::to_string(files_made_++), extension);
  if (file.empty()) return;
  // A failure is the slide's own to report, at its change.
  if (!env_.extract || !env_.extract(index, file).ok()) {
    package::DeleteTempFile(file);
    return;
  }
  std::unique_ptr<sound::MediaControl> player = env_.make_player();
  // The display before the opening: the player sends frames only to an output it had then.
  player->SetDisplay(env_.panel);
  player->SetFileName(QString::fromStdString(file));
  const QSize declared = player->DeclaredVideoSize();
  // An empty declared size skips the check, so a file whose headers state no size is still opened.
  const bool giant =
      !declared.isEmpty() && MediaFrameTooLarge(declared.width(), declared.height(),
                                                env_.screen.width(), env_.screen.height());
  if (giant || !player->Open()) {
    player->Release();
    package::DeleteTempFile(file);
    return;
  }
  clip_ = PreparedClip{std::move(player), file, declared};
  index_ = index;
  platform::Trace(QStringLiteral("clip of slide %1 prepared").arg(index));
}

std::optional<PreparedClip> ComingClip::Take(int index) {
  if (!clip_ || index_ != index) {
    Drop();
    return std::nullopt;
  }
  std::optional<PreparedClip> taken = std::move(clip_);
  clip_.reset();
  index_ = -1;
  return taken;
}

void ComingClip::Drop() {
  index_ = -1;
  if (!clip_) return;
  // The notify target is cleared before the release, so the dropped player reports nothing
  // further.
  clip_->player->SetNotify(nullptr);
  clip_->player->Release();
  package::DeleteTempFile(clip_->file);
  clip_.reset();
}

}  // namespace slideshow
