#include "BrowserLauncher.h"

void OpenInBrowser(const QString &address)
{
    Q_UNUSED(address); // finding the browser comes with the application shell
}
