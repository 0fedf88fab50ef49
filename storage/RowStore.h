#pragma once
#include "storage/Field.h"

#include <QVariant>

#include <cstdint>
#include <vector>

// The rows a record set holds, kept column by column in each field's own type: whole numbers
// and dates (as day numbers) in four bytes, floating-point amounts in eight, texts as UTF-8 in one
// buffer per column where equal texts share one copy, nulls in a bitmap. Values become QVariant
// only when asked for, of the same type and value they were stored with. A value of another type
// than its column's turns that column into one of plain QVariant, so nothing is ever altered.
class RowStore {
public:
    using Row = std::vector<QVariant>;

    // Drops every row and lays out one column per type.
    void reset(const std::vector<Field::Type>& types);
    // Drops every row and gives their memory back.
    void clear();
    int size() const { return rows_; }
    int columnCount() const { return int(columns_.size()); }

    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant& value);
    Row row(int row) const;
    void setRow(int row, const Row& values);
    // A row of nulls at `at` (0..size()).
    void insertRow(int at);
    // Adds a row at the end; `values` holds one value per column.
    void appendRow(const Row& values);
    void removeRow(int at);
    // Gives back the room kept for rows still to come.
    void squeeze();

private:
    enum class Kind : std::uint8_t { Integer, Double, Date, Text, Variant };

    // Texts of one column: each stored once as its UTF-8 length and bytes, found again by an
    // open-addressing table of their offsets.
    struct TextPool {
        std::vector<char> bytes;
        std::vector<std::uint32_t> table;  // offsets + 1; 0 is an empty slot
        std::uint32_t count = 0;

        std::uint32_t intern(const QString& text);
        QString text(std::uint32_t offset) const;
        void clear();

    private:
        QByteArray at(std::uint32_t offset) const;
        void grow();
    };

    struct Column {
        Kind kind = Kind::Variant;
        std::vector<std::int32_t> ints;    // Integer; Date as a day number
        std::vector<double> doubles;       // Double
        std::vector<std::uint32_t> texts;  // Text: an offset in the pool or a mark below
        std::vector<QVariant> variants;    // Variant
        std::vector<bool> nulls;           // Integer, Double, Date
        TextPool pool;
    };
    static constexpr std::uint32_t kNullText = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNullString = 0xFFFFFFFEu;  // a QString that is null
    static constexpr std::uint32_t kEmptyText = 0xFFFFFFFDu;

    // Stores `v` at `row` (which exists); false when it does not fit the column's kind.
    bool put(Column& c, int row, const QVariant& v);
    void toVariants(Column& c);
    void reserveFor(Column& c, int rows);

    std::vector<Column> columns_;
    int rows_ = 0;
};
