// quorvel_library: makes a database holding the realistic library, for the
// end-to-end checks, the screenshots and the benchmarks.
//
//   quorvel_library --db PATH [--count N] [--setting KEY=VALUE]...
//
// Without --count it writes the realistic library; with it, N items of the
// same kinds. Settings are written after the program's defaults.

#include <charconv>
#include <optional>
#include <iostream>
#include <string>
#include <string_view>

#include "library.h"

namespace {

int usage(std::string_view problem)
{
    std::cerr << "quorvel_library: " << problem << "\n"
              << "usage: quorvel_library --db PATH [--count N] [--setting KEY=VALUE]...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string path;
    std::optional<std::size_t> count;
    quorvel::db::SettingsMap settings;
    for (int i = 1; i < argc; ++i) {
        std::string_view const option = argv[i];
        if (i + 1 >= argc)
            return usage(std::string(option) + " needs a value");
        std::string_view const value = argv[++i];
        if (option == "--db") {
            path = value;
        } else if (option == "--count") {
            std::size_t number = 0;
            auto const [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (error != std::errc() || end != value.data() + value.size())
                return usage("--count takes a whole number");
            count = number;
        } else if (option == "--setting") {
            auto const equals = value.find('=');
            if (equals == std::string_view::npos || equals == 0)
                return usage("--setting takes KEY=VALUE");
            settings[std::string(value.substr(0, equals))] = std::string(value.substr(equals + 1));
        } else {
            return usage("unknown option " + std::string(option));
        }
    }
    if (path.empty())
        return usage("--db is required");

    auto const now = quorvel::db::current_time();
    auto const items = count ? quorvel::library::generated_library(now, *count) : quorvel::library::realistic_library(now);
    auto const written = quorvel::library::fill_database(path, items, settings);
    if (!written) {
        std::cerr << "quorvel_library: " << written.error() << "\n";
        return 1;
    }
    std::cout << *written << " items written to " << path << "\n";
    return 0;
}
