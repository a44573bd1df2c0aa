#pragma once

#include <functional>

#include "shell/services.h"

namespace quorvel::shell::gtk {

// Ctrl+Shift+L for the whole desktop (X11). `on_press` runs on the main
// thread once per deliberate press: key auto-repeat while the keys are held
// does not call it again, a new press after releasing does. The keys are
// taken only once `set_enabled(true)` asks for them.
class GlobalShortcut final : public ShortcutControl {
public:
    explicit GlobalShortcut(std::function<void()> on_press);
    ~GlobalShortcut() override;
    GlobalShortcut(GlobalShortcut const&) = delete;
    GlobalShortcut& operator=(GlobalShortcut const&) = delete;

    void set_enabled(bool enabled) override;
    ShortcutAvailability availability() const override;
    bool is_bound() const;

private:
    struct State;
    State* m_state;
};

} // namespace quorvel::shell::gtk
