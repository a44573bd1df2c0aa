/*
 * Works out the database file's path and makes its folder beforehand, since SQLite creates a
 * missing file but not a missing folder.
 */
#include "data_folder.h"

#include <filesystem>
#include <system_error>

#include "base/paths.h"
#include "base/product.h"

namespace quorvel {

namespace {

constexpr char const* DATABASE_FILE = "quorvel.db";

} // namespace

Result<std::string> prepare_data_folder(std::optional<std::string> const& user_data_dir)
{
    auto const data_dir = path_from_utf8(user_data_dir.value_or(".")) / product::ID;
    std::error_code error;
    // A folder that already exists leaves `error` clear, so later starts pass too.
    std::filesystem::create_directories(data_dir, error);
    if (error)
        return failure(path_to_utf8(data_dir) + ": " + error.message());
    return path_to_utf8(data_dir / DATABASE_FILE);
}

} // namespace quorvel
