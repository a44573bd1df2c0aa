#include "close_rule.h"

#include "db/connection.h"
#include "db/settings.h"

namespace quorvel {

CloseOutcome close_rule(AppState const& state)
{
    auto connection = db::open_connection(state.db_path);
    if (!connection)
        return CloseOutcome::Close;
    auto value = db::read_setting(*connection, "close_to_tray");
    if (value && *value && **value == "true")
        return CloseOutcome::Hide;
    return CloseOutcome::Close;
}

} // namespace quorvel
