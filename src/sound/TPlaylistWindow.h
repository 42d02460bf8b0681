#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "base/ValueStore.h"
#include "sound/MediaControl.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace sound {

// The editor of the user's own playlist: a list of full paths of audio files in playing
// order (duplicates allowed), with a preview player. Main thread only.
class TPlaylistWindow : public QDialog {
  Q_OBJECT

 public:
  // Asks for files to add, starting in `folder`: full paths in the order chosen, empty on
  // cancel. The default is the desktop's file dialog.
  using ChooseFilesFn =
      std::function<QStringList(QWidget* parent, const QString& folder, const QString& filter)>;
  // Shows a message with an OK button.
  using MessageFn =
      std::function<void(const QString& caption, const QString& text, QWidget* parent)>;

  // `preview` is the editor's own player, independent of the slideshow's; `title` is the
  // saver's, the caption of the editor's messages.
  TPlaylistWindow(MediaControl& preview, QString title, QWidget* parent = nullptr);
  ~TPlaylistWindow() override;

  // The file-open dialog's filter.
  static const QString kAudioFilter;

  void SetChooseFiles(ChooseFilesFn choose) { choose_files_ = std::move(choose); }
  void SetMessage(MessageFn message) { message_ = std::move(message); }

  void SetItems(const std::vector<std::string>& items);
  std::vector<std::string> Items() const;

  void UpdateButtons();

  void btnMelodyAddClick();
  void btnMelodyDeleteClick();
  void btnMelodyDelAllClick();
  void btnMelodyUpClick();
  void btnMelodyDownClick();
  void btnPlayClick();
  void btnStopClick();
  void btnCloseClick();

  QListWidget* lbMelodies = nullptr;
  QPushButton* btnMelodyAdd = nullptr;
  QPushButton* btnMelodyDelete = nullptr;
  QPushButton* btnMelodyDelAll = nullptr;
  QPushButton* btnMelodyUp = nullptr;
  QPushButton* btnMelodyDown = nullptr;
  QLabel* lblSoundPreview = nullptr;
  QPushButton* btnPlay = nullptr;
  QPushButton* btnStop = nullptr;
  QPushButton* btnClose = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void MoveSelected(int by);
  void PreviewNotify(NotifyCode code);

  MediaControl& MPlay;
  QString title_;
  QString dialog_folder_;  // the file dialog's initial folder, kept while the window lives
  ChooseFilesFn choose_files_;
  MessageFn message_;
};

// Fills the editor from the user's list kept in `store`, shows it modally and stores the
// list when it closes, however it was closed. An error when the list could not be stored.
base::Status EditCustomPlaylist(TPlaylistWindow& editor, const base::ValueStore& store,
                                const std::string& title);

}  // namespace sound
