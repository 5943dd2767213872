#include "table/row_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillet {

struct RowReader::CachedBlock {
    std::uint64_t index = UINT64_MAX; ///< which block of the log it holds
    std::size_t filled = 0;           ///< how many of its bytes the log had
    std::vector<std::uint8_t> bytes;
};

RowReader::RowReader(Sizes sizes) : sizes_(sizes) {
    // A piece must hold the longest item (tag, length, 255 bytes) for reading in pieces to move.
    sizes_.largestWhole = std::max<std::size_t>(sizes_.largestWhole, 2 + 255);
    sizes_.blocks = std::max<std::size_t>(sizes_.blocks, 1);
    sizes_.block = std::max<std::size_t>(sizes_.block, 1);
}

RowReader::RowReader(RowReader&&) noexcept = default;
RowReader& RowReader::operator=(RowReader&&) noexcept = default;
RowReader::~RowReader() = default;

void RowReader::forget() {
    for (auto& block : blocks_)
        block->index = UINT64_MAX;
}

void RowReader::notTheRecord(std::uint64_t position) {
    throw LogReadError(position, "the log no longer holds the record read there");
}

void RowReader::readWhole(InputFile& log, std::uint64_t offset, std::uint8_t* out,
                          std::size_t count) {
    const ReadCount read = log.readAt(offset, out, count);
    if (read.failed) throw LogReadError(offset + read.bytes);
    if (read.bytes < count)
        throw LogReadError(offset + read.bytes, "the log ended before a row it held");
}

const std::uint8_t* RowReader::whole(InputFile& log, std::uint64_t start, std::uint64_t end) {
    const std::size_t length = static_cast<std::size_t>(end - start);
    const std::uint64_t index = start / sizes_.block;
    const std::uint64_t blockStart = index * sizes_.block;
    if (end > blockStart + sizes_.block) {
        // Across a block's end: read on its own, which happens once per block read in order.
        rowBuffer_.resize(length + kReadableAfterField);
        ++reads_;
        readWhole(log, start, rowBuffer_.data(), length);
        return rowBuffer_.data();
    }
    CachedBlock* block = nullptr;
    for (auto& cached : blocks_) {
        if (cached->index == index) block = cached.get();
    }
    const std::size_t needed = static_cast<std::size_t>(end - blockStart);
    if (block == nullptr || block->filled < needed) {
        if (block == nullptr) {
            if (blocks_.size() < sizes_.blocks) {
                blocks_.push_back(std::make_unique<CachedBlock>());
                blocks_.back()->bytes.resize(sizes_.block + kReadableAfterField);
                block = blocks_.back().get();
            } else {
                block = blocks_[nextVictim_].get();
                nextVictim_ = (nextVictim_ + 1) % blocks_.size();
            }
        }
        // A block the log did not fill when it was read is read again: the log may have grown.
        block->index = UINT64_MAX;
        ++reads_;
        const ReadCount read = log.readAt(blockStart, block->bytes.data(), sizes_.block);
        if (read.failed) throw LogReadError(blockStart + read.bytes);
        if (read.bytes < needed)
            throw LogReadError(blockStart + read.bytes, "the log ended before a row it held");
        block->index = index;
        block->filled = read.bytes;
    }
    return block->bytes.data() + (start - blockStart);
}

void RowReader::readInPieces(
    InputFile& log, std::uint64_t start, std::uint64_t end, std::int32_t marker,
    const std::function<void(std::uint8_t, std::span<const std::uint8_t>)>& visit) {
    // Fields are copied out, one place per tag, so that a field given stays where it is while
    // the pieces after it are read: a later field of the same tag takes its place, as it would
    // take its cell.
    std::vector<std::array<std::uint8_t, 255 + kReadableAfterField>> byTag(256);
    const std::size_t pieceSize = sizes_.largestWhole;
    rowBuffer_.resize(pieceSize + kReadableAfterField);
    std::uint64_t at = start;
    bool first = true;
    const auto copied = [&](std::uint8_t tag, std::span<const std::uint8_t> data) {
        std::memcpy(byTag[tag].data(), data.data(), data.size());
        visit(tag, std::span<const std::uint8_t>(byTag[tag].data(), data.size()));
    };
    while (at < end) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, end - at));
        ++reads_;
        readWhole(log, at, rowBuffer_.data(), count);
        if (first) checkMarker(rowBuffer_.data(), count, start, marker);
        const bool last = at + count == end;
        const std::size_t stop =
            walk(rowBuffer_.data(), first ? 1 : 0, count, last, at, marker, copied);
        first = false;
        at += stop;
    }
}

} // namespace quillet
