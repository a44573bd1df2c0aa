// The GTK backend's side of shell/desktop.h: the desktop it makes, and the
// freedesktop data folder.

#include "shell/desktop.h"

#include "shell/gtk/app_shell.h"
#include "shell/xdg/folders.h"
#include "shell/xdg/single_instance.h"

namespace quorvel::shell {

std::optional<std::string> user_data_dir()
{
    return xdg::user_data_dir();
}

Result<Start> claim_single_instance(std::string const& app_id)
{
    auto claim = xdg::claim_instance(app_id);
    if (!claim)
        return failure(claim.error());
    return *claim == xdg::InstanceClaim::First ? Start::Run : Start::HandedOver;
}

Result<std::unique_ptr<Desktop>> open_desktop(std::string const& app_id)
{
    auto shell = gtk::Shell::open(app_id);
    if (!shell)
        return failure(shell.error());
    return std::unique_ptr<Desktop>(std::move(*shell));
}

} // namespace quorvel::shell
