/*
 * Stands in for the window during a load: calls made on the host are kept as readable lines, and
 * messages also as structured copies, so a test can compare order and content separately.
 */
#include "tests/host/recording_host.h"

namespace quillet::test {

void RecordingHost::showMessage(std::string_view text, std::string_view caption,
                                std::string_view details) {
    messages.push_back({std::string(text), std::string(caption), std::string(details)});
    // The details are left out of this line and can be checked through `details()`.
    calls.push_back("showMessage(" + std::string(text) + " | " + std::string(caption) + ")");
}

void RecordingHost::requestEnd() {
    ++endRequests;
    calls.push_back("requestEnd()");
}

std::string RecordingHost::firstMessage() const {
    return messages.empty() ? std::string() : messages.front().text;
}

std::vector<std::string> RecordingHost::details() const {
    std::vector<std::string> all;
    for (const Message& message : messages)
        all.push_back(message.details);
    return all;
}

std::vector<std::string> messageAndEnd(std::string_view message) {
    // Must stay in step with the line formats written by `showMessage` and `requestEnd`.
    return {"showMessage(" + std::string(message) + " | Error)", "requestEnd()"};
}

} // namespace quillet::test
