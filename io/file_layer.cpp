/*
 * Default status query that opens the file, asks it and closes it again on return.
 */
#include "io/file_layer.h"

namespace quillet {

std::optional<FileStatus> FileLayer::status(const std::string& path) {
    const std::unique_ptr<InputFile> file = openForReading(path);
    if (file == nullptr) return std::nullopt;
    const std::optional<std::uint64_t> size = file->size();
    // Only the size is required; identity and time may be missing.
    if (!size) return std::nullopt;
    return FileStatus{*size, file->identity(), file->written()};
}

} // namespace quillet
