#pragma once

#include <QString>

class QWidget;

namespace platform {

enum class MessageIcon { kNone, kInformation, kWarning, kError };

// A modal box with an OK button. The text also goes to standard error so that scripts and
// tests see it. Where nobody can answer (no display, Qt's offscreen platform, a screen
// locker's hack, boxes switched off) or once the run is ending (a termination signal) the
// box is not shown and the call returns as if OK was pressed. A box that is up when the
// application quits closes as if OK was pressed.
void ShowMessage(const QString& caption, const QString& text, MessageIcon icon,
                 QWidget* parent = nullptr);

// Switches the boxes off for the whole run (a screen locker's hack: the locker owns the
// screen and nobody would see or answer a box over it); the texts still go to standard error.
void SetMessageBoxesShown(bool shown);

}  // namespace platform
