#include "shell/xdg/notifications.h"

#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/product.h"

namespace quorvel::shell::xdg {

namespace {

constexpr char const* NOTIFICATIONS_SERVICE = "org.freedesktop.Notifications";
constexpr char const* NOTIFICATIONS_PATH = "/org/freedesktop/Notifications";
constexpr char const* NOTIFICATIONS_INTERFACE = "org.freedesktop.Notifications";

// A server that never answers must not hold anything up; the reply carries
// nothing we need, so a short wait is plenty.
constexpr int CALL_TIMEOUT_MS = 3000;

struct Message {
    std::string title;
    std::string body;
    std::optional<std::string> item_id; // a reminder of one item
};

enum class Markup { Unknown, Asking, Escape, Plain };

// The action keys (and the button texts) a reminder of one item offers;
// "default" is the click on the notification itself.
constexpr char const* OPEN_KEY = "default";
constexpr char const* DONE_KEY = "done";
constexpr char const* SNOOZE_KEY = "snooze";

// Shared by every notifier and every thread. Replies arrive on the default
// main context (our threads push no context of their own), so a notification
// waiting for the capabilities goes out once the main loop runs. Never
// destroyed: a detached thread may still notify while the process ends.
struct Channel {
    std::mutex mutex;
    std::once_flag bus_once;
    GDBusConnection* bus = nullptr;
    Markup markup = Markup::Unknown;
    bool actions = false; // the server shows action buttons
    std::vector<Message> waiting; // while the capabilities are being asked
    // The notifications the server has shown and not yet closed, by its id:
    // the item each is about ("" for none). Main thread only.
    std::map<guint32, std::string> shown;
    std::function<void(NotificationAction, std::string const&)> on_action;
    bool subscribed = false;
};

Channel& channel()
{
    static auto* instance = new Channel;
    return *instance;
}

GDBusConnection* session_bus(Channel& ch)
{
    std::call_once(ch.bus_once, [&ch] { ch.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr); });
    return ch.bus;
}

// D-Bus strings must be valid UTF-8; a file name need not be.
std::string valid_text(std::string const& text)
{
    char* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

void on_notify_reply(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<std::string> item_id(static_cast<std::string*>(data));
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (!reply)
        return;
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    channel().shown[id] = *item_id;
}

void send(GDBusConnection* bus, Message const& message, Markup markup, bool actions)
{
    auto title = valid_text(message.title);
    auto body = valid_text(message.body);
    if (markup == Markup::Escape) {
        char* escaped = g_markup_escape_text(body.data(), static_cast<gssize>(body.size()));
        body = escaped;
        g_free(escaped);
    }
    GVariantBuilder action_list;
    g_variant_builder_init(&action_list, G_VARIANT_TYPE_STRING_ARRAY);
    if (actions) {
        // A click opens the main window, on the item when there is one.
        g_variant_builder_add(&action_list, "s", OPEN_KEY);
        g_variant_builder_add(&action_list, "s", "Open");
        if (message.item_id) {
            g_variant_builder_add(&action_list, "s", DONE_KEY);
            g_variant_builder_add(&action_list, "s", "Done");
            g_variant_builder_add(&action_list, "s", SNOOZE_KEY);
            g_variant_builder_add(&action_list, "s", "Snooze");
        }
    }
    // The entry lets the server show the program's name and icon as the
    // desktop knows them, and group its notifications.
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(product::ID));
    g_dbus_connection_call(bus, NOTIFICATIONS_SERVICE, NOTIFICATIONS_PATH, NOTIFICATIONS_INTERFACE, "Notify",
        g_variant_new(
            "(susssasa{sv}i)", product::NAME, 0U, product::ID, title.c_str(), body.c_str(), &action_list, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, on_notify_reply,
        new std::string(message.item_id.value_or("")));
}

void close_notification(GDBusConnection* bus, guint32 id)
{
    g_dbus_connection_call(bus, NOTIFICATIONS_SERVICE, NOTIFICATIONS_PATH, NOTIFICATIONS_INTERFACE, "CloseNotification",
        g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, nullptr, nullptr);
}

// Any client may emit the interface's signals; only the server's own count,
// and only for notifications this process showed.
void on_server_signal(
    GDBusConnection* bus, char const*, char const*, char const*, char const* signal, GVariant* parameters, gpointer)
{
    auto& ch = channel();
    if (g_str_equal(signal, "NotificationClosed")) {
        guint32 id = 0;
        guint32 reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        ch.shown.erase(id);
        return;
    }
    guint32 id = 0;
    char const* key = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &key);
    auto found = ch.shown.find(id);
    if (found == ch.shown.end())
        return;
    std::string const item_id = found->second;
    std::optional<NotificationAction> action;
    if (g_str_equal(key, OPEN_KEY))
        action = NotificationAction::Open;
    else if (!item_id.empty() && g_str_equal(key, DONE_KEY))
        action = NotificationAction::Done;
    else if (!item_id.empty() && g_str_equal(key, SNOOZE_KEY))
        action = NotificationAction::Snooze;
    if (!action)
        return;
    // Done with it: the item has moved on, so the notification goes.
    ch.shown.erase(found);
    close_notification(bus, id);
    if (ch.on_action)
        ch.on_action(*action, item_id);
}

void on_capabilities(GObject* source, GAsyncResult* result, gpointer)
{
    auto& ch = channel();
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);

    Markup markup = Markup::Plain;
    bool actions = false;
    if (reply) {
        GVariant* capabilities = g_variant_get_child_value(reply, 0);
        gsize count = 0;
        char const** names = g_variant_get_strv(capabilities, &count);
        for (gsize i = 0; i < count; ++i) {
            if (g_strcmp0(names[i], "body-markup") == 0)
                markup = Markup::Escape;
            if (g_strcmp0(names[i], "actions") == 0)
                actions = true;
        }
        g_free(names);
        g_variant_unref(capabilities);
        g_variant_unref(reply);
    } else {
        g_error_free(error);
    }

    std::vector<Message> waiting;
    {
        std::lock_guard lock(ch.mutex);
        waiting = std::exchange(ch.waiting, {});
        // Only a server that answered is remembered; without one the next
        // notification asks again, so a server started later is asked too.
        ch.markup = reply ? markup : Markup::Unknown;
        ch.actions = actions;
    }
    for (auto const& message : waiting)
        send(G_DBUS_CONNECTION(source), message, markup, actions);
}

void post(Message const& message)
{
    auto& ch = channel();
    GDBusConnection* bus = session_bus(ch);
    if (!bus)
        return;

    Markup markup;
    bool actions;
    {
        std::lock_guard lock(ch.mutex);
        markup = ch.markup;
        actions = ch.actions;
        if (markup == Markup::Unknown || markup == Markup::Asking) {
            ch.waiting.push_back(message);
            if (markup == Markup::Asking)
                return;
            ch.markup = Markup::Asking;
        }
    }
    if (markup == Markup::Unknown) {
        g_dbus_connection_call(bus, NOTIFICATIONS_SERVICE, NOTIFICATIONS_PATH, NOTIFICATIONS_INTERFACE,
            "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr,
            on_capabilities, nullptr);
        return;
    }
    send(bus, message, markup, actions);
}

} // namespace

DbusNotifier::DbusNotifier() = default;

DbusNotifier::~DbusNotifier() = default;

void DbusNotifier::notify(std::string const& title, std::string const& body)
{
    post({ title, body, std::nullopt });
}

void DbusNotifier::notify_item(std::string const& title, std::string const& body, std::string const& item_id)
{
    post({ title, body, item_id });
}

void DbusNotifier::on_action(std::function<void(NotificationAction, std::string const& item_id)> handler)
{
    auto& ch = channel();
    ch.on_action = std::move(handler);
    GDBusConnection* bus = session_bus(ch);
    if (!bus || ch.subscribed)
        return;
    ch.subscribed = true;
    for (char const* signal : { "ActionInvoked", "NotificationClosed" }) {
        g_dbus_connection_signal_subscribe(bus, NOTIFICATIONS_SERVICE, NOTIFICATIONS_INTERFACE, signal,
            NOTIFICATIONS_PATH, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_server_signal, nullptr, nullptr);
    }
}

} // namespace quorvel::shell::xdg
