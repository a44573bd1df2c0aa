/*
 * Obtains one global shortcut from the desktop portal over D-Bus. bind() first has a session
 * created and then the shortcut bound in it; the outcome of each step arrives as a Response
 * signal, not as the method's reply. After that, presses come in as Activated and Deactivated
 * signals. The latest wish of bind() or release() is kept in wanted, and an answer arriving after
 * a release closes the session instead of making it Bound. All of this runs in GLib callbacks, so
 * the main context of the subscribing thread must be running.
 */
#include "shell/xdg/global_shortcuts.h"
#include "shell/xdg/portal.h"

#include <gio/gio.h>

#include <string_view>
#include <utility>

namespace quorvel::shell::xdg {

namespace {

constexpr char const* SHORTCUTS_INTERFACE = "org.freedesktop.portal.GlobalShortcuts";
constexpr char const* REQUEST_INTERFACE = "org.freedesktop.portal.Request";
constexpr char const* SESSION_INTERFACE = "org.freedesktop.portal.Session";
// Binding may wait for the user to answer the desktop's question.
constexpr int CALL_TIMEOUT_MS = 5000;

constexpr char const* NO_PORTAL = "This desktop offers programs no global shortcuts: it has no X server for the "
                                  "program to take the keys from, and its desktop portal has no global shortcuts.";
// refused() recognizes a refusal by comparing the reason with this text, so it must stay different
// from NO_PORTAL.
constexpr char const* REFUSED = "The desktop did not grant the shortcut.";

// Where the portal answers a request made with `token`: a path made of our
// unique bus name and the token, known before the call so that the answer
// cannot come before we listen for it.
std::string request_path(GDBusConnection* bus, std::string const& token)
{
    // Object paths allow neither colons nor dots, so with the bus name :1.42 and the token
    // quorvel_1 the path ends in /request/1_42/quorvel_1.
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender.front() == ':')
        sender.erase(0, 1);
    for (char& c : sender) {
        if (c == '.')
            c = '_';
    }
    return std::string(PORTAL_PATH) + "/request/" + sender + "/" + token;
}

} // namespace

// Everything the D-Bus callbacks need, kept apart from PortalShortcut so that it can be held
// weakly: a reply that arrives after the shortcut is gone finds no session and is dropped.
struct PortalShortcut::Session : std::enable_shared_from_this<Session> {
    Definition definition;
    std::function<void()> on_press;
    std::function<void()> on_state;
    // An owned reference, released by the destructor of PortalShortcut; null when there is no
    // session bus.
    GDBusConnection* bus = nullptr;
    State state = State::Released;
    std::string reason;
    std::string handle; // the session's object path, once the portal made it
    guint activated_id = 0;
    guint deactivated_id = 0;
    // The subscription for the one request still waiting for its Response, or 0.
    guint response_id = 0;
    unsigned next_token = 0;
    bool held = false; // pressed, and not yet released
    bool wanted = false; // bind() asked last, not release()

    // State and reason are stored before on_state runs, so the callback reads the new values.
    // Without a reason the old one is cleared.
    void set_state(State next, std::string why = {})
    {
        state = next;
        reason = std::move(why);
        if (on_state)
            on_state();
    }

    // A new number each time gives each request its own answer path, so a late Response to an
    // earlier one is not taken for the current one.
    std::string token() { return "quorvel_" + std::to_string(++next_token); }

    // Calls `method` with `parameters` that include the handle token, and
    // hands the Response's code and results to `answer`.
    void request(char const* method, std::string const& token, GVariant* parameters,
        void (*answer)(Session&, guint32 code, GVariant* results))
    {
        struct Pending {
            std::weak_ptr<Session> session;
            void (*answer)(Session&, guint32, GVariant*);
        };
        // Only one answer is awaited at a time; a subscription left from an earlier request is
        // dropped before its id is overwritten.
        if (response_id)
            g_dbus_connection_signal_unsubscribe(bus, response_id);
        auto* pending = new Pending { weak_from_this(), answer };
        response_id = g_dbus_connection_signal_subscribe(
            bus, PORTAL_SERVICE, REQUEST_INTERFACE, "Response", request_path(bus, token).c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, char const*, char const*, char const*, char const*, GVariant* args, gpointer data) {
                auto* p = static_cast<Pending*>(data);
                // The locked pointer also keeps the session alive while the answer runs, even if
                // on_state destroys the shortcut.
                auto session = p->session.lock();
                if (!session)
                    return;
                guint32 code = 2;
                GVariant* results = nullptr;
                // The @ in the format hands out the dictionary as a new reference, hence the unref
                // after the answer.
                g_variant_get(args, "(u@a{sv})", &code, &results);
                g_dbus_connection_signal_unsubscribe(session->bus, session->response_id);
                // Must be cleared before the answer runs: on_session_created may go straight on to
                // bind_shortcut, whose request stores a new id here that clearing afterwards would
                // lose.
                session->response_id = 0;
                p->answer(*session, code, results);
                g_variant_unref(results);
            },
            pending, [](gpointer data) { delete static_cast<Pending*>(data); });

        g_dbus_connection_call(
            bus, PORTAL_SERVICE, PORTAL_PATH, SHORTCUTS_INTERFACE, method, parameters, G_VARIANT_TYPE("(o)"),
            G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* weak = static_cast<std::weak_ptr<Session>*>(data);
                auto session = weak->lock();
                // The callback runs once per call, so the weak pointer allocated for it is freed
                // here, ahead of the early return.
                delete weak;
                g_autoptr(GError) error = nullptr;
                g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                // A reply only says that the portal took the request; the outcome is left to the
                // Response. After an error nothing more is awaited, so the subscription goes too.
                if (reply || !session)
                    return;
                // No portal, or one without this interface.
                if (session->response_id) {
                    g_dbus_connection_signal_unsubscribe(session->bus, session->response_id);
                    session->response_id = 0;
                }
                session->set_state(State::Unavailable, NO_PORTAL);
            },
            new std::weak_ptr<Session>(weak_from_this()));
    }

    void create_session()
    {
        // The first token names the path of the answer and must be the one passed to request();
        // the second is for the session itself. On a first bind they are quorvel_1 and quorvel_2,
        // and BindShortcuts then uses quorvel_3.
        std::string const handle_token = token();
        std::string const session_token = token();
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle_token.c_str()));
        g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(session_token.c_str()));
        // g_variant_new ends the builder, and the call takes over the floating result, so neither
        // is freed here.
        request("CreateSession", handle_token, g_variant_new("(a{sv})", &options), on_session_created);
    }

    static void on_session_created(Session& self, guint32 code, GVariant* results)
    {
        char const* handle = nullptr;
        // Any code but 0 is a failure. The handle arrives as a plain string and is later used as
        // an object path, so one that is not a valid path is treated as a refusal.
        if (code != 0 || !g_variant_lookup(results, "session_handle", "&s", &handle)
            || !g_variant_is_object_path(handle)) {
            self.set_state(State::Unavailable, REFUSED);
            return;
        }
        self.handle = handle;
        // release() came while the portal was still working and left the closing to this point.
        if (!self.wanted) {
            self.close_session();
            self.set_state(State::Released);
            return;
        }
        self.bind_shortcut();
    }

    void bind_shortcut()
    {
        GVariantBuilder properties;
        g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(definition.description.c_str()));
        g_variant_builder_add(
            &properties, "{sv}", "preferred_trigger", g_variant_new_string(definition.preferred_trigger.c_str()));
        GVariantBuilder shortcuts;
        g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
        // The list holds a single shortcut; its id is what on_bound and on_signal look for later.
        g_variant_builder_add(&shortcuts, "(s@a{sv})", definition.id.c_str(), g_variant_builder_end(&properties));
        std::string const handle_token = token();
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle_token.c_str()));
        request("BindShortcuts", handle_token,
            g_variant_new("(oa(sa{sv})sa{sv})", handle.c_str(), &shortcuts, "", &options), on_bound);
    }

    static void on_bound(Session& self, guint32 code, GVariant* results)
    {
        // The desktop may bind nothing (the user said no, or the keys are
        // taken and it offered no others).
        GVariant* bound
            = code == 0 ? g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")) : nullptr;
        bool found = false;
        if (bound) {
            GVariantIter iter;
            g_variant_iter_init(&iter, bound);
            char const* id = nullptr;
            GVariant* properties = nullptr;
            while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
                found = found || self.definition.id == id;
                // The iterator hands out a new reference to the properties each turn, while id is
                // only borrowed.
                g_variant_unref(properties);
            }
            g_variant_unref(bound);
        }
        if (!found) {
            // Closed so that the next bind() starts with a new session.
            self.close_session();
            self.set_state(State::Unavailable, REFUSED);
            return;
        }
        if (!self.wanted) {
            self.close_session();
            self.set_state(State::Released);
            return;
        }
        self.set_state(State::Bound);
    }

    // Receives both Activated and Deactivated. data is a plain pointer to the session, so the
    // destructor has to unsubscribe before the session is freed.
    static void on_signal(
        GDBusConnection*, char const*, char const*, char const*, char const* signal, GVariant* args, gpointer data)
    {
        auto* self = static_cast<Session*>(data);
        char const* session_handle = nullptr;
        char const* id = nullptr;
        guint64 timestamp = 0;
        GVariant* options = nullptr;
        g_variant_get(args, "(&o&st@a{sv})", &session_handle, &id, &timestamp, &options);
        g_variant_unref(options);
        // The subscriptions do not filter by session or shortcut, so both are compared here.
        // Presses before the state is Bound are dropped.
        if (self->state != State::Bound || self->handle != session_handle || self->definition.id != id)
            return;
        if (g_str_equal(signal, "Deactivated")) {
            self->held = false;
            return;
        }
        // A press held down counts once, as with the keys taken directly.
        if (self->held)
            return;
        // Activated, Activated, Deactivated, Activated thus runs on_press twice.
        self->held = true;
        if (self->on_press)
            self->on_press();
    }

    // Does not wait for a reply and leaves the state to the caller. Clearing the handle makes a
    // second call do nothing. held is reset because a Deactivated from the closed session no
    // longer matches, and the next session's first press would be ignored.
    void close_session()
    {
        if (handle.empty())
            return;
        g_dbus_connection_call(bus, PORTAL_SERVICE, handle.c_str(), SESSION_INTERFACE, "Close", nullptr, nullptr,
            G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, nullptr, nullptr);
        handle.clear();
        held = false;
    }
};

PortalShortcut::PortalShortcut(Definition definition, std::function<void()> on_press, std::function<void()> on_state)
    : m_session(std::make_shared<Session>())
{
    auto& s = *m_session;
    s.definition = std::move(definition);
    s.on_press = std::move(on_press);
    s.on_state = std::move(on_state);
    s.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // The state stays Released for now; the first bind() then reports Unavailable.
    if (!s.bus)
        return;
    s.activated_id = g_dbus_connection_signal_subscribe(s.bus, PORTAL_SERVICE, SHORTCUTS_INTERFACE, "Activated",
        PORTAL_PATH, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, Session::on_signal, &s, nullptr);
    s.deactivated_id = g_dbus_connection_signal_subscribe(s.bus, PORTAL_SERVICE, SHORTCUTS_INTERFACE, "Deactivated",
        PORTAL_PATH, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, Session::on_signal, &s, nullptr);
}

PortalShortcut::~PortalShortcut()
{
    auto& s = *m_session;
    if (!s.bus)
        return;
    // Closing needs the connection, so it comes first and the reference to the bus goes last.
    s.close_session();
    for (guint id : { s.activated_id, s.deactivated_id, s.response_id }) {
        if (id)
            g_dbus_connection_signal_unsubscribe(s.bus, id);
    }
    g_object_unref(s.bus);
}

void PortalShortcut::bind()
{
    auto& s = *m_session;
    s.wanted = true;
    if (!s.bus) {
        s.set_state(State::Unavailable, NO_PORTAL);
        return;
    }
    // While the portal is still being asked, setting wanted again is enough: the pending answer
    // goes on to bind, even after a release() in between. From Unavailable a new attempt is made.
    if (s.state == State::Asking || s.state == State::Bound)
        return;
    s.set_state(State::Asking);
    // A handle is still there when the BindShortcuts call itself failed; that session is then used
    // again.
    if (s.handle.empty())
        s.create_session();
    else
        s.bind_shortcut();
}

void PortalShortcut::release()
{
    auto& s = *m_session;
    s.wanted = false;
    // There may be no session handle to close yet. The state stays Asking until on_session_created
    // or on_bound sees that wanted is false.
    if (s.state == State::Asking)
        return; // closed once the portal answers
    s.close_session();
    // Unavailable is kept, so that the reason can still be read after a release.
    if (s.state != State::Unavailable)
        s.set_state(State::Released);
}

PortalShortcut::State PortalShortcut::state() const
{
    return m_session->state;
}

// The reference is into the session: its text changes with the next state, and it must not outlive
// the shortcut.
std::string const& PortalShortcut::reason() const
{
    return m_session->reason;
}

// Tells a desktop that said no from one without a usable portal, which ends in Unavailable as well
// but with the other text.
bool PortalShortcut::refused() const
{
    return m_session->state == State::Unavailable && m_session->reason == REFUSED;
}

} // namespace quorvel::shell::xdg
