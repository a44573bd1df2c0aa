#pragma once

#include <functional>
#include <memory>

#include "base/result.h"
#include "shell/desktop.h"

namespace quorvel::shell::gtk {

// The tray icon, alive as long as the object: a StatusNotifierItem with a
// dbusmenu menu when a StatusNotifierWatcher runs, an XEmbed icon otherwise.
class Tray {
public:
    virtual ~Tray() = default;
    // Something on the desktop shows the icon now.
    virtual bool shown() const = 0;
    // Lists the day again (TrayActions::today).
    virtual void refresh() = 0;
};

// Builds the menu ("Open Quorvel" with id "open", "Exit" with id "quit") and
// the icon with its tooltip; fails with a text when any of it cannot be made.
Result<std::unique_ptr<Tray>> create_tray(TrayActions actions);

} // namespace quorvel::shell::gtk
