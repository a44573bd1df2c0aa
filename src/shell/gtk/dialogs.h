#pragma once

#include "shell/services.h"

namespace quorvel::shell::gtk {

// Native file choosers (GtkFileChooserNative), with no parent window. The
// folder chooser starts in the home folder.
class GtkDialogs final : public Dialogs {
public:
    std::optional<std::string> open_file(std::string const& title, std::optional<FileFilter> const& filter) override;
    std::optional<std::string> choose_folder(std::string const& title) override;
    std::optional<std::string> save_file(
        std::string const& title, std::string const& proposed_name, FileFilter const& filter) override;
};

// Opening with the desktop's default handler (GIO); a path becomes a file URI.
class GioOpener final : public Opener {
public:
    Result<void> open_path(std::string const& path) override;
    Result<void> open_url(std::string const& url) override;
};

} // namespace quorvel::shell::gtk
