#include "shell/xdg/notifications.h"

#include <gio/gio.h>

#include <mutex>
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
};

enum class Markup { Unknown, Asking, Escape, Plain };

// Shared by every notifier and every thread. Replies arrive on the default
// main context (our threads push no context of their own), so a notification
// waiting for the capabilities goes out once the main loop runs. Never
// destroyed: a detached thread may still notify while the process ends.
struct Channel {
    std::mutex mutex;
    std::once_flag bus_once;
    GDBusConnection* bus = nullptr;
    Markup markup = Markup::Unknown;
    std::vector<Message> waiting; // while the capabilities are being asked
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

void send(GDBusConnection* bus, Message const& message, Markup markup)
{
    auto title = valid_text(message.title);
    auto body = valid_text(message.body);
    if (markup == Markup::Escape) {
        char* escaped = g_markup_escape_text(body.data(), static_cast<gssize>(body.size()));
        body = escaped;
        g_free(escaped);
    }
    GVariant* no_actions = g_variant_new_array(G_VARIANT_TYPE_STRING, nullptr, 0);
    GVariant* no_hints = g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
    g_dbus_connection_call(bus, NOTIFICATIONS_SERVICE, NOTIFICATIONS_PATH, NOTIFICATIONS_INTERFACE, "Notify",
        g_variant_new(
            "(susss@as@a{sv}i)", product::NAME, 0U, "", title.c_str(), body.c_str(), no_actions, no_hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, nullptr, nullptr);
}

void on_capabilities(GObject* source, GAsyncResult* result, gpointer)
{
    auto& ch = channel();
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);

    Markup markup = Markup::Plain;
    if (reply) {
        GVariant* capabilities = g_variant_get_child_value(reply, 0);
        gsize count = 0;
        char const** names = g_variant_get_strv(capabilities, &count);
        for (gsize i = 0; i < count; ++i) {
            if (g_strcmp0(names[i], "body-markup") == 0)
                markup = Markup::Escape;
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
    }
    for (auto const& message : waiting)
        send(G_DBUS_CONNECTION(source), message, markup);
}

} // namespace

DbusNotifier::DbusNotifier() = default;

DbusNotifier::~DbusNotifier() = default;

void DbusNotifier::notify(std::string const& title, std::string const& body)
{
    auto& ch = channel();
    GDBusConnection* bus = session_bus(ch);
    if (!bus)
        return;

    Markup markup;
    {
        std::lock_guard lock(ch.mutex);
        markup = ch.markup;
        if (markup == Markup::Unknown || markup == Markup::Asking) {
            ch.waiting.push_back({ title, body });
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
    send(bus, { title, body }, markup);
}

} // namespace quorvel::shell::xdg
