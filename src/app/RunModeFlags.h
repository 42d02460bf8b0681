#pragma once

namespace app {

// The run mode's flags, held by the main window: written during start-up and by the
// presentation actions, read by the window's parts, all on the main thread.
struct RunModeFlags {
  bool SaverActive = false;         // slides or the preview are shown
  bool PreviewActive = false;       // inside the host's preview window
  bool PresentationMode = false;    // started under a ".EXE" name
  bool PresentationPlaying = true;  // the presentation advances on its timer
  bool Suspended = false;           // the exit filter ignores every message
};

}  // namespace app
