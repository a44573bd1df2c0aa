/*
 * Opens the database afresh at each close request, so a changed setting takes effect at the next
 * one.
 */
#include "close_rule.h"

#include "db/connection.h"
#include "db/settings.h"

namespace quorvel {

CloseOutcome close_rule(AppState const& state)
{
    auto connection = db::open_connection(state.db_path);
    if (!connection)
        return CloseOutcome::Close;
    return db::setting_is(*connection, "close_to_tray", "true") ? CloseOutcome::Hide : CloseOutcome::Close;
}

} // namespace quorvel
