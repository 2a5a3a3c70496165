#pragma once

class QApplication;

// Builds the main window, shows it and runs the event loop until it ends.
int RunMainWindow(QApplication &app);
