#include "platform/ui/WindowSystem.h"

#include <QGuiApplication>

// "wayland", "wayland-egl", "wayland-brcm": every client plugin of the protocol.
bool CompositorPlacesWindows() { return QGuiApplication::platformName().startsWith("wayland"); }
