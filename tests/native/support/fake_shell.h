#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/services.h"

namespace quorvel::testing {

// Dialogs that answer what the test arranged and remember what they were asked.
class FakeDialogs final : public shell::Dialogs {
public:
    struct Request {
        std::string kind; // "open", "folder" or "save"
        std::string title;
        std::string proposed_name;
        std::optional<shell::FileFilter> filter;
    };

    // The next answer of every dialog: a path, or nothing for a cancel.
    std::optional<std::string> answer;
    std::vector<Request> requests;

    std::optional<std::string> open_file(std::string const& title, std::optional<shell::FileFilter> const& filter) override
    {
        requests.push_back({ "open", title, {}, filter });
        return answer;
    }

    std::optional<std::string> choose_folder(std::string const& title) override
    {
        requests.push_back({ "folder", title, {}, std::nullopt });
        return answer;
    }

    std::optional<std::string> save_file(
        std::string const& title, std::string const& proposed_name, shell::FileFilter const& filter) override
    {
        requests.push_back({ "save", title, proposed_name, filter });
        return answer;
    }
};

// An opener that records what it was asked to open, or fails with the
// system's text when told to.
class FakeOpener final : public shell::Opener {
public:
    std::optional<std::string> failure_text;
    std::vector<std::string> opened_paths;
    std::vector<std::string> opened_urls;

    Result<void> open_path(std::string const& path) override
    {
        if (failure_text)
            return quorvel::failure(*failure_text);
        opened_paths.push_back(path);
        return {};
    }

    Result<void> open_url(std::string const& url) override
    {
        if (failure_text)
            return quorvel::failure(*failure_text);
        opened_urls.push_back(url);
        return {};
    }
};

class FakeSignInLaunch final : public shell::SignInLaunch {
public:
    bool enabled = false;
    std::optional<std::string> failure_text;

    Result<void> set_enabled(bool value) override
    {
        if (failure_text)
            return quorvel::failure(*failure_text);
        enabled = value;
        return {};
    }

    Result<bool> is_enabled() override
    {
        if (failure_text)
            return quorvel::failure(*failure_text);
        return enabled;
    }
};

class FakeShortcut final : public shell::ShortcutControl {
public:
    std::vector<bool> changes;

    void set_enabled(bool enabled) override { changes.push_back(enabled); }
};

} // namespace quorvel::testing
