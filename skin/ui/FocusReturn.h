// Gives the keyboard back when a dialog or a message box closes.
//
// A window manager moves the focus back to the window under a closed dialog
// only when it counts that window among its focus targets; a window kept off
// the taskbar (the main windows are) is not, and the closed dialog then stays
// the active window until the user clicks. Installed once per program, this
// watches every dialog the program shows: when one closes, the window that
// opened it is activated again and the control that opened it takes the
// focus back, so the next key press reaches the program.
#pragma once

class QApplication;

namespace skin {

void InstallFocusReturn(QApplication &app);

} // namespace skin
