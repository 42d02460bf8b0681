#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

namespace sound {

// How a play request ended, as the end notification reports it. Only kSuccessful (the
// media reached its end) moves a playlist on; the others are there so that handlers can
// tell an end from a failure.
enum class NotifyCode { kSuccessful, kAborted, kFailure };

// A media-player control: one file at a time, opened by name, played asynchronously, with
// one end notification per Play. The main window's players and the playlist editor's
// preview use it; tests put a scripted fake behind it. Main thread only.
class MediaControl {
 public:
  using NotifyHandler = std::function<void(NotifyCode)>;

  virtual ~MediaControl() = default;

  // The file name stays after Close, so that its owner can still delete the file.
  virtual void SetFileName(const QString& path) = 0;
  virtual QString FileName() const = 0;

  // Opens the file named; the decoder is chosen by what the file is. False, with
  // ErrorString() set, when there is no file to open. Decoding errors found later end the
  // next Play with kFailure.
  virtual bool Open() = 0;
  // Starts playing and returns at once. The end is reported once to the notify handler,
  // always from the event loop, never from inside a call on this control.
  virtual void Play() = 0;
  // Stops and releases the file. Safe when nothing is open; reports no notification, and a
  // notification still pending from before is dropped.
  virtual void Close() = 0;
  // Closes and lets go of all the player holds for its media (decoders, pipeline), so
  // that nothing of one clip stays for the next; the next Open starts afresh. The display
  // stays set.
  virtual void Release() = 0;
  // Stops and goes back to the start of the open media; Play starts it again.
  virtual void Rewind() = 0;
  // 0 (silent) to 1 (full).
  virtual void SetVolume(float volume) = 0;
  virtual QString ErrorString() const = 0;

  // Null: no notifications.
  virtual void SetNotify(NotifyHandler handler) = 0;

  // Video: the widget the picture is shown in (null: none) and the rectangle inside it.
  // Set the widget before Open: some containers show no picture in a widget set later.
  virtual void SetDisplay(QWidget* display) = 0;
  virtual void SetDisplayRect(const QRect& rect) = 0;
  // The video's own size once the open media has loaded (waits for the load, a few seconds
  // at most); empty for sound, a failed load or nothing open.
  virtual QSize VideoSize() = 0;
  // The picture size the named file's headers declare, read before Open and without
  // decoding a frame; empty when the file declares none or cannot be read.
  virtual QSize DeclaredVideoSize() = 0;
  // How far the open media has got since Open: the video frames handed to the display and
  // the playing position in milliseconds. Media that moves changes one of them.
  virtual int64_t FramesShown() const = 0;
  virtual int64_t Position() const = 0;
};

}  // namespace sound
