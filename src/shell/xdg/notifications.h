#pragma once

#include <functional>
#include <string>

#include "shell/services.h"

namespace quorvel::shell::xdg {

// Notifications over the session bus (org.freedesktop.Notifications), sent
// asynchronously with a short timeout so that a server that never answers
// cannot block the caller. Body markup is escaped when the server renders it.
class DbusNotifier final : public Notifier {
public:
    DbusNotifier();
    ~DbusNotifier() override;
    void notify(std::string const& title, std::string const& body) override;
    void notify_item(std::string const& title, std::string const& body, std::string const& item_id) override;

    // Called on the main thread for each action the user takes on one of
    // this process's notifications; call once the main loop runs.
    void on_action(std::function<void(NotificationAction, std::string const& item_id)> handler);
};

} // namespace quorvel::shell::xdg
