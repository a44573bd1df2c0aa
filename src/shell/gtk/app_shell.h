#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "shell/desktop.h"

// The GTK desktop: frameless GTK windows holding web views of the app
// scheme's documents, the bridge that serves their pages, broadcast events,
// and the services the program takes from the desktop.
namespace quorvel::shell::gtk {

class Shell final : public Desktop {
public:
    // Connects to the display; fails with a text when there is none.
    static Result<std::unique_ptr<Shell>> open(std::string const& app_id);
    ~Shell() override;
    Shell(Shell const&) = delete;
    Shell& operator=(Shell const&) = delete;

    Result<int> run(AppContext const&, AppHooks) override;
    void exit(int code) override;

    bool exists(std::string_view label) override;
    Result<void> show(std::string_view label) override;
    Result<void> hide(std::string_view label) override;
    Result<void> unminimize(std::string_view label) override;
    Result<void> focus(std::string_view label) override;
    Result<bool> is_visible(std::string_view label) override;

    // Any thread; delivered to every window's page on the main thread.
    void broadcast(std::string const& event, Json const& payload) override;

    Services services() override;
    Notifier& notifier() override;
    void run_on_main(std::move_only_function<void()> work) override;
    Result<void> show_tray(TrayActions) override;
    bool tray_shown() override;
    void refresh_tray() override;

    struct Impl;

private:
    explicit Shell(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorvel::shell::gtk
