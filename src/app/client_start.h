#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "service_graph.h"

namespace tarnwick {

class MyApp;
class TrayIcon;
class WindowControl;
class WindowManager;

// What the shell needs of the machine beyond the service graph: start-up hands in the real
// ones, the test fixtures fakes.
struct ShellPieces {
    std::shared_ptr<TrayIcon> trayIcon;  // none: no notification area
    // How the tray reaches the window; none: the tray cannot show or hide it.
    std::shared_ptr<WindowControl> windowControl;
    // Told of the root view once it exists (the window control above learns its window here).
    std::function<void(QWidget* root)> attachWindow;
    // The frameless window's manager around the root view.
    std::function<std::shared_ptr<WindowManager>(QWidget* root)> windowManager;
};

// Everything start-up wires around a built service graph, in order: the navigator key, the
// running state's way to the tray, the tray, the root view (which starts the tray), the window
// manager (the login geometry; the window shows itself) and, after the first frame, the update
// check. `main` and the test fixtures both call it.
std::unique_ptr<MyApp> startShell(ProviderContainer& container, const PlatformPieces& platform,
                                  const ShellPieces& shell);

// Lets go of what start-up handed to the process-wide pieces: the tray's icon, menu and
// platform pieces, the window-state listener's window and preferences, the device identity's
// store. Called once the event loop has ended and before the application object goes (the
// tray's icon and menu are widgets); `main` and the test fixtures both call it.
void releaseProcessWide();

}  // namespace tarnwick
