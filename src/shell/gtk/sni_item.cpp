/*
 * Puts the tray icon on the session bus as an object that a tray host reads and calls. Publishing
 * exports the object and then claims a bus name carrying the process id; only a fully published
 * item is handed back. Registering with the watcher is a separate asynchronous step, repeatable
 * for each new watcher. Afterwards the host drives the code: property reads are answered from the
 * item's strings and pixmaps, and clicks are passed to the handlers. A shared flag tells late
 * registration answers that the item is gone.
 */
#include "shell/gtk/sni_item.h"

#include <unistd.h>

#include <string_view>
#include <utility>

#include "base/product.h"
#include "shell/gtk/tray_icon.h"

namespace quorvel::shell::gtk {

namespace {

constexpr char const* OBJECT_PATH = "/StatusNotifierItem";
constexpr char const* ITEM_INTERFACE = "org.kde.StatusNotifierItem";
constexpr char const* WATCHER_NAME = "org.kde.StatusNotifierWatcher";
constexpr char const* WATCHER_PATH = "/StatusNotifierWatcher";
constexpr int CALL_TIMEOUT_MS = 5000;

// GDBus answers introspection from this text and checks incoming calls against it. A property
// added here also needs a branch in on_get_property, or reading it ends in the error at the end of
// that method.
constexpr char const* INTROSPECTION = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
</node>)xml";

// The parsed node is kept for the life of the process, and the result is borrowed from it, so
// callers must not release it. A failed parse is kept too and gives null each time.
GDBusInterfaceInfo* interface_info()
{
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTROSPECTION, nullptr);
    return node ? g_dbus_node_info_lookup_interface(node, ITEM_INTERFACE) : nullptr;
}

GVariant* empty_pixmaps()
{
    // With no elements to infer a type from, the element type has to be given.
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

GVariant* icon_pixmaps()
{
    GVariant* pixmaps = app_icon_pixmaps();
    // Takes a lasting reference, because the value is used for many property reads; the destructor
    // drops it.
    return g_variant_ref_sink(pixmaps ? pixmaps : empty_pixmaps());
}

} // namespace

// Nothing reaches the bus yet. With process id 4242 the name becomes
// org.kde.StatusNotifierItem-4242-1.
SniItem::SniItem(GDBusConnection* bus, std::string menu_path, std::string tooltip, Handlers handlers)
    : m_bus(G_DBUS_CONNECTION(g_object_ref(bus)))
    , m_bus_name("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1")
    , m_menu_path(std::move(menu_path))
    , m_tooltip(std::move(tooltip))
    , m_handlers(std::move(handlers))
    , m_icon_name(tray_icon_theme_name())
    , m_pixmaps(icon_pixmaps())
{
}

Result<std::unique_ptr<SniItem>> SniItem::publish(
    GDBusConnection* bus, std::string menu_path, std::string tooltip, Handlers handlers)
{
    // An early return below destroys the item, and its destructor undoes just the steps recorded
    // in m_object_id and m_owns_name.
    GDBusInterfaceInfo* info = interface_info();
    if (!info)
        return failure("Failed to describe the tray icon.");

    std::unique_ptr<SniItem> item(new SniItem(bus, std::move(menu_path), std::move(tooltip), std::move(handlers)));
    // There is no setter because the interface declares its properties read-only.
    static GDBusInterfaceVTable const vtable { on_method_call, on_get_property, nullptr, {} };
    GError* error = nullptr;
    item->m_object_id = g_dbus_connection_register_object(bus, OBJECT_PATH, info, &vtable, item.get(), nullptr, &error);
    if (!item->m_object_id) {
        std::string text = "Failed to create the tray icon: " + std::string(error->message);
        g_error_free(error);
        return failure(std::move(text));
    }

    // The name carries our process id, so nobody else should hold it; asking
    // the bus directly keeps the item complete before anyone is told of it.
    constexpr guint32 DO_NOT_QUEUE = 4;
    constexpr guint32 PRIMARY_OWNER = 1;
    // Blocks the calling thread for at most CALL_TIMEOUT_MS. Any answer but 1 counts as failure: 3
    // means another connection holds the name, 4 that this connection already does.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", item->m_bus_name.c_str(), DO_NOT_QUEUE),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, &error);
    if (!reply) {
        std::string text = "Failed to create the tray icon: " + std::string(error->message);
        g_error_free(error);
        return failure(std::move(text));
    }
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    if (answer != PRIMARY_OWNER)
        return failure("Failed to create the tray icon: the name " + item->m_bus_name + " is taken.");
    item->m_owns_name = true;
    return item;
}

// The flag is cleared first, so a registration answer arriving later skips its callback. The
// object must be unregistered before the item goes, since its callbacks hold a raw pointer to it.
// The name's release is sent without waiting for a reply.
SniItem::~SniItem()
{
    *m_alive = false;
    if (m_object_id)
        g_dbus_connection_unregister_object(m_bus, m_object_id);
    if (m_owns_name) {
        g_dbus_connection_call(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "ReleaseName", g_variant_new("(s)", m_bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            nullptr, nullptr);
    }
    g_variant_unref(m_pixmaps);
    g_object_unref(m_bus);
}

void SniItem::register_with_watcher(std::function<void(bool accepted)> done)
{
    struct Call {
        std::shared_ptr<bool> alive;
        std::function<void(bool)> done;
    };
    // On the heap because the answer comes after this function has returned; the callback takes
    // ownership and frees it on either outcome.
    auto* call = new Call { m_alive, std::move(done) };
    g_dbus_connection_call(
        m_bus, WATCHER_NAME, WATCHER_PATH, WATCHER_NAME, "RegisterStatusNotifierItem",
        g_variant_new("(s)", m_bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> pending(static_cast<Call*>(data));
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            // The reply's content doesn't matter: any reply is acceptance, while a bus error, an
            // absent watcher or a timeout is refusal.
            bool const accepted = reply != nullptr;
            if (reply)
                g_variant_unref(reply);
            else
                g_error_free(error);
            // The callback may point into the item's owner, so it is dropped once the item has
            // been destroyed.
            if (*pending->alive)
                pending->done(accepted);
        },
        call);
}

void SniItem::set_tooltip_description(std::string description)
{
    // An unchanged text sends no signal, so the tray's regular refresh doesn't make hosts read the
    // tooltip again for nothing.
    if (description == m_description)
        return;
    // Stored before the signal, which carries no text: hosts respond by reading the ToolTip
    // property.
    m_description = std::move(description);
    g_dbus_connection_emit_signal(m_bus, nullptr, OBJECT_PATH, ITEM_INTERFACE, "NewToolTip", nullptr, nullptr);
}

void SniItem::on_method_call(GDBusConnection*, char const*, char const*, char const*, char const* method,
    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
{
    auto* item = static_cast<SniItem*>(self);
    // Answer first: the handlers may take a while or end the process.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (g_str_equal(method, "Activate")) {
        if (item->m_handlers.activate)
            item->m_handlers.activate();
    } else if (g_str_equal(method, "ContextMenu")) {
        // GDBus has already checked the arguments against the introspection, so two integers are
        // present.
        gint32 x = 0;
        gint32 y = 0;
        g_variant_get(parameters, "(ii)", &x, &y);
        if (item->m_handlers.context_menu)
            item->m_handlers.context_menu(x, y);
    }
    // SecondaryActivate (middle button) and Scroll do nothing.
}

GVariant* SniItem::on_get_property(
    GDBusConnection*, char const*, char const*, char const*, char const* property, GError** error, gpointer self)
{
    auto* item = static_cast<SniItem*>(self);
    std::string_view const name = property;
    if (name == "Category")
        return g_variant_new_string("ApplicationStatus");
    if (name == "Id")
        return g_variant_new_string(product::SHORT_NAME);
    if (name == "Title")
        return g_variant_new_string(product::NAME);
    if (name == "Status")
        return g_variant_new_string("Active");
    if (name == "WindowId")
        return g_variant_new_int32(0);
    if (name == "IconName")
        return g_variant_new_string(item->m_icon_name.c_str());
    // GDBus consumes the returned reference. Without the extra one, each read would use up the
    // item's own.
    if (name == "IconPixmap")
        return g_variant_ref(item->m_pixmaps);
    if (name == "IconThemePath" || name == "OverlayIconName" || name == "AttentionIconName"
        || name == "AttentionMovieName")
        return g_variant_new_string("");
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
        return empty_pixmaps();
    // No extra reference is needed here: the tuple takes its own on the pixmaps.
    if (name == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", item->m_icon_name.c_str(), item->m_pixmaps, item->m_tooltip.c_str(),
            item->m_description.c_str());
    // False tells the host that a primary click should call Activate instead of opening the menu.
    if (name == "ItemIsMenu")
        return g_variant_new_boolean(FALSE);
    if (name == "Menu")
        return g_variant_new_object_path(item->m_menu_path.c_str());
    // A null result must come with an error set.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
    return nullptr;
}

} // namespace quorvel::shell::gtk
