#pragma once

#include "fields/field_format.h"
#include "table/field_store.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillet {

/// A field arrived before the first record marker, so there is no row to put it in.
class NoCurrentRow : public std::runtime_error {
public:
    NoCurrentRow() : std::runtime_error("field before the first record") {}
};

/// The content of the log's list view: columns with caption and width (column 0 is the
/// row-number column "#"), and numbered rows whose cell i shows in column i + 1.
class LogTable {
public:
    static constexpr int kDefaultColumnWidth = 50;
    static constexpr int kPixelsPerCharacter = 8;

    /// The column that receives a tag, and whether it was appended for it just now.
    struct TagColumn {
        int index;
        bool created;
    };

    LogTable();

    // Columns
    [[nodiscard]] int columnCount() const { return static_cast<int>(columns_.size()); }
    [[nodiscard]] const std::string& columnCaption(int column) const;
    [[nodiscard]] int columnWidth(int column) const;
    [[nodiscard]] Rendering columnRendering(int column) const {
        return columns_.at(static_cast<std::size_t>(column)).rendering;
    }
    /// Appends a left-aligned column of the default width; returns its index.
    int appendColumn(std::string caption);
    void setColumnWidth(int column, int width);
    /// The row that gave the column (1 or more) its longest text during the load, in
    /// characters, or -1 while no text has widened it; what fitting a column to its texts
    /// measures, without a pass over all rows.
    [[nodiscard]] int longestTextRow(int column) const {
        return columns_.at(static_cast<std::size_t>(column)).longestRow;
    }
    /// Appends one column per caption, in order.
    void addDefinitionColumns(const std::vector<std::string>& captions);

    // Rows
    [[nodiscard]] int rowCount() const { return static_cast<int>(fields_.rowCount()); }
    /// The row's number (1, 2, ...) unless it was edited.
    [[nodiscard]] std::string rowCaption(int row) const;
    void setRowCaption(int row, std::string caption);
    /// The rows whose caption was edited, with the caption they show.
    [[nodiscard]] const std::unordered_map<int, std::string>& editedCaptions() const {
        return editedCaptions_;
    }
    /// The text shown in `column` (1 or more) of `row`; empty where the row has no field for it.
    [[nodiscard]] std::string cellText(int row, int column) const;
    /// All texts of `row`, one per column after column 0.
    void rowCells(int row, std::vector<std::string>& cells) const;
    /// The field each column of `row` shows, by column index (entry 0 unused): the row's last
    /// field for that column, or an empty span where it has none. What a writer renders
    /// straight into its output. FieldStore::kReadableAfterField bytes after each field's end
    /// may be read.
    void rowFields(int row, std::vector<std::span<const std::uint8_t>>& fields) const;
    /// Calls writeRow(row, fields) for every row in order, with the entries of `fields` (by
    /// column index) set as rowFields sets them: one pass for a writer that takes every
    /// row, cheaper than finding each row. `fields` must be all empty at the start, and
    /// writeRow must empty each entry it takes. A writeRow that returns a bool stops the pass
    /// by returning false.
    template <typename WriteRow>
    void forEachRow(std::span<std::span<const std::uint8_t>> fields, WriteRow&& writeRow) const {
        // Through pointers of their own: a field stored might alias the table's members, which
        // would then be read again for every field.
        std::span<const std::uint8_t>* const byColumn = fields.data();
        const int* const tagColumns = tagColumns_.data();
        fields_.forEachRowField(
            [&](std::uint8_t tag, std::span<const std::uint8_t> data) {
                byColumn[tagColumns[tag]] = data;
            },
            [&](std::size_t row) { return writeRow(static_cast<int>(row), fields); });
    }
    /// Frees what the rows before `row` take: their fields can no longer be read (rowFields,
    /// cellText, rowCells), while every row keeps its number and forEachRow starts at `row`. For
    /// a writer of a growing log that has written those rows for good and keeps only the ones
    /// that can still change.
    void forgetRowsBefore(int row) { fields_.forgetRowsBefore(static_cast<std::size_t>(row)); }
    /// The caption the user gave `row`, or null when it shows its number.
    [[nodiscard]] const std::string* editedCaption(int row) const {
        if (editedCaptions_.empty()) return nullptr; // hashing each row's number costs more
        const auto edited = editedCaptions_.find(row);
        return edited != editedCaptions_.end() ? &edited->second : nullptr;
    }

    // Load steps, called by the record reader
    /// Appends the row for the next record; it becomes the current row.
    void startRow() {
        if (rowCount() >= maxRows_) throw std::length_error("too many rows");
        fields_.startRow();
    }
    /// The leftmost column whose caption holds the tag as "XX)", appended as "(nXX)" if none.
    TagColumn columnForTag(std::uint8_t tag) {
        if (tagColumns_[tag] != kUnknown) return {tagColumns_[tag], false};
        return findOrAppendColumnForTag(tag);
    }
    /// Adds a field of the current row: finds (or appends) the column for its tag, stores the
    /// field there (a later field for the same column wins) and widens the column for its text,
    /// in that order, which no caller could get wrong. Throws NoCurrentRow before the first row.
    /// With `padded`, FieldStore::kCopyPiece bytes after the field may be read.
    void addField(std::uint8_t tag, std::span<const std::uint8_t> field, bool padded = false) {
        const TagColumn column = columnForTag(tag);
        storeCell(tag, field, padded);
        // Only a field that could give the column a longer text is measured: after the first
        // rows hardly any can, and measuring every field was a fifth of the load. A column
        // whose longest text is still unknown has not counted its caption yet either.
        const Column& target = columns_[static_cast<std::size_t>(column.index)];
        if (fieldTextLengthBound(target.rendering, field) > target.longestText)
            widenColumn(column.index, fieldTextLength(target.rendering, field));
    }
    /// Makes the column at least as wide as 8 pixels per character of its caption and text,
    /// and remembers the current row when its text is the column's longest so far.
    void widenColumn(int column, std::size_t textLength) {
        Column& target = columns_.at(static_cast<std::size_t>(column));
        const std::size_t characters = std::max(target.caption.size(), textLength);
        target.width = std::max(target.width, static_cast<int>(characters) * kPixelsPerCharacter);
        if (textLength > target.longestText) {
            target.longestText = textLength;
            target.longestRow = rowCount() - 1;
        }
    }

    /// Rows and columns beyond these are refused with std::length_error; the view indexes both
    /// with int.
    void setLimits(int maxRows, int maxColumns);

private:
    /// Puts a field into the current row, under the column columnForTag gave its tag, which
    /// must have been asked first; a later field for the same column wins. Throws NoCurrentRow
    /// before the first row.
    void storeCell(std::uint8_t tag, std::span<const std::uint8_t> field, bool padded) {
        if (fields_.rowCount() == 0) throw NoCurrentRow();
        fields_.append(tag, field, padded);
    }

    struct Column {
        std::string caption;
        int width;
        Rendering rendering;
        std::size_t longestText = 0;
        int longestRow = -1;
    };

    static constexpr int kUnknown = -1;

    TagColumn findOrAppendColumnForTag(std::uint8_t tag);

    std::vector<Column> columns_;
    FieldStore fields_;
    std::unordered_map<int, std::string> editedCaptions_;
    // Columns are only appended and captions never change, so a tag's leftmost match, once
    // found, stays its column for good.
    std::array<int, 256> tagColumns_;
    int maxRows_ = INT_MAX;
    int maxColumns_ = INT_MAX;
};

} // namespace quillet
