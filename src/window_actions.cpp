/*
 * Drives the main and quick-capture windows through shell::Windows, treating a missing window as
 * nothing to do and dropping the result of each show, unminimize, focus and hide, and turns a
 * stored setting into the answer to a close request.
 */
#include "window_actions.h"

#include "db/settings.h"

namespace quorvel {

void bring_main_forward(shell::Windows& windows)
{
    if (!windows.exists(MAIN_WINDOW))
        return;
    (void)windows.show(MAIN_WINDOW);
    (void)windows.unminimize(MAIN_WINDOW);
    (void)windows.focus(MAIN_WINDOW);
}

void toggle_quick_capture(shell::Windows& windows, shell::EventSink& events)
{
    if (!windows.exists(QUICK_CAPTURE_WINDOW))
        return;
    // A failed question counts as hidden: the window is offered again.
    if (auto visible = windows.is_visible(QUICK_CAPTURE_WINDOW); visible && *visible) {
        (void)windows.hide(QUICK_CAPTURE_WINDOW);
        return;
    }
    open_quick_capture(windows, events);
}

void open_quick_capture(shell::Windows& windows, shell::EventSink& events)
{
    if (!windows.exists(QUICK_CAPTURE_WINDOW))
        return;
    (void)windows.show(QUICK_CAPTURE_WINDOW);
    (void)windows.unminimize(QUICK_CAPTURE_WINDOW);
    (void)windows.focus(QUICK_CAPTURE_WINDOW);
    // Sent even when showing or focusing failed, because those results are dropped above.
    events.broadcast("quick-capture-opened", nullptr);
}

CloseOutcome close_rule(db::KeptConnection& connection)
{
    auto db = connection.get();
    if (!db)
        return CloseOutcome::Close;
    // The first dereference opens the result, the second the connection it points to.
    return db::read_switch(**db, db::CLOSE_TO_TRAY) ? CloseOutcome::Hide : CloseOutcome::Close;
}

} // namespace quorvel
