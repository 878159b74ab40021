#pragma once

#include "ui/Layout.h"

namespace UI
{
// Places a panel's visible children in a column, top to bottom.
class VerticalBoxLayout final : public Layout
{
public:
    std::int32_t orientation() const override { return 1; }
};
}  // namespace UI
