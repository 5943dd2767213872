#pragma once

#include <cstdio>
#include <string>

namespace quillet {

/// Opens `path` read-only in binary mode, without creating anything and without blocking on a
/// FIFO. Only a regular file counts as opened: a directory, FIFO or device yields nullptr, as a
/// missing file does, because none of them can be read to an end as a file.
[[nodiscard]] std::FILE* openRegularFile(const std::string& path);

} // namespace quillet
