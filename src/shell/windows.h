#pragma once

#include <string_view>

#include "base/result.h"

namespace quorvel::shell {

// The program's windows, found by label at the moment they are needed. Each
// request fails with a text when no window has that label (or it is gone).
class Windows {
public:
    virtual ~Windows() = default;
    virtual bool exists(std::string_view label) = 0;
    virtual Result<void> show(std::string_view label) = 0;
    virtual Result<void> hide(std::string_view label) = 0;
    virtual Result<void> unminimize(std::string_view label) = 0;
    virtual Result<void> focus(std::string_view label) = 0;
    virtual Result<bool> is_visible(std::string_view label) = 0;
};

} // namespace quorvel::shell
