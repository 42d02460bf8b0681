#pragma once

namespace app {

// The program entry: run mode, main window, message loop. Returns the exit status.
int RunEntry(int argc, char** argv);

}  // namespace app
