/*
 * Manages the list's columns and captions, and turns row records into cell texts on demand. The
 * records lie either in a log given by readFrom or in a memory file that startRow and
 * appendOwnField extend; a non-null own_ tells the two apart. Reads go through one shared reader,
 * told to forget whenever these methods switch the file or add to it. tagColumns_ then leads from
 * a field's tag to the column that shows it.
 */
#include "table/log_table.h"

#include "fields/tag_text.h"

#include <algorithm>

namespace quillet {

LogTable::LogTable() {
    auto own = std::make_shared<MemoryFile>();
    // log_ owns the file; own_ is a second, non-owning way to it, for appending.
    own_ = own.get();
    log_ = std::move(own);
    tagColumns_.fill(kUnknown);
    appendColumn("#");
}

// The memory file stays at its heap address when log_ moves, so own_ still fits in the table moved
// to.
LogTable::LogTable(LogTable&&) noexcept = default;
LogTable& LogTable::operator=(LogTable&&) noexcept = default;
LogTable::~LogTable() = default;

void LogTable::readFrom(std::shared_ptr<InputFile> log, std::int32_t marker) {
    // Row starts are offsets into the current file and would mean nothing in another.
    if (rowCount() > 0) throw std::logic_error("a table reads from one log");
    log_ = std::move(log);
    own_ = nullptr;
    marker_ = marker;
    reader_.forget();
}

void LogTable::keepLastRow() {
    // Dropping the old copy first means that each early return leaves none; UINT64_MAX stands for
    // no kept row.
    keptRow_.clear();
    keptStart_ = UINT64_MAX;
    if (rowCount() == 0 || own_ != nullptr) return;
    const std::uint64_t start = rowStarts_[static_cast<std::size_t>(rowCount() - 1)];
    const std::uint64_t end = recordsEnd();
    // Larger than any record of a device: the copy is for what a follower still writes.
    if (end - start > (std::uint64_t{1} << 24)) return;
    // readRow recognises the copy by its start and by this exact size, the readable room included.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end - start) + kReadableAfterField);
    try {
        RowReader::readWhole(*log_, start, bytes.data(), static_cast<std::size_t>(end - start));
    } catch (const LogReadError& error) {
        if (!failure_) failure_ = RowReadFailure{error.position(), error.what()};
        return;
    }
    keptRow_ = std::move(bytes);
    keptStart_ = start;
}

void LogTable::startRow() {
    if (own_ == nullptr) throw std::logic_error("a table that reads a log takes its rows from it");
    // Taken before the marker byte is appended, so the row starts at its marker. A row refused by
    // the limit throws here, with nothing written.
    startRowAt(own_->length());
    // Any byte: a table's own records are not checked for their marker.
    own_->append(0xFF);
    reader_.forget();
}

void LogTable::appendOwnField(std::uint8_t tag, std::span<const std::uint8_t> field) {
    // The length takes one byte, so a field must not exceed 255 bytes. A field of 3 bytes adds 5
    // to the file.
    const std::uint8_t head[] = {tag, static_cast<std::uint8_t>(field.size())};
    own_->append(head);
    own_->append(field);
    reader_.forget();
}

const std::string& LogTable::columnCaption(int column) const {
    return columns_.at(static_cast<std::size_t>(column)).caption;
}

int LogTable::columnWidth(int column) const {
    return columns_.at(static_cast<std::size_t>(column)).width;
}

int LogTable::appendColumn(std::string caption) {
    if (columnCount() >= maxColumns_) throw std::length_error("too many columns");
    // Must come before the caption is moved from in the next statement.
    const Rendering rendering = renderingFor(caption);
    columns_.push_back(Column{std::move(caption), kDefaultColumnWidth, rendering});
    return columnCount() - 1;
}

void LogTable::setColumnWidth(int column, int width) {
    columns_.at(static_cast<std::size_t>(column)).width = width;
}

void LogTable::addDefinitionColumns(const std::vector<std::string>& captions) {
    for (const auto& caption : captions)
        appendColumn(caption);
}

std::string LogTable::rowCaption(int row) const {
    if (const auto edited = editedCaptions_.find(row); edited != editedCaptions_.end())
        return edited->second;
    return std::to_string(row + 1);
}

void LogTable::setRowCaption(int row, std::string caption) {
    editedCaptions_[row] = std::move(caption);
}

std::string LogTable::cellText(int row, int column) const {
    if (row < 0 || row >= rowCount()) throw std::out_of_range("no such row");
    std::span<const std::uint8_t> last;
    bool found = false;
    const bool read =
        readRow(reader_, row, [&](std::uint8_t tag, std::span<const std::uint8_t> data) {
            // Several tags can share a column and a tag can repeat, so the walk goes on to the end
            // and the last match wins.
            if (tagColumns_[tag] == column) {
                last = data;
                found = true;
            }
        });
    return read && found ? formatField(columnRendering(column), last) : std::string();
}

void LogTable::rowFields(int row, std::vector<std::span<const std::uint8_t>>& fields) const {
    if (row < 0 || row >= rowCount()) throw std::out_of_range("no such row");
    fields.assign(columns_.size(), {});
    const bool read =
        readRow(reader_, row, [&](std::uint8_t tag, std::span<const std::uint8_t> data) {
            // Each tag of the record must have been through columnForTag before: kUnknown is no
            // index.
            fields[static_cast<std::size_t>(tagColumns_[tag])] = data;
        });
    // A row read in part shows nothing rather than some of its cells.
    if (!read) fields.assign(columns_.size(), {});
}

void LogTable::rowCells(int row, std::vector<std::string>& cells) const {
    // Column 0 has no cell, so four columns give three texts, and column i fills entry i - 1.
    cells.assign(columns_.size() - 1, std::string());
    std::vector<std::span<const std::uint8_t>> latest;
    rowFields(row, latest);
    for (std::size_t column = 1; column < latest.size(); ++column) {
        if (!latest[column].empty())
            cells[column - 1] = formatField(columns_[column].rendering, latest[column]);
    }
}

LogTable::TagColumn LogTable::findOrAppendColumnForTag(std::uint8_t tag) {
    const TagText text(tag);
    for (int column = 0; column < columnCount(); ++column) {
        // The tag's text may stand anywhere in a caption; going from the left makes the leftmost
        // match win.
        if (columns_[static_cast<std::size_t>(column)].caption.find(text.text()) !=
            std::string::npos) {
            tagColumns_[tag] = column;
            return {column, false};
        }
    }
    // If the column limit refuses the column, the exception leaves the tag unknown.
    tagColumns_[tag] = appendColumn("(n" + std::string(text.text()));
    return {tagColumns_[tag], true};
}

void LogTable::setLimits(int maxRows, int maxColumns) {
    // Checked only when a row or column is appended, so what is already there stays. The column
    // limit counts column 0 too.
    maxRows_ = maxRows;
    maxColumns_ = maxColumns;
}

} // namespace quillet
