/*
 * A fixed-layout modal editor for a list of audio file paths. Its buttons call the public click
 * handlers, which edit the list widget directly, and UpdateButtons keeps a row selected and the
 * list buttons enabled only while items exist. Choosing files and showing messages go through
 * replaceable function objects, preset to the desktop file dialog and platform::ShowMessage.
 * Previews run through the borrowed MediaControl, whose notify callback points at this window from
 * construction to destruction. EditCustomPlaylist loads the list, runs the dialog and saves the
 * list it ends with.
 */
#include "sound/TPlaylistWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "package/Translation.h"
#include "package/UserPlaylist.h"
#include "platform/MessageBox.h"
#include "sound/PlaylistGlyphs.h"

namespace sound {
namespace {

QString Tr(const char* source) { return QString::fromStdString(package::Translate(source)); }

// The parent owns the button. An icon is set only when one is given; the arrow, play and stop
// buttons pass an empty caption.
QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& place,
                        const QString& caption, const QIcon& icon = {}) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(place);
  if (!icon.isNull()) button->setIcon(icon);
  return button;
}

}  // namespace

// Everything the player here can play comes first; then the list the editor has always
// offered, with its wildcard "*wma" (no dot).
const QString TPlaylistWindow::kAudioFilter = QStringLiteral(
    "All supported sounds (*.wav *.mid *.mp3 *wma *.ogg *.oga *.flac *.opus *.m4a);;"
    "Audio Files (*.wav *.mid *.mp3 *wma);;MIDI Files (*.mid);;MP3 Files (*.mp3);;"
    "Wave Files (*.wav);;Windows Media Audio (*wma)");

// Widgets get English captions here, and FormCreate then swaps in the translations. Every button
// except Add and Close starts disabled until UpdateButtons sees items.
TPlaylistWindow::TPlaylistWindow(MediaControl& preview, QString title, QWidget* parent)
    : QDialog(parent), MPlay(preview), title_(std::move(title)) {
  setObjectName(QStringLiteral("PlaylistWindow"));
  setFixedSize(486, 320);
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  setWindowTitle(QStringLiteral("My Playlist"));

  lbMelodies = new QListWidget(this);
  lbMelodies->setObjectName(QStringLiteral("lbMelodies"));
  lbMelodies->setGeometry(16, 16, 353, 289);
  lbMelodies->setSelectionMode(QAbstractItemView::SingleSelection);
  lbMelodies->setUniformItemSizes(true);
  lbMelodies->setStyleSheet(
      QStringLiteral("QListWidget::item { height: 16px; padding-left: 2px; }"));

  btnMelodyAdd = MakeButton(this, "btnMelodyAdd", {384, 16, 89, 25}, QStringLiteral("Add..."));
  btnMelodyDelete = MakeButton(this, "btnMelodyDelete", {384, 48, 89, 25}, "Remove");
  btnMelodyDelAll = MakeButton(this, "btnMelodyDelAll", {384, 80, 89, 25}, "Remove All");
  btnMelodyUp = MakeButton(this, "btnMelodyUp", {384, 112, 41, 25}, {}, UpArrowGlyph());
  btnMelodyDown = MakeButton(this, "btnMelodyDown", {432, 112, 41, 25}, {}, DownArrowGlyph());
  lblSoundPreview = new QLabel(QStringLiteral("Sound Preview"), this);
  lblSoundPreview->setObjectName(QStringLiteral("lblSoundPreview"));
  lblSoundPreview->move(392, 184);
  btnPlay = MakeButton(this, "btnPlay", {384, 208, 41, 25}, {}, PlayGlyph());
  btnStop = MakeButton(this, "btnStop", {432, 208, 41, 25}, {}, StopGlyph());
  btnClose = MakeButton(this, "btnClose", {384, 280, 89, 25}, QStringLiteral("Close"));
  for (QPushButton* b :
       {btnMelodyDelete, btnMelodyDelAll, btnMelodyUp, btnMelodyDown, btnPlay, btnStop})
    b->setEnabled(false);

  connect(btnMelodyAdd, &QPushButton::clicked, this, [this] { btnMelodyAddClick(); });
  connect(btnMelodyDelete, &QPushButton::clicked, this, [this] { btnMelodyDeleteClick(); });
  connect(btnMelodyDelAll, &QPushButton::clicked, this, [this] { btnMelodyDelAllClick(); });
  connect(btnMelodyUp, &QPushButton::clicked, this, [this] { btnMelodyUpClick(); });
  connect(btnMelodyDown, &QPushButton::clicked, this, [this] { btnMelodyDownClick(); });
  connect(btnPlay, &QPushButton::clicked, this, [this] { btnPlayClick(); });
  connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

  choose_files_ = [](QWidget* parent, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, QString(), folder, filter);
  };
  message_ = [](const QString& caption, const QString& text, QWidget* parent) {
    platform::ShowMessage(caption, text, platform::MessageIcon::kError, parent);
  };
  // The callback captures this, so the destructor clears it before the window goes away.
  MPlay.SetNotify([this](NotifyCode code) { PreviewNotify(code); });
  FormCreate();
}

TPlaylistWindow::~TPlaylistWindow() { MPlay.SetNotify(nullptr); }

void TPlaylistWindow::FormCreate() {
  setWindowTitle(Tr("My Playlist"));
  btnMelodyAdd->setText(Tr("Add"));
  btnMelodyDelete->setText(Tr("Remove"));
  btnMelodyDelAll->setText(Tr("Remove All"));
  lblSoundPreview->setText(Tr("Sound Preview"));
  // Needed because the label was only moved, never sized, and a translation may be longer than the
  // English caption.
  lblSoundPreview->adjustSize();
  btnClose->setText(Tr("Close"));
}

void TPlaylistWindow::showEvent(QShowEvent* event) {
  // In the middle of the screen its owner is on, whatever the desktop would choose.
  QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
  // Falls back to the primary screen when neither the owner's screen nor the window's own is
  // known. With no screen at all, the window stays where it was.
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) move(screen->geometry().center() - rect().center());
  QDialog::showEvent(event);
}

// Replaces the whole list but leaves the buttons and selection alone, so callers follow it with
// UpdateButtons.
void TPlaylistWindow::SetItems(const std::vector<std::string>& items) {
  lbMelodies->clear();
  for (const std::string& item : items) lbMelodies->addItem(QString::fromStdString(item));
}

std::vector<std::string> TPlaylistWindow::Items() const {
  std::vector<std::string> items;
  for (int i = 0; i < lbMelodies->count(); ++i)
    items.push_back(lbMelodies->item(i)->text().toStdString());
  return items;
}

void TPlaylistWindow::UpdateButtons() {
  const bool any = lbMelodies->count() > 0;
  // Keeps a row selected while items exist, so Remove, the arrows and Play always have a target.
  // All six list buttons are enabled together, even Up on the first row, where MoveSelected then
  // does nothing.
  if (any && lbMelodies->currentRow() < 0) lbMelodies->setCurrentRow(0);
  for (QPushButton* b :
       {btnMelodyDelete, btnMelodyDelAll, btnMelodyUp, btnMelodyDown, btnPlay, btnStop})
    b->setEnabled(any);
  btnMelodyAdd->setEnabled(true);
  btnClose->setEnabled(true);
}

// Appends the chosen paths as absolute paths, in the order chosen, duplicates included. The next
// dialog opens in the first file's folder. Cancel returns an empty list and changes nothing.
void TPlaylistWindow::btnMelodyAddClick() {
  const QStringList files = choose_files_(this, dialog_folder_, kAudioFilter);
  if (!files.isEmpty()) {
    for (const QString& file : files) lbMelodies->addItem(QFileInfo(file).absoluteFilePath());
    dialog_folder_ = QFileInfo(files.first()).absolutePath();
  }
  UpdateButtons();
}

// The selection stays at the same row, which now holds the next item, or moves up when the last
// row was removed. With three items, removing row 2 selects row 1. takeItem hands over the item,
// hence the delete.
void TPlaylistWindow::btnMelodyDeleteClick() {
  const int i = lbMelodies->currentRow();
  if (i >= 0) {
    delete lbMelodies->takeItem(i);
    if (i < lbMelodies->count()) {
      lbMelodies->setCurrentRow(i);
    } else if (lbMelodies->count() > 0) {
      lbMelodies->setCurrentRow(i - 1);
    }
  }
  UpdateButtons();
}

void TPlaylistWindow::btnMelodyDelAllClick() {
  lbMelodies->clear();
  UpdateButtons();
}

void TPlaylistWindow::MoveSelected(int by) {
  const int i = lbMelodies->currentRow();
  const int to = i + by;
  // Ignores targets outside the list: row 0 moved by -1 gives -1, so the call returns.
  if (i < 0 || to < 0 || to >= lbMelodies->count()) return;
  QListWidgetItem* item = lbMelodies->takeItem(i);
  lbMelodies->insertItem(to, item);
  lbMelodies->setCurrentRow(to);
}

void TPlaylistWindow::btnMelodyUpClick() { MoveSelected(-1); }

void TPlaylistWindow::btnMelodyDownClick() { MoveSelected(+1); }

void TPlaylistWindow::btnPlayClick() {
  const int i = lbMelodies->currentRow();
  if (i < 0) return;
  const QString path = lbMelodies->item(i)->text();
  // Checked first so a missing file gets its own message instead of the player's error.
  if (!QFileInfo::exists(path)) {
    message_(title_, QStringLiteral("Specified file does not exist."), this);
    return;
  }
  // Closed before the new name is set, so a preview still playing stops first. A file that fails
  // to open is reported here; one that fails to decode is reported later through PreviewNotify.
  MPlay.Close();
  MPlay.SetFileName(path);
  if (MPlay.Open()) {
    MPlay.Play();
  } else {
    message_(title_, MPlay.ErrorString(), this);
  }
}

// Closes the player outright rather than pausing it.
void TPlaylistWindow::btnStopClick() { MPlay.Close(); }

// Closing counts as reject, but EditCustomPlaylist saves the list all the same.
void TPlaylistWindow::btnCloseClick() { reject(); }

// A file the player cannot decode shows up after Play has returned.
void TPlaylistWindow::PreviewNotify(NotifyCode code) {
  if (code == NotifyCode::kFailure) message_(title_, MPlay.ErrorString(), this);
}

base::Status EditCustomPlaylist(TPlaylistWindow& editor, const base::ValueStore& store,
                                const std::string& title) {
  editor.SetItems(package::LoadPlaylistForEditor(store, title));
  // Selects the first row and enables the buttons for the loaded list.
  editor.UpdateButtons();
  editor.exec();
  // Keys go back to the window that opened the editor: without a window manager nothing
  // else hands the focus back.
  if (QWidget* owner = editor.parentWidget()) owner->window()->activateWindow();
  // The list is saved whatever exec returned, and the status returned is the save's.
  return package::SaveCustomPlaylist(store, title, editor.Items());
}

}  // namespace sound
