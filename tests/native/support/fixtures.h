#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "db/record.h"

namespace quorvel::testing {

// The file's bytes as they are; empty when it cannot be read.
inline std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

inline void write_file(std::filesystem::path const& path, std::string const& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    ASSERT_TRUE(out) << path;
}

// A new item with nothing but its title.
inline db::NewItem titled(std::string title)
{
    db::NewItem item;
    item.title = std::move(title);
    return item;
}

} // namespace quorvel::testing
