// Starts as Kestrova and Cartwyn do and prints the platform the toolkit took.
#include "platform/DisplayPlatform.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    PreferX11Display display(argc, argv);
    QGuiApplication app(argc, argv);
    display.Forget();
    std::printf("%s\n", qPrintable(QGuiApplication::platformName()));
    return 0;
}
