// Registers the framework's window classes with the host's window registry
// (the main frame, the code chooser, the formula dialog, the master-data
// item chooser). Safe to call more than once.
#pragma once

namespace framework {

void registerWindows();

}  // namespace framework
