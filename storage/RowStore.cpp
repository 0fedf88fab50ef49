/*
 * Implements a column-wise row store. Each column holds its values in a vector of its own kind: a
 * bit vector of nulls for numbers and dates, and, for texts, 32-bit offsets into a per-column pool
 * that interns each distinct UTF-8 text once, behind a seven-bits-a-byte length. Reads go through
 * value and writes through put. When put refuses a value, setValue first rewrites that column as
 * plain QVariant and then stores the value. Inserting and removing rows touches every column at
 * the same index, so all columns keep rows_ entries.
 */
#include "storage/RowStore.h"

#include <QDate>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// Day numbers of valid dates that fit four bytes; the smallest number marks an invalid date.
constexpr std::int32_t kInvalidDay = std::numeric_limits<std::int32_t>::min();

// 32-bit hash over the raw bytes; only its low bits, masked by the table size, choose a slot.
std::uint32_t hashOf(const char* data, size_t n)
{
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (size_t i = 0; i < n; ++i)
        h = (h ^ std::uint8_t(data[i])) * 16777619u;
    return h;
}

// The length before each text, seven bits a byte.
size_t readLength(const char* p, size_t* length)
{
    size_t n = 0;
    size_t used = 0;
    int shift = 0;
    // Reads bytes until one has its high bit clear, low seven bits first; p must point at a prefix
    // written by intern.
    for (;;) {
        const std::uint8_t b = std::uint8_t(p[used++]);
        n |= size_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            break;
        shift += 7;
    }
    *length = n;
    // Returns how many prefix bytes were read, so the text starts that far past p.
    return used;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Texts

QByteArray RowStore::TextPool::at(std::uint32_t offset) const
{
    size_t length = 0;
    const size_t head = readLength(bytes.data() + offset, &length);
    // A view into bytes, made without a copy: it is valid only until bytes next reallocates, so
    // callers compare or convert it at once.
    return QByteArray::fromRawData(bytes.data() + offset + head, qsizetype(length));
}

QString RowStore::TextPool::text(std::uint32_t offset) const
{
    // Converting to QString copies, so the result outlives any later growth of the pool.
    const QByteArray utf8 = at(offset);
    return QString::fromUtf8(utf8.constData(), utf8.size());
}

void RowStore::TextPool::grow()
{
    std::vector<std::uint32_t> old = std::move(table);
    // Starts at 64 slots and doubles, always a power of two, so that masking with size - 1 takes
    // the place of a modulo.
    table.assign(old.empty() ? 64 : old.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (std::uint32_t slot : old) {
        if (!slot)
            continue;
        // Each occupied slot is hashed again from its stored bytes, because slot positions depend
        // on the mask.
        const QByteArray t = at(slot - 1);
        size_t i = hashOf(t.constData(), size_t(t.size())) & mask;
        while (table[i])
            i = (i + 1) & mask;
        table[i] = slot;
    }
}

std::uint32_t RowStore::TextPool::intern(const QString& text)
{
    // Most texts are plain ASCII, whose UTF-8 is their characters as they are: made in place,
    // without a conversion of their own.
    char ascii[64];
    QByteArray utf8;
    const qsizetype length = text.size();
    // Plain only when the text fits the 64-byte buffer and every UTF-16 unit is below 0x80; a
    // longer or non-ASCII text goes through toUtf8.
    bool plain = length <= qsizetype(sizeof ascii);
    for (qsizetype k = 0; plain && k < length; ++k) {
        const char16_t c = text.at(k).unicode();
        plain = c < 0x80;
        ascii[k] = char(c);
    }
    if (plain)
        utf8 = QByteArray::fromRawData(ascii, length);
    else
        utf8 = text.toUtf8();
    // Keeps the table at most half full. The first intern grows it to 64 slots; with 32 texts
    // stored, the 33rd gives (32 + 1) * 2 = 66 > 64 and doubles it to 128. An empty slot therefore
    // always exists, so the probing below ends.
    if ((count + 1) * 2 > table.size())
        grow();
    const size_t mask = table.size() - 1;
    size_t i = hashOf(utf8.constData(), size_t(utf8.size())) & mask;
    // Linear probing: a slot with equal bytes returns the existing offset, so equal texts share
    // one copy; a different text in the slot moves the probe on to the next one.
    while (table[i]) {
        if (at(table[i] - 1) == utf8)
            return table[i] - 1;
        i = (i + 1) & mask;
    }
    const size_t offset = bytes.size();
    // Five bytes is the longest prefix a 32-bit length needs; the end must stay below kEmptyText
    // so that no offset ever equals one of the three marks.
    if (offset + size_t(utf8.size()) + 5 >= kEmptyText)
        throw std::length_error("RowStore: texts beyond four gigabytes");
    // Grows by half again, or to the needed size plus 4096 bytes, whichever is larger.
    if (bytes.capacity() < offset + size_t(utf8.size()) + 5)
        bytes.reserve(std::max(bytes.capacity() + bytes.capacity() / 2,
                               offset + size_t(utf8.size()) + 5 + 4096));
    size_t n = size_t(utf8.size());
    // Writes the length seven bits a byte, low bits first, with the high bit set while more bytes
    // follow: 300 becomes 0xAC 0x02, which readLength turns back into 44 + (2 << 7) = 300.
    do {
        const std::uint8_t b = std::uint8_t(n & 0x7f);
        n >>= 7;
        bytes.push_back(char(n ? b | 0x80 : b));
    } while (n);
    bytes.insert(bytes.end(), utf8.constData(), utf8.constData() + utf8.size());
    // The slot holds offset + 1, leaving 0 free to mark an empty slot.
    table[i] = std::uint32_t(offset) + 1;
    ++count;
    return std::uint32_t(offset);
}

void RowStore::TextPool::clear()
{
    // Swapping with empty vectors gives the memory back; clear() alone would keep the capacity.
    std::vector<char>().swap(bytes);
    std::vector<std::uint32_t>().swap(table);
    count = 0;
}

// ---------------------------------------------------------------------------------------------
// Columns

void RowStore::reset(const std::vector<Field::Type>& types)
{
    // The fresh columns start as Variant, which is the kind any field type not named in the switch
    // keeps.
    clear();
    columns_.resize(types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        switch (types[i]) {
            case Field::Type::Integer:
            case Field::Type::SmallInt:
                columns_[i].kind = Kind::Integer;
                break;
            case Field::Type::Float:
                columns_[i].kind = Kind::Double;
                break;
            case Field::Type::Date:
                columns_[i].kind = Kind::Date;
                break;
            case Field::Type::FixedText:
            case Field::Type::Text:
                columns_[i].kind = Kind::Text;
                break;
        }
    }
}

void RowStore::clear()
{
    std::vector<Column>().swap(columns_);
    rows_ = 0;
}

// row and column must be in range. Integers come back as int and dates as QDate, with kInvalidDay
// giving an invalid but non-null date.
QVariant RowStore::value(int row, int column) const
{
    const Column& c = columns_[size_t(column)];
    const size_t r = size_t(row);
    switch (c.kind) {
        case Kind::Integer:
            return c.nulls[r] ? QVariant() : QVariant(int(c.ints[r]));
        case Kind::Double:
            return c.nulls[r] ? QVariant() : QVariant(c.doubles[r]);
        case Kind::Date:
            if (c.nulls[r])
                return QVariant();
            return c.ints[r] == kInvalidDay ? QVariant(QDate())
                                            : QVariant(QDate::fromJulianDay(c.ints[r]));
        case Kind::Text:
            // The three marks sit above every pool offset, so any other value is an offset.
            switch (c.texts[r]) {
                case kNullText:
                    return QVariant();
                case kNullString:
                    return QVariant(QString());
                case kEmptyText:
                    return QVariant(QStringLiteral(""));
                default:
                    return QVariant(c.pool.text(c.texts[r]));
            }
        case Kind::Variant:
            return c.variants[r];
    }
    return QVariant();
}

bool RowStore::put(Column& c, int row, const QVariant& v)
{
    const size_t r = size_t(row);
    // A Variant column takes any value, so put fails only on typed columns.
    if (c.kind == Kind::Variant) {
        c.variants[r] = v;
        return true;
    }
    if (c.kind == Kind::Text) {
        if (!v.isValid()) {
            c.texts[r] = kNullText;
            return true;
        }
        // Any type other than QString, such as a QByteArray, is refused and turns the column into
        // Variant.
        if (v.typeId() != QMetaType::QString)
            return false;
        const QString s = v.toString();
        // A null QString and an empty one are kept apart by their own marks, so reading back gives
        // the same kind of string; only non-empty texts reach the pool.
        c.texts[r] = s.isNull() ? kNullString : s.isEmpty() ? kEmptyText : c.pool.intern(s);
        return true;
    }
    if (v.isNull()) {
        c.nulls[r] = true;
        return true;
    }
    switch (c.kind) {
        case Kind::Integer:
            // Only an exact Int is accepted: a qlonglong 5 is refused even though it fits, since
            // value() returns an int and the value would come back as another type.
            if (v.typeId() != QMetaType::Int)
                return false;
            c.ints[r] = v.toInt();
            break;
        case Kind::Double:
            if (v.typeId() != QMetaType::Double)
                return false;
            c.doubles[r] = v.toDouble();
            break;
        case Kind::Date: {
            if (v.typeId() != QMetaType::QDate)
                return false;
            const QDate d = v.toDate();
            // An invalid date is stored as kInvalidDay with its null bit cleared, so it reads back
            // as QDate() and not as null.
            if (!d.isValid()) {
                c.ints[r] = kInvalidDay;
                break;
            }
            const qint64 day = d.toJulianDay();
            // Day numbers outside the 32-bit range, or equal to kInvalidDay, are refused, which
            // sends the column to Variant.
            if (day <= kInvalidDay || day > std::numeric_limits<std::int32_t>::max())
                return false;
            c.ints[r] = std::int32_t(day);
            break;
        }
        default:
            return false;
    }
    // The null bit is cleared only after a value is accepted, so a refused value leaves the row as
    // it was.
    c.nulls[r] = false;
    return true;
}

void RowStore::toVariants(Column& c)
{
    std::vector<QVariant> values;
    values.reserve(size_t(rows_));
    // c must be an element of columns_, because its index comes from its address.
    const int index = int(&c - columns_.data());
    // Every row is read through value() before kind changes, since value() reads the old storage
    // according to the old kind.
    for (int r = 0; r < rows_; ++r)
        values.push_back(value(r, index));
    c.kind = Kind::Variant;
    std::vector<std::int32_t>().swap(c.ints);
    std::vector<double>().swap(c.doubles);
    std::vector<std::uint32_t>().swap(c.texts);
    std::vector<bool>().swap(c.nulls);
    // The typed vectors and the text pool are released; the conversion is one-way until the next
    // reset.
    c.pool.clear();
    c.variants = std::move(values);
}

void RowStore::setValue(int row, int column, const QVariant& value)
{
    Column& c = columns_[size_t(column)];
    if (!put(c, row, value)) {
        toVariants(c);
        // Cannot fail, because a Variant column accepts every value.
        put(c, row, value);
    }
}

RowStore::Row RowStore::row(int row) const
{
    Row values(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i)
        values[i] = value(row, int(i));
    return values;
}

void RowStore::setRow(int row, const Row& values)
{
    // Values beyond the column count are ignored, and columns beyond values.size() keep what they
    // held.
    for (size_t i = 0; i < columns_.size() && i < values.size(); ++i)
        setValue(row, int(i), values[i]);
}

void RowStore::reserveFor(Column& c, int rows)
{
    // Grows by half again rather than doubling: large record sets keep less room unused.
    auto grow = [rows](auto& v) {
        // Example: a capacity of 1000 and 1001 rows reserve max(1001, 1000 + 500 + 256) = 1756;
        // the bool null vector is not reserved here.
        if (v.capacity() < size_t(rows))
            v.reserve(std::max(size_t(rows), v.capacity() + v.capacity() / 2 + 256));
    };
    switch (c.kind) {
        case Kind::Integer:
        case Kind::Date:
            grow(c.ints);
            break;
        case Kind::Double:
            grow(c.doubles);
            break;
        case Kind::Text:
            grow(c.texts);
            break;
        case Kind::Variant:
            grow(c.variants);
            break;
    }
}

void RowStore::insertRow(int at)
{
    // at is clamped, so -3 inserts at 0 and size() + 5 inserts at the end.
    const size_t r = size_t(std::clamp(at, 0, rows_));
    for (Column& c : columns_) {
        reserveFor(c, rows_ + 1);
        switch (c.kind) {
            case Kind::Integer:
            case Kind::Date:
                c.ints.insert(c.ints.begin() + qsizetype(r), 0);
                // Each kind inserts its own null: a set null bit, kNullText, or an invalid
                // QVariant.
                c.nulls.insert(c.nulls.begin() + qsizetype(r), true);
                break;
            case Kind::Double:
                c.doubles.insert(c.doubles.begin() + qsizetype(r), 0.0);
                c.nulls.insert(c.nulls.begin() + qsizetype(r), true);
                break;
            case Kind::Text:
                c.texts.insert(c.texts.begin() + qsizetype(r), kNullText);
                break;
            case Kind::Variant:
                c.variants.insert(c.variants.begin() + qsizetype(r), QVariant());
                break;
        }
    }
    ++rows_;
}

void RowStore::appendRow(const Row& values)
{
    const int at = rows_;
    // The row is inserted as nulls first, because setValue needs the row to exist.
    insertRow(at);
    setRow(at, values);
}

void RowStore::removeRow(int at)
{
    // at is not clamped and must name an existing row.
    const qsizetype r = at;
    for (Column& c : columns_) {
        switch (c.kind) {
            case Kind::Integer:
            case Kind::Date:
                c.ints.erase(c.ints.begin() + r);
                c.nulls.erase(c.nulls.begin() + r);
                break;
            case Kind::Double:
                c.doubles.erase(c.doubles.begin() + r);
                c.nulls.erase(c.nulls.begin() + r);
                break;
            case Kind::Text:
                // The removed row's text stays in the pool's bytes; only clear, reset or a
                // conversion to Variant frees it.
                c.texts.erase(c.texts.begin() + r);
                break;
            case Kind::Variant:
                c.variants.erase(c.variants.begin() + r);
                break;
        }
    }
    --rows_;
}

void RowStore::squeeze()
{
    for (Column& c : columns_) {
        c.ints.shrink_to_fit();
        c.doubles.shrink_to_fit();
        c.texts.shrink_to_fit();
        c.variants.shrink_to_fit();
        c.nulls.shrink_to_fit();
        // The pool's slot table keeps its size; only the byte buffer and the row vectors are
        // shrunk, and shrink_to_fit is only a request.
        c.pool.bytes.shrink_to_fit();
    }
}
