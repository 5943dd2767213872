#pragma once

#include "fields/field_format.h"
#include "io/file_layer.h"
#include "io/memory_file.h"
#include "table/row_index.h"
#include "table/row_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace quillet {

/// A field arrived before the first record marker, so there is no row to put it in.
class NoCurrentRow : public std::runtime_error {
public:
    NoCurrentRow() : std::runtime_error("field before the first record") {}
};

/// Why and where the rows of a table stopped being readable from its log.
struct RowReadFailure {
    std::uint64_t position = 0;
    std::string reason;
};

/// The content of the log's list view: columns with caption and width (column 0 is the
/// row-number column "#"), and numbered rows whose cell i shows in column i + 1.
///
/// A table made by a load keeps where each row's record starts in its log, which it holds open,
/// and reads the row's fields from there when they are asked for: a log of many gigabytes costs
/// about a byte a row. A table made without a log (startRow() and addField() alone) keeps its
/// records in memory, in the log's own form, and reads them the same way.
///
/// A row that can no longer be read from its log (the log was cut short or written anew, or the
/// disk fails) shows no cells, and the table remembers the first such failure (readFailure()),
/// so that its owner can read the log anew: a table never shows bytes the log no longer holds
/// where they were.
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
    LogTable(LogTable&&) noexcept;
    LogTable& operator=(LogTable&&) noexcept;
    ~LogTable();

    /// Makes the table read its rows from `log`, whose records start with `marker`; before any
    /// row.
    void readFrom(std::shared_ptr<InputFile> log, std::int32_t marker);
    /// The file the table reads its rows from, open for as long as the table lives.
    [[nodiscard]] const std::shared_ptr<InputFile>& log() const { return log_; }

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
    [[nodiscard]] int rowCount() const { return static_cast<int>(rowStarts_.size()); }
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
    /// straight into its output. kReadableAfterField bytes after each field's end may be read.
    /// The fields stay valid until the table reads another row. A row that cannot be read has
    /// none (see readFailure()).
    void rowFields(int row, std::vector<std::span<const std::uint8_t>>& fields) const;
    /// Calls writeRow(row, fields) for every row in order, with the entries of `fields` (by
    /// column index) set as rowFields sets them: one pass for a writer that takes every
    /// row, reading the log in large blocks. `fields` must be all empty at the start, and
    /// writeRow must empty each entry it takes. A writeRow that returns a bool stops the pass
    /// by returning false. The pass stops before a row that cannot be read (see readFailure());
    /// returns whether it went through every row.
    template <typename WriteRow>
    bool forEachRow(std::span<std::span<const std::uint8_t>> fields, WriteRow&& writeRow) const {
        // Through pointers of their own: a field read might alias the table's members, which
        // would then be read again for every field.
        std::span<const std::uint8_t>* const byColumn = fields.data();
        const int* const tagColumns = tagColumns_.data();
        const auto visit = [&](std::uint8_t tag, std::span<const std::uint8_t> data) {
            byColumn[tagColumns[tag]] = data;
        };
        const auto write = [&](int row) {
            if constexpr (std::is_same_v<
                              std::invoke_result_t<WriteRow&, int,
                                                   std::span<std::span<const std::uint8_t>>>,
                              bool>) {
                return writeRow(row, fields);
            } else {
                writeRow(row, fields);
                return true;
            }
        };
        // The rows are read a piece of the log at a time, each piece ending where a row does,
        // and walked where they lie: a row costs no search for its place.
        std::vector<std::uint8_t> piece(kPassPiece + kReadableAfterField);
        std::vector<std::uint64_t> ends;
        RowReader reader(kPassSizes);
        const int rows = rowCount();
        int row = firstRow_;
        try {
            while (row < rows) {
                const std::uint64_t start = rowStarts_[static_cast<std::size_t>(row)];
                ends.clear();
                for (int next = row; next < rows && ends.size() < kPassRows; ++next) {
                    const std::uint64_t end = rowEnd(next);
                    if (end - start > kPassPiece) break;
                    ends.push_back(end);
                }
                if (ends.empty()) {
                    // A record longer than a piece, read on its own.
                    ++passReads_;
                    if (!readRow(reader, row, visit)) return clearAndFail(fields);
                    if (!write(row++)) return true;
                    continue;
                }
                ++passReads_;
                RowReader::readWhole(*log_, start, piece.data(),
                                     static_cast<std::size_t>(ends.back() - start));
                std::uint64_t at = start;
                for (const std::uint64_t end : ends) {
                    RowReader::walkRecord(piece.data() + (at - start),
                                          static_cast<std::size_t>(end - at), at, marker_, visit);
                    if (!write(row++)) return true;
                    at = end;
                }
            }
        } catch (const LogReadError& error) {
            if (!failure_) failure_ = RowReadFailure{error.position(), error.what()};
            return clearAndFail(fields);
        }
        return true;
    }
    /// How many times the table has asked its log for bytes: long work asks whether to stop
    /// after each, so that a slow disk holds it up by one read at most.
    [[nodiscard]] std::uint64_t reads() const { return reader_.reads() + passReads_; }
    /// The first failure to read a row since the table was made, if any.
    [[nodiscard]] const std::optional<RowReadFailure>& readFailure() const { return failure_; }
    /// Bytes after the end of every field given that may be read.
    static constexpr std::size_t kReadableAfterField = RowReader::kReadableAfterField;
    /// Copies the last row's record, which is all that can still change in a log that grows,
    /// so that it reads the same after the log is cut short or written anew: a writer that
    /// follows a log writes that row when following ends. A copy that cannot be read is none.
    void keepLastRow();
    /// Frees what the rows before `row` take in the index: they show no fields any more
    /// (rowFields, cellText, rowCells), while every row keeps its number and forEachRow starts
    /// at `row`. For a writer of a growing log that has written those rows for good and keeps
    /// only the ones that can still change.
    void forgetRowsBefore(int row) {
        if (row <= firstRow_) return;
        firstRow_ = std::min(row, rowCount());
        rowStarts_.forgetBefore(static_cast<std::size_t>(firstRow_));
    }
    /// The caption the user gave `row`, or null when it shows its number.
    [[nodiscard]] const std::string* editedCaption(int row) const {
        if (editedCaptions_.empty()) return nullptr; // hashing each row's number costs more
        const auto edited = editedCaptions_.find(row);
        return edited != editedCaptions_.end() ? &edited->second : nullptr;
    }

    // Load steps, called by the record reader
    /// Appends the row for the next record, whose marker lies at `markerAt` in the log the table
    /// reads from; it becomes the current row.
    void startRowAt(std::uint64_t markerAt) {
        if (rowCount() >= maxRows_) throw std::length_error("too many rows");
        rowStarts_.push(markerAt);
    }
    /// Appends a row after the last, in a table that keeps its records itself.
    void startRow();
    /// Where the last row's record ends in the log: after the last item read of it.
    void setRecordsEnd(std::uint64_t end) { recordsEnd_ = end; }
    /// The leftmost column whose caption holds the tag as "XX)", appended as "(nXX)" if none.
    TagColumn columnForTag(std::uint8_t tag) {
        if (tagColumns_[tag] != kUnknown) return {tagColumns_[tag], false};
        return findOrAppendColumnForTag(tag);
    }
    /// Adds a field of the current row: finds (or appends) the column for its tag, stores the
    /// field there (a later field for the same column wins) and widens the column for its text,
    /// in that order, which no caller could get wrong. Throws NoCurrentRow before the first row.
    /// A table that reads its log stores nothing: the field is where the log holds it.
    void addField(std::uint8_t tag, std::span<const std::uint8_t> field) {
        const TagColumn column = columnForTag(tag);
        storeCell(tag, field);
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
    void storeCell(std::uint8_t tag, std::span<const std::uint8_t> field) {
        if (rowStarts_.size() == 0) throw NoCurrentRow();
        if (own_ != nullptr) appendOwnField(tag, field);
    }
    void appendOwnField(std::uint8_t tag, std::span<const std::uint8_t> field);

    /// A pass over every row reads the log in pieces of this size, each at most kPassRows rows.
    static constexpr std::size_t kPassPiece = std::size_t{1} << 20;
    static constexpr std::size_t kPassRows = 65536;
    /// For a record longer than a piece.
    static constexpr RowReader::Sizes kPassSizes{kPassPiece, 1, kPassPiece};

    [[nodiscard]] std::uint64_t rowEnd(int row) const {
        const auto next = static_cast<std::size_t>(row) + 1;
        return next < rowStarts_.size() ? rowStarts_[next] : recordsEnd();
    }
    static bool clearAndFail(std::span<std::span<const std::uint8_t>> fields) {
        for (auto& field : fields)
            field = {};
        return false;
    }

    /// Calls visit(tag, data) for each field of `row`, read through `reader`; false, with the
    /// failure remembered, when the row cannot be read.
    template <typename Visit> bool readRow(RowReader& reader, int row, Visit&& visit) const {
        if (row < firstRow_) return false; // forgotten: no fields, and no failure either
        const std::uint64_t start = rowStarts_[static_cast<std::size_t>(row)];
        const std::uint64_t end = rowEnd(row);
        try {
            if (keptStart_ == start && keptRow_.size() == end - start + kReadableAfterField) {
                RowReader::walkRecord(keptRow_.data(), static_cast<std::size_t>(end - start), start,
                                      marker_, visit);
                return true;
            }
            reader.forEachField(*log_, start, end, marker_, visit);
            return true;
        } catch (const LogReadError& error) {
            // The one place a row's read fails: the caller shows or writes nothing for it, and
            // the owner reads the log anew.
            if (!failure_) failure_ = RowReadFailure{error.position(), error.what()};
            return false;
        }
    }
    [[nodiscard]] std::uint64_t recordsEnd() const {
        return own_ != nullptr ? own_->length() : recordsEnd_;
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
    std::shared_ptr<InputFile> log_;
    MemoryFile* own_ = nullptr; ///< log_, when the table keeps its records itself
    std::int32_t marker_ = -1;
    RowIndex rowStarts_;
    std::uint64_t recordsEnd_ = 0;
    mutable RowReader reader_;
    mutable std::optional<RowReadFailure> failure_;
    mutable std::uint64_t passReads_ = 0;
    int firstRow_ = 0; ///< the rows before were forgotten
    /// The last row's record as keepLastRow() read it, where it started, with room after it.
    std::vector<std::uint8_t> keptRow_;
    std::uint64_t keptStart_ = UINT64_MAX;
    std::unordered_map<int, std::string> editedCaptions_;
    // Columns are only appended and captions never change, so a tag's leftmost match, once
    // found, stays its column for good.
    std::array<int, 256> tagColumns_;
    int maxRows_ = INT_MAX;
    int maxColumns_ = INT_MAX;
};

} // namespace quillet
