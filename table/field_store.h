#pragma once

#include "table/chunked_vector.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quillet {

/// The rows' fields as the log held them (tag, length, data), packed into large blocks, with
/// the offset where each row's fields begin. Cell texts are rendered from these bytes when they
/// are asked for, so a table costs about the size of its log and never one allocation per cell.
class FieldStore {
public:
    /// Starts an empty row after the last one.
    void startRow() { rowStarts_.push_back(end_); }

    /// Appends a field of 1 to 255 bytes to the last row.
    void append(std::uint8_t tag, std::span<const std::uint8_t> data);

    [[nodiscard]] std::size_t rowCount() const { return rowStarts_.size(); }

    /// Calls visit(tag, data) for each field of `row`, in the order they were appended.
    template <typename Visit> void forEachField(std::size_t row, Visit&& visit) const {
        std::uint64_t at = rowStarts_[row];
        const std::uint64_t end = row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : end_;
        while (at < end) {
            const std::uint8_t* bytes = blocks_[at / kBlockSize].get() + at % kBlockSize;
            if (bytes[0] == kPadding) { // the rest of the block is unused
                at = (at / kBlockSize + 1) * kBlockSize;
                continue;
            }
            visit(bytes[0], std::span<const std::uint8_t>(bytes + 2, bytes[1]));
            at += 2u + bytes[1];
        }
    }

private:
    static constexpr std::uint64_t kBlockSize = std::uint64_t{1} << 20;
    static constexpr std::uint8_t kPadding = 0; // no field has tag 0

    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    ChunkedVector<std::uint64_t> rowStarts_;
    std::uint64_t end_ = 0;
};

} // namespace quillet
