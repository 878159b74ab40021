#pragma once

#include "ui/Layout.h"

namespace UI
{
// Places a panel's visible children in a row, left to right.
class HorizontalBoxLayout final : public Layout
{
public:
    std::int32_t orientation() const override { return 2; }
};
}  // namespace UI
