#pragma once

#include <QString>

class QWidget;

namespace platform {

enum class MessageIcon { kNone, kInformation, kWarning, kError };

// A modal box with an OK button. The text also goes to standard error so that scripts and
// tests see it. Where nobody can answer (no display, Qt's offscreen platform) the box is
// not shown and the call returns as if OK was pressed.
void ShowMessage(const QString& caption, const QString& text, MessageIcon icon,
                 QWidget* parent = nullptr);

}  // namespace platform
