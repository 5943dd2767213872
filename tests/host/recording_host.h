#pragma once

#include "load/load_host.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet::test {

/// A load host that remembers what the load told it instead of showing it: what the tests, the
/// fuzz targets and the benchmarks put in the window's place.
class RecordingHost : public LoadHost {
public:
    void showMessage(std::string_view text, std::string_view caption,
                     std::string_view details) override;
    void requestEnd() override;

    /// Every call, in order, as readable lines: "showMessage(TEXT | CAPTION)", "requestEnd()".
    std::vector<std::string> calls;

    /// What each message said, in order.
    struct Message {
        std::string text;
        std::string caption;
        std::string details;
    };
    std::vector<Message> messages;
    int endRequests = 0;

    /// The first message's text, or "" when there was none.
    [[nodiscard]] std::string firstMessage() const;
    /// What each message gave as its details, in order.
    [[nodiscard]] std::vector<std::string> details() const;
};

/// The calls a host receives when the load stops with `message`.
[[nodiscard]] std::vector<std::string> messageAndEnd(std::string_view message);

} // namespace quillet::test
