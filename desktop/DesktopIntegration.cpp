/*
 * Stores the main window, which also becomes the QObject parent that owns this object.
 */
#include "DesktopIntegration.h"

#include <QWidget>

DesktopIntegration::DesktopIntegration(QWidget *mainWindow) : QObject(mainWindow), m_window(mainWindow) {}

DesktopIntegration::~DesktopIntegration() = default;

void DesktopIntegration::MoveToMainDesktop() {}

void DesktopIntegration::MoveToSecondDesktop() {}
