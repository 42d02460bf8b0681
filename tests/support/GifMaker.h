#pragma once

#include <QString>
#include <QStringList>

#include "support/Programs.h"

namespace testsupport {

// Writes an animated GIF with ImageMagick: `frames` frames of w x h, frame k's left half
// filled with colours[k % colours.size()] and its right half transparent. delay_cs is the
// delay in hundredths of a second; loop: true writes a loop-forever extension, false none.
// Returns an error text, empty on success.
inline QString MakeGif(const QString& path, int w, int h, const QStringList& colours, int frames,
                       int delay_cs, bool loop) {
  QStringList args{"-dispose", "Background", "-delay", QString::number(delay_cs)};
  for (int k = 0; k < frames; ++k) {
    args << "("
         << "-size" << QStringLiteral("%1x%2").arg(w).arg(h) << "xc:none"
         << "-fill" << colours[k % colours.size()] << "-draw"
         << QStringLiteral("rectangle 0,0 %1,%2").arg(w / 2 - 1).arg(h - 1) << ")";
  }
  // ImageMagick writes no loop extension for "-loop 1" and loops forever for "-loop 0".
  args << "-loop" << (loop ? "0" : "1") << path;
  const ToolRun run =
      RunProgram(QStringLiteral("convert"), args, QProcessEnvironment::systemEnvironment(), 30000);
  if (run.code != 0)
    return QStringLiteral("convert failed (status %1): ").arg(run.code) +
           QString::fromStdString(run.err);
  return {};
}

}  // namespace testsupport
