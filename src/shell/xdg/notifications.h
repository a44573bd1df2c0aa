#pragma once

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
};

} // namespace quorvel::shell::xdg
