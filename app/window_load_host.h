#pragma once

#include "app/load_host.h"

namespace quillet {

/// The load's messages as modal boxes, and its end request as the application's terminate.
class WindowLoadHost final : public LoadHost {
public:
    void showMessage(std::string_view text, std::string_view caption) override;
    void requestEnd() override;
};

} // namespace quillet
