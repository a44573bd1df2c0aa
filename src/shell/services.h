#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

// What the program needs of a desktop shell for its commands. The desktop
// implementation lives beside this file; tests use fakes that behave alike.
namespace quorvel::shell {

struct FileFilter {
    std::string name; // "JSON Files"
    std::vector<std::string> extensions; // without the dot: "json"
};

// Native dialogs. Each answers the chosen path as the system gives it (bytes,
// not necessarily valid text), or nothing when the user cancels.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual std::optional<std::string> open_file(std::string const& title, std::optional<FileFilter> const& filter) = 0;
    virtual std::optional<std::string> choose_folder(std::string const& title) = 0;
    virtual std::optional<std::string> save_file(
        std::string const& title, std::string const& proposed_name, FileFilter const& filter)
        = 0;
};

// Opening with the system's default handler. A failure answers the system's text.
class Opener {
public:
    virtual ~Opener() = default;
    virtual Result<void> open_path(std::string const& path) = 0;
    virtual Result<void> open_url(std::string const& url) = 0;
};

// The per-user start-at-sign-in entry. Failures answer the service's own text.
class SignInLaunch {
public:
    virtual ~SignInLaunch() = default;
    virtual Result<void> set_enabled(bool enabled) = 0;
    // Present and not disabled by the system.
    virtual Result<bool> is_enabled() = 0;
};

struct ShortcutAvailability {
    bool available = true;
    std::string reason; // why not, in words for the user
};

// The system-wide quick-capture shortcut, which the user can switch off so
// that the keys are free for other programs.
class ShortcutControl {
public:
    virtual ~ShortcutControl() = default;
    // Takes or releases the keys at once; a refused registration is ignored.
    virtual void set_enabled(bool enabled) = 0;
    // Whether the shortcut works on this desktop, as far as is known yet.
    virtual ShortcutAvailability availability() const { return {}; }
};

// What the user did with a notification: clicked it, or chose one of the
// buttons a reminder of one item offers.
enum class NotificationAction { Open, Done, Snooze };

// Operating-system notifications. May be called from any thread; a server
// that is missing or refuses is ignored.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(std::string const& title, std::string const& body) = 0;
    // A reminder of one item: where the server can, it offers "Done" and
    // "Snooze", and a click on it opens the item. Elsewhere as notify().
    virtual void notify_item(std::string const& title, std::string const& body, std::string const& item_id)
    {
        (void)item_id;
        notify(title, body);
    }
};

// Broadcast events to every window's page. May be called from any thread;
// delivery happens on the main thread.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void broadcast(std::string const& event, Json const& payload) = 0;
};

struct Services {
    Dialogs& dialogs;
    Opener& opener;
    SignInLaunch& sign_in;
    ShortcutControl& shortcut;
};

} // namespace quorvel::shell
