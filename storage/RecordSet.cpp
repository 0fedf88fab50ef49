/*
 * Keeps the rows of a select in memory and lets views and code move over them, change them and
 * write the changes back. open() turns named parameters into positional ones and reads the rows
 * through DirectSelect or a QSqlQuery; load() then maps each data field to a column. Data fields
 * address row storage by slot, calculated fields use a one-row cache filled by onCalcFields, and
 * lookup fields read another record set. edit(), append() and insert() put the current row in Edit
 * or Insert state; post() runs the insert or modify statement with NAME and OLD_NAME parameters
 * and handles rows that others changed or deleted, and cancel() puts the row back. Moves reach
 * detail sets through scrollSerial_, and disableControls() holds back view signals until
 * enableControls().
 */
#include "storage/RecordSet.h"

#include "base/Format.h"
#include "storage/StoredText.h"

#include "base/Prompter.h"
#include "storage/Database.h"
#include "storage/DirectSelect.h"
#include "storage/Transaction.h"
#include "base/Abort.h"
#include "base/DatabaseError.h"
#include "base/Refusal.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace {

// Turns named parameters (`:CODIGO`, `:OLD_CODIGO`, `:"CD_BANCO"`) into positional ones and lists
// their names in order. Quoted literals are left alone.
QString positional(const QString& sql, QStringList* names)
{
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        // A quoted literal is copied up to its closing quote, colons included; without a closing
        // quote, the rest of the text is copied. Example: "where A = ':X' and B = :B" becomes
        // "where A = ':X' and B = ?" with names ["B"].
        if (c == QLatin1Char('\'')) {
            const int end = sql.indexOf(QLatin1Char('\''), i + 1);
            const int stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n) {
            const QChar d = sql.at(i + 1);
            // A quoted name keeps everything between its quotes. Without a closing quote, the
            // colon is copied as plain text.
            if (d == QLatin1Char('"')) {
                const int end = sql.indexOf(QLatin1Char('"'), i + 2);
                if (end > 0) {
                    names->append(sql.mid(i + 2, end - i - 2));
                    out += QLatin1Char('?');
                    i = end;
                    continue;
                }
            } else if (d.isLetter() || d == QLatin1Char('_')) {
                int j = i + 1;
                while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                    ++j;
                names->append(sql.mid(i + 1, j - i - 1));
                out += QLatin1Char('?');
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString keyString(const QVariant& v)
{
    // A whole double prints as an integer, so a key read as 12.0 matches one given as 12. A null
    // key gives a null string.
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == double(qlonglong(d)))
            return QString::number(qlonglong(d));
    }
    return v.toString();
}

QVariant bindable(const QVariant& v, const Field* f)
{
    if (!f)
        return v;
    // A null is bound as a null of the field's kind (int, double, date or text), so the driver is
    // not handed an untyped null.
    if (v.isNull()) {
        switch (f->type()) {
            case Field::Type::Integer:
            case Field::Type::SmallInt:
                return QVariant(QMetaType::fromType<int>());
            case Field::Type::Float:
                return QVariant(QMetaType::fromType<double>());
            case Field::Type::Date:
                return QVariant(QMetaType::fromType<QDate>());
            default:
                return QVariant(QMetaType::fromType<QString>());
        }
    }
    return v;
}

// Field types guessed from a statement's columns, for record sets without declared fields.
Field::Type typeOf(const QSqlField& f)
{
    switch (f.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return Field::Type::Integer;
        case QMetaType::Short:
            return Field::Type::SmallInt;
        case QMetaType::Double:
        case QMetaType::Float:
            return Field::Type::Float;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return Field::Type::Date;
        default:
            return f.typeID() == 452 ? Field::Type::FixedText : Field::Type::Text;
    }
}

// Brackets a change of the whole row set for bound views: they hear of it before the rows go
// and again once the new rows are in place, also when the change fails half-way.
class ResetNotice {
public:
    // on_ is fixed at construction, so resetDone is sent only when aboutToReset was sent, even if
    // controls are switched in between.
    explicit ResetNotice(RecordSet& rs) : rs_(rs), on_(!rs.controlsDisabled())
    {
        if (on_)
            emit rs_.aboutToReset();
    }
    ~ResetNotice()
    {
        if (on_)
            emit rs_.resetDone();
    }
    ResetNotice(const ResetNotice&) = delete;
    ResetNotice& operator=(const ResetNotice&) = delete;

private:
    RecordSet& rs_;
    bool on_;
};

}  // namespace

RecordSet::RecordSet(Database& db, const QString& name, QObject* parent)
    : QObject(parent), db_(db), name_(name)
{
    setObjectName(name);
}

RecordSet::~RecordSet()
{
    // Unlinks on both sides, so neither the master nor the details keep a pointer to this set once
    // it is destroyed.
    if (master_) {
        auto& d = master_->details_;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    for (RecordSet* d : details_)
        d->master_ = nullptr;
}

void RecordSet::clearEventHandlers()
{
    for (Handler* h : {&beforePost, &afterPost, &beforeInsert, &afterInsert, &beforeEdit,
                       &afterEdit, &beforeDelete, &afterDelete, &afterScroll, &afterOpen,
                       &beforeClose, &afterCancel, &onCalcFields, &deleteWritten})
        *h = nullptr;
    for (const auto& f : fields_) {
        f->onValidate = nullptr;
        f->onChange = nullptr;
    }
}

void RecordSet::setGenerator(const QString& keyField, const QString& generator)
{
    generatorField_ = keyField;
    generator_ = generator;
}

void RecordSet::setParam(const QString& name, const QVariant& value)
{
    // Names are stored in upper case. param(), open(), pullMasterParams() and boundValue() also
    // upper-case them, so parameter names ignore case.
    params_.insert(name.toUpper(), value);
}

QVariant RecordSet::param(const QString& name) const
{
    return params_.value(name.toUpper());
}

Field& RecordSet::addField(const QString& name, Field::Kind kind, Field::Type type, int size)
{
    // Fields are fixed while the set is open, because row storage was laid out from dataFields_
    // when the rows were loaded.
    if (active())
        throw DatabaseError(
            QStringLiteral("%1: campos não podem ser criados com o conjunto aberto.").arg(name_));
    fields_.push_back(std::make_unique<Field>(*this, name, kind, type, size));
    ++fieldsVersion_;
    Field* f = fields_.back().get();
    // A data field takes the next index in row storage and a calculated field the next index in
    // calcValues_. Lookup fields get no slot.
    if (kind == Field::Kind::Data) {
        f->slot_ = int(dataFields_.size());
        dataFields_.push_back(f);
    } else if (kind == Field::Kind::Calculated) {
        f->slot_ = calcCount_++;
    }
    return *f;
}

Field* RecordSet::findField(const QString& name) const
{
    for (const auto& f : fields_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& RecordSet::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado.").arg(name_, name));
    return *f;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void RecordSet::createDefaultFields(const QSqlRecord& rec)
{
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField sf = rec.field(i);
        const Field::Type type = typeOf(sf);
        // Texts arrive in UTF-8, whose characters take up to four bytes: the engine gives the
        // length in those bytes, the field's size is in characters.
        const bool text = type == Field::Type::Text || type == Field::Type::FixedText;
        // Example: a text column reported as 40 bytes gives a field of 10 characters. A length of
        // zero or less leaves the size at 0.
        addDataField(sf.name().toUpper(), type, text && sf.length() > 0 ? sf.length() / 4 : 0);
    }
}

void RecordSet::open()
{
    if (active())
        return;
    if (!db_.isOpen())
        throw DatabaseError(QStringLiteral("%1: o banco de dados não está aberto.").arg(name_));
    // Parameters come from the master's current row. The master's serial is noted, so
    // masterScrolled() skips a second read for the same master row.
    if (master_) {
        pullMasterParams();
        openedAtMasterSerial_ = master_->scrollSerial_;
    }

    QStringList names;
    const QString statement = positional(selectText(), &names);
    const auto call = db_.call();
    // Statements without parameters, over fields already laid out, are read straight through the
    // client library where that sees the same rows as the driver would.
    std::unique_ptr<DirectSelect> direct;
    // The direct path is tried only with no parameters and with fields already laid out; if
    // DirectSelect reports the statement unsupported, the driver reads it instead.
    if (names.isEmpty() && !fields_.empty() && DirectSelect::usable(db_)) {
        direct = std::make_unique<DirectSelect>(db_, statement);
        if (!direct->supported())
            direct.reset();
    }
    QSqlQuery q(db_.connection());
    if (!direct) {
        q.setForwardOnly(true);
        if (!q.prepare(statement))
            throw db_.error(q.lastError());
        // A parameter that was never set binds as a null text.
        for (const QString& p : names) {
            const QString key = p.toUpper();
            q.addBindValue(params_.contains(key) ? params_.value(key)
                                                 : QVariant(QMetaType::fromType<QString>()));
        }
        if (!q.exec())
            throw db_.error(q.lastError());
    }

    const QSqlRecord rec = direct ? QSqlRecord() : q.record();
    const int columnCount = direct ? direct->columnCount() : rec.count();
    load(
        rec, columnCount, [&](int c) { return direct ? direct->columnName(c) : rec.fieldName(c); },
        [&](const std::vector<int>& columns, Row& row) {
            if (direct) {
                if (!direct->next())
                    return false;
                for (size_t i = 0; i < row.size(); ++i)
                    row[i] = dataFields_[i]->normalise(direct->value(columns[i]));
                return true;
            }
            // At the end of the rows, a driver error is thrown rather than taken as the end.
            // finish() releases the result.
            if (!q.next()) {
                if (q.lastError().isValid())
                    throw db_.error(q.lastError());
                q.finish();
                return false;
            }
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = dataFields_[i]->normalise(q.value(columns[i]));
            return true;
        });
}

void RecordSet::openWithRows(const QSqlRecord& columns,
                             const std::vector<std::vector<QVariant>>& rows)
{
    // close() runs first, so a pending edit is cancelled, beforeClose runs and the default fields
    // of an earlier statement go before the new rows load.
    close();
    size_t next = 0;
    load(
        columns, columns.count(), [&](int c) { return columns.fieldName(c); },
        [&](const std::vector<int>& at, Row& row) {
            if (next == rows.size())
                return false;
            const std::vector<QVariant>& from = rows[next++];
            // A column index beyond the end of a short row gives a null value.
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = dataFields_[i]->normalise(size_t(at[i]) < from.size() ? from[size_t(at[i])]
                                                                               : QVariant());
            return true;
        });
}

void RecordSet::load(const QSqlRecord& rec, int columnCount,
                     const std::function<QString(int)>& columnName,
                     const std::function<bool(const std::vector<int>&, Row&)>& nextRow)
{
    {
        // The notice's scope ends before stateChanged and afterOpen, so views already hold the new
        // rows when they hear of them.
        ResetNotice notice(*this);
        try {
            // Without declared fields, fields are made from the result's columns, and
            // dropDefaultFields() removes them again on close or on failure.
            if (fields_.empty()) {
                createDefaultFields(rec);
                defaultFields_ = true;
            }
            std::vector<int> columns(dataFields_.size(), -1);
            for (size_t i = 0; i < dataFields_.size(); ++i) {
                // With columnsByPosition_, field i takes column i; a field beyond the column count
                // falls back to matching by name. Otherwise an exact name match is tried first,
                // then one that ignores case, and a field with no column throws.
                if (columnsByPosition_ && int(i) < columnCount) {
                    columns[i] = int(i);
                    continue;
                }
                for (int c = 0; c < columnCount && columns[i] < 0; ++c)
                    if (columnName(c) == dataFields_[i]->name())
                        columns[i] = c;
                for (int c = 0; c < columnCount && columns[i] < 0; ++c)
                    if (columnName(c).compare(dataFields_[i]->name(), Qt::CaseInsensitive) == 0)
                        columns[i] = c;
                if (columns[i] < 0)
                    throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado.")
                                            .arg(name_, dataFields_[i]->name()));
            }

            std::vector<Field::Type> types;
            for (const Field* f : dataFields_)
                types.push_back(f->type());
            rows_.reset(types);
            const size_t width = dataFields_.size();
            Row row(width);
            while (nextRow(columns, row))
                rows_.appendRow(row);
            rows_.squeeze();
            buildLookupCaches();
        } catch (...) {
            rows_.clear();
            lookupCaches_.clear();
            dropDefaultFields();
            throw;
        }

        calcValues_.assign(size_t(calcCount_), QVariant());
        invalidateRowCaches();
        // The set opens on its first row, or on -1 when there are none. bof_ is set, and eof_ only
        // when the set is empty.
        current_ = isEmpty() ? -1 : 0;
        bof_ = true;
        eof_ = isEmpty();
        state_ = State::Browse;
    }
    emit stateChanged();
    if (afterOpen)
        afterOpen(*this);
    // scrolled() runs afterScroll and makes the details read for this first row.
    scrolled();
}

void RecordSet::dropDefaultFields()
{
    // Fields made from the statement's columns belong to that statement only.
    if (!defaultFields_)
        return;
    fields_.clear();
    dataFields_.clear();
    calcCount_ = 0;
    defaultFields_ = false;
    ++fieldsVersion_;
}

void RecordSet::buildLookupCaches()
{
    // There is one cache per lookup field, in field order, including empty ones for uncached
    // fields or missing lookup sets. lookupValue() finds a field's cache by counting the lookup
    // fields before it, so the order must match.
    lookupCaches_.clear();
    lookupCachesStale_ = false;
    for (const auto& f : fields_) {
        if (f->kind() != Field::Kind::Lookup)
            continue;
        RecordSet* ls = f->lookupSet();
        if (ls && !ls->active())
            ls->open();
        // UniqueConnection keeps repeated rebuilds from connecting the same signal twice.
        if (ls && f->lookupCached()) {
            // Rows added, changed or removed in the lookup record set reach the names shown
            // here at the next read, without reopening this record set.
            const auto unique = Qt::UniqueConnection;
            connect(ls, &RecordSet::rowInserted, this, &RecordSet::lookupRowsChanged, unique);
            connect(ls, &RecordSet::rowChanged, this, &RecordSet::lookupRowsChanged, unique);
            connect(ls, &RecordSet::rowRemoved, this, &RecordSet::lookupRowsChanged, unique);
            connect(ls, &RecordSet::resetDone, this, &RecordSet::lookupRowsChanged, unique);
        }
        QHash<QString, QString> cache;
        if (ls && ls->active() && f->lookupCached()) {
            Field& k = ls->fieldByName(f->lookupKeyName());
            Field& r = ls->fieldByName(f->lookupResultName());
            for (int i = 0; i < ls->recordCount(); ++i) {
                const QString key = keyString(ls->valueAt(i, k));
                // Where rows share a key, the first row's result is kept.
                if (!cache.contains(key))
                    cache.insert(key, ls->valueAt(i, r).toString());
            }
        }
        lookupCaches_.push_back(std::move(cache));
    }
}

void RecordSet::close()
{
    // Prepared statements are dropped even when the set is already closed.
    prepared_.clear();
    if (!active())
        return;
    // A pending edit is cancelled, not posted.
    if (editing())
        cancel();
    if (beforeClose)
        beforeClose(*this);
    {
        ResetNotice notice(*this);
        rows_.clear();
        lookupCaches_.clear();
        invalidateRowCaches();
        current_ = -1;
        bof_ = eof_ = true;
        state_ = State::Inactive;
        dropDefaultFields();
    }
    emit stateChanged();
    // Bumping the serial makes each open detail read again. With this set closed,
    // pullMasterParams() gives the detail null parameters.
    ++scrollSerial_;
    for (RecordSet* d : details_)
        d->masterScrolled();
}

void RecordSet::reopen()
{
    QVariant key;
    // The first data field serves as the row's key for finding the row again.
    Field* keyField = dataFields_.empty() ? nullptr : dataFields_.front();
    const int before = current_;
    if (keyField && current_ >= 0)
        key = valueAt(current_, *keyField);
    close();
    open();
    // Controls stay off while locate() and moveTo() run, so views get one reset at
    // enableControls() instead of each move. When the key is gone, moveTo() clamps the old index:
    // at row 9 of 10, with one row gone, the set lands on row 8.
    if (keyField && !key.isNull()) {
        // Back to the same row by its key; where it is gone, to the same place.
        disableControls();
        if (!locate(keyField->name(), key))
            moveTo(before);
        enableControls();
    }
}

void RecordSet::execSql()
{
    if (!db_.isOpen())
        throw DatabaseError(QStringLiteral("%1: o banco de dados não está aberto.").arg(name_));
    // The statement runs with no row values, so its parameters come from params_ or bind as null
    // text.
    execute(selectText(), nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Moves

bool RecordSet::checkBrowseMode()
{
    // A pending edit is posted before any move. If the post is refused, the move does not happen.
    if (editing())
        return post();
    return true;
}

bool RecordSet::moveTo(int row)
{
    if (!active())
        return false;
    if (!checkBrowseMode())
        return false;
    if (isEmpty()) {
        bof_ = eof_ = true;
        return true;
    }
    // Example: with 5 rows, moveTo(9) lands on row 4 and moveTo(-3) on row 0. Moving to the
    // current row skips scrolled(), so details and afterScroll do not run again.
    row = std::clamp(row, 0, recordCount() - 1);
    bof_ = eof_ = false;
    if (row == current_)
        return true;
    current_ = row;
    scrolled();
    return true;
}

bool RecordSet::first()
{
    const bool ok = moveTo(0);
    // moveTo() clears bof_, so first() sets it again afterwards.
    bof_ = true;
    eof_ = isEmpty();
    return ok;
}

bool RecordSet::last()
{
    const bool ok = moveTo(recordCount() - 1);
    eof_ = true;
    bof_ = isEmpty();
    return ok;
}

bool RecordSet::next()
{
    if (!checkBrowseMode())
        return false;
    // On the last row, or with no rows, next() only sets eof_ and returns true without moving.
    if (current_ + 1 >= recordCount()) {
        eof_ = true;
        return true;
    }
    const bool ok = moveTo(current_ + 1);
    bof_ = false;
    return ok;
}

bool RecordSet::prior()
{
    if (!checkBrowseMode())
        return false;
    if (current_ <= 0) {
        bof_ = true;
        return true;
    }
    const bool ok = moveTo(current_ - 1);
    eof_ = false;
    return ok;
}

bool RecordSet::locate(const QString& fieldName, const QVariant& value)
{
    Field& f = fieldByName(fieldName);
    // The value is normalised, and both sides are compared through keyString(), so 12 and 12.0
    // match. The search is linear and the first match wins. The result is false when no row
    // matches or when the move is refused by a failed post.
    const QString key = keyString(f.normalise(value));
    for (int i = 0; i < recordCount(); ++i)
        if (keyString(valueAt(i, f)) == key)
            return moveTo(i);
    return false;
}

void RecordSet::scrolled()
{
    calcValid_ = false;
    ++scrollSerial_;
    // While controls are off, the move is remembered in pendingMasterRefresh_, and details follow
    // at enableControls().
    if (disabled_ == 0)
        emit currentRowChanged(current_);
    else
        pendingMasterRefresh_ = true;
    // The handler runs before the details follow: a handler that rebuilds and reopens a detail
    // (the bank statement) spares it a second read for the same master row.
    if (afterScroll)
        afterScroll(*this);
    if (disabled_ == 0)
        for (RecordSet* d : details_)
            d->masterScrolled();
}

// ---------------------------------------------------------------------------------------------
// Master link

void RecordSet::setMasterSource(RecordSet* master)
{
    // A set is a detail of at most one master, so it leaves the old master's list before joining a
    // new one.
    if (master_) {
        auto& d = master_->details_;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    master_ = master;
    if (master_)
        master_->details_.push_back(this);
}

QStringList RecordSet::selectParams() const
{
    QStringList names;
    positional(selectText(), &names);
    return names;
}

void RecordSet::pullMasterParams()
{
    if (!master_)
        return;
    // Each parameter of the select named like a field of the master takes that field's value in
    // the master's current row (null while the master has none).
    for (const QString& p : selectParams()) {
        const Field* f = master_->findField(p);
        if (!f || f->kind() != Field::Kind::Data)
            continue;
        params_.insert(p.toUpper(), master_->active() && master_->current_ >= 0
                                        ? master_->valueAt(master_->current_, *f)
                                        : QVariant());
    }
}

void RecordSet::masterScrolled()
{
    if (!master_)
        return;
    if (active() && openedAtMasterSerial_ == master_->scrollSerial_)
        return;  // already read for the master's current row
    pullMasterParams();
    // A closed detail only takes the new parameters, which its next open() uses.
    if (active()) {
        close();
        open();
    }
}

// ---------------------------------------------------------------------------------------------
// Display on and off

void RecordSet::disableControls()
{
    // Calls nest. Only the first one sends displaySwitched(false), and only the matching last
    // enableControls() turns display back on.
    if (disabled_++ == 0)
        emit displaySwitched(false);
}

void RecordSet::enableControls()
{
    if (disabled_ == 0)
        return;
    if (--disabled_ > 0)
        return;
    emit displaySwitched(true);
    // Views rebuild fully, because changes made while display was off sent no row signals.
    emitReset();
    emit currentRowChanged(current_);
    emit stateChanged();
    if (pendingMasterRefresh_) {
        pendingMasterRefresh_ = false;
        // Bumping the serial makes details read again even if they opened at the serial of the
        // last move.
        ++scrollSerial_;
        for (RecordSet* d : details_)
            d->masterScrolled();
    }
}

void RecordSet::emitReset()
{
    if (disabled_ > 0)
        return;
    emit aboutToReset();
    emit resetDone();
}

// ---------------------------------------------------------------------------------------------
// Values

QVariant RecordSet::valueAt(int row, const Field& f) const
{
    // Rows outside 0..count-1, including -1 for no current row, give null.
    if (row < 0 || row >= recordCount())
        return QVariant();
    switch (f.kind()) {
        case Field::Kind::Data:
            return rows_.value(row, f.slot_);
        case Field::Kind::Calculated:
            return calculatedAt(row, f);
        case Field::Kind::Lookup: {
            Field* key = findField(f.keyFieldName());
            // A lookup field's value comes from its lookup set, keyed by this row's value of its
            // key field.
            return key ? lookupValue(f, valueAt(row, *key)) : QVariant();
        }
    }
    return QVariant();
}

QVariant RecordSet::oldFieldValue(const Field& f) const
{
    if (f.kind() != Field::Kind::Data || calculating_)
        return fieldValue(f);
    // A new row has no old values, so the result is null. During Edit it is the snapshot taken by
    // edit(); otherwise it is the current value.
    if (state_ == State::Insert)
        return QVariant();
    if (state_ == State::Edit && size_t(f.slot_) < oldRow_.size())
        return oldRow_[size_t(f.slot_)];
    return fieldValue(f);
}

QString RecordSet::displayTextAt(int row, const Field& f) const
{
    return f.formatValue(valueAt(row, f));
}

void RecordSet::lookupRowsChanged()
{
    // Caches are rebuilt lazily at the next cached lookup, not at each change in the lookup set.
    lookupCachesStale_ = true;
}

QVariant RecordSet::lookupValue(const Field& f, const QVariant& key) const
{
    if (key.isNull())
        return QVariant();
    if (f.lookupCached() && lookupCachesStale_ && active())
        const_cast<RecordSet*>(this)->buildLookupCaches();
    if (f.lookupCached()) {
        // n is the number of lookup fields before f, which is its index in lookupCaches_.
        int n = 0;
        for (const auto& other : fields_) {
            if (other->kind() != Field::Kind::Lookup)
                continue;
            if (other.get() == &f)
                break;
            ++n;
        }
        if (size_t(n) < lookupCaches_.size()) {
            const auto& cache = lookupCaches_[size_t(n)];
            auto it = cache.constFind(keyString(key));
            return it == cache.constEnd() ? QVariant() : QVariant(*it);
        }
        return QVariant();
    }
    RecordSet* ls = f.lookupSet();
    if (!ls || !ls->active())
        return QVariant();
    return ls->lookup(f.lookupKeyName(), key, f.lookupResultName());
}

QVariant RecordSet::lookup(const QString& keyField, const QVariant& key, const QString& resultField)
{
    Field& k = fieldByName(keyField);
    Field& r = fieldByName(resultField);
    // One index per key field is built at the first lookup and dropped by invalidateRowCaches().
    // It is built from the last row to the first, so earlier rows overwrite later ones and the
    // first row wins: if rows 0 and 3 both have key "7", the index gives row 0.
    auto it = indexes_.find(k.name());
    if (it == indexes_.end()) {
        QHash<QString, int> index;
        index.reserve(recordCount());
        for (int i = recordCount() - 1; i >= 0; --i)
            index.insert(keyString(valueAt(i, k)), i);
        it = indexes_.insert(k.name(), index);
    }
    auto hit = it->constFind(keyString(k.normalise(key)));
    return hit == it->constEnd() ? QVariant() : valueAt(*hit, r);
}

QVariant RecordSet::calculatedAt(int row, const Field& f) const
{
    if (!onCalcFields)
        return QVariant();
    // Only one row's calculated values are cached. Asking for another row runs onCalcFields again
    // and replaces them.
    if (!calcValid_ || calcRow_ != row)
        runCalc(row);
    return calcValues_[size_t(f.slot_)];
}

void RecordSet::runCalc(int row) const
{
    // Reading a calculated field from inside onCalcFields returns what has been set so far instead
    // of recursing.
    if (calculating_)
        return;
    calcValues_.assign(size_t(calcCount_), QVariant());
    calcRow_ = row;
    calculating_ = true;
    try {
        onCalcFields(const_cast<RecordSet&>(*this));
    } catch (...) {
        calculating_ = false;
        calcValid_ = true;
        throw;
    }
    calculating_ = false;
    calcValid_ = true;
}

void RecordSet::invalidateRowCaches()
{
    calcValid_ = false;
    indexes_.clear();
}

void RecordSet::setFieldValue(Field& f, const QVariant& value)
{
    if (f.kind() == Field::Kind::Calculated) {
        if (!calculating_)
            throw DatabaseError(QStringLiteral("%1: o campo calculado '%2' não pode ser alterado.")
                                    .arg(name_, f.name()));
        calcValues_[size_t(f.slot_)] = value;
        return;
    }
    if (f.kind() == Field::Kind::Lookup) {
        // Choosing a lookup value sets the key field from the lookup record set.
        RecordSet* ls = f.lookupSet();
        Field* key = findField(f.keyFieldName());
        if (!ls || !key)
            return;
        // A LookupChoice carries the key itself, so it is set directly.
        if (value.canConvert<LookupChoice>() && value.userType() == qMetaTypeId<LookupChoice>()) {
            key->setValue(value.value<LookupChoice>().key);
            return;
        }
        if (value.isNull() || value.toString().isEmpty()) {
            key->clear();
            return;
        }
        // Otherwise the text is matched against each lookup row's result, and the first equal row
        // gives the key. With no match, the key is left unchanged.
        Field& lk = ls->fieldByName(f.lookupKeyName());
        Field& lr = ls->fieldByName(f.lookupResultName());
        for (int i = 0; i < ls->recordCount(); ++i)
            if (ls->valueAt(i, lr).toString() == value.toString()) {
                key->setValue(ls->valueAt(i, lk));
                return;
            }
        return;
    }
    if (!editing())
        throw DatabaseError(
            QStringLiteral("%1 não está em modo de edição ou inclusão.").arg(name_));
    const QVariant v = f.normalise(value);
    // Sums of amounts beyond this would no longer be exact, or would overflow.
    if (f.currency() && !v.isNull() && !Format::amountAllowed(v.toDouble()))
        throw Refusal(Format::amountTooLargeMessage());
    if (v.typeId() == QMetaType::QString) {
        const QString refused = StoredText::refusal(f, v.toString());
        if (!refused.isEmpty())
            throw DatabaseError(refused);
    }
    // The value goes into the row before onValidate, so the handler reads it through the field. If
    // the handler throws, the previous value is put back and the exception passes on.
    const int row = current_;
    const QVariant previous = rows_.value(row, f.slot_);
    rows_.setValue(row, f.slot_, v);
    if (f.onValidate) {
        try {
            f.onValidate(f, v);
        } catch (...) {
            rows_.setValue(row, f.slot_, previous);
            throw;
        }
    }
    // Indexes and calculated values depended on the old value, so they are dropped before onChange
    // and views hear of it.
    invalidateRowCaches();
    if (f.onChange)
        f.onChange(f);
    if (disabled_ == 0)
        emit rowChanged(current_);
}

// ---------------------------------------------------------------------------------------------
// Changes

void RecordSet::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    if (disabled_ == 0)
        emit stateChanged();
}

void RecordSet::beginNewRow(int at)
{
    if (!active())
        throw DatabaseError(QStringLiteral("%1 não está aberto.").arg(name_));
    if (!editable())
        throw DatabaseError(QStringLiteral("%1 é somente leitura.").arg(name_));
    if (!checkBrowseMode())
        throw Abort();
    if (beforeInsert)
        beforeInsert(*this);
    // The position is clamped to 0..count, so a row can also go after the last one.
    at = std::clamp(at, 0, recordCount());
    if (disabled_ == 0)
        emit rowAboutToBeInserted(at);
    rows_.insertRow(at);
    insertedAt_ = at;
    current_ = at;
    bof_ = eof_ = false;
    invalidateRowCaches();
    state_ = State::Insert;
    if (disabled_ == 0) {
        emit rowInserted(at);
        emit stateChanged();
        emit currentRowChanged(at);
    }
    try {
        // A reserved block of keys is used first: with reservedKey_ 100 and reservedKeys_ 3, three
        // new rows get 100, 101 and 102, and the fourth asks the generator. The generator call
        // needs a started transaction.
        if (!generator_.isEmpty()) {
            Field* key = findField(generatorField_);
            if (key && key->isNull() && reservedKeys_ > 0) {
                rows_.setValue(at, key->slot_, key->normalise(reservedKey_));
                ++reservedKey_;
                --reservedKeys_;
                invalidateRowCaches();
                if (disabled_ == 0)
                    emit rowChanged(at);
            } else if (key && key->isNull()) {
                db_.transaction().ensureStarted();
                const auto call = db_.call();
                QSqlQuery& q =
                    *prepared(
                         QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(generator_))
                         .query;
                if (!q.exec() || !q.next())
                    throw db_.error(q.lastError());
                const QVariant value = q.value(0);
                q.finish();
                rows_.setValue(at, key->slot_, key->normalise(value));
                invalidateRowCaches();
                if (disabled_ == 0)
                    emit rowChanged(at);
            }
        }
        if (afterInsert)
            afterInsert(*this);
        // A new row is a move too: details and the scroll handler follow it (a new account shows
        // an empty statement).
        scrolled();
    } catch (...) {
        // Any failure from the generator, afterInsert or scrolled() removes the new row through
        // cancel() and passes the exception on.
        cancel();
        throw;
    }
}

void RecordSet::append()
{
    beginNewRow(recordCount());
}

void RecordSet::insert()
{
    // The new row goes before the current row, or at 0 when there is none.
    beginNewRow(current_ < 0 ? 0 : current_);
}

bool RecordSet::edit()
{
    if (editing())
        return true;
    if (!active())
        throw DatabaseError(QStringLiteral("%1 não está aberto.").arg(name_));
    if (!editable())
        throw DatabaseError(QStringLiteral("%1 é somente leitura.").arg(name_));
    // On an empty set, edit() starts a new row instead; an Abort from beforeInsert makes it return
    // false.
    if (isEmpty()) {
        try {
            append();
        } catch (const Abort&) {
            return false;
        }
        return true;
    }
    if (beforeEdit) {
        try {
            beforeEdit(*this);
        } catch (const Abort&) {
            return false;
        }
    }
    // The snapshot is what cancel() puts back, what OLD_ parameters bind and what conflict checks
    // compare against.
    oldRow_ = rows_.row(current_);
    setState(State::Edit);
    if (afterEdit)
        afterEdit(*this);
    return true;
}

bool RecordSet::checkRequired()
{
    for (Field* f : dataFields_) {
        if (f->required() && f->isNull()) {
            Prompter::instance().notice(
                QStringLiteral("O campo '%1' deve ser preenchido.").arg(f->displayLabel()));
            return false;
        }
    }
    return true;
}

QVariant RecordSet::boundValue(const QString& param, const Row* values, const Row* oldValues) const
{
    QString name = param;
    const Row* source = values;
    // Example: OLD_CODIGO binds field CODIGO from oldValues. Without oldValues the prefix stays,
    // and the whole name is looked up as a field. A name that matches no field falls back to
    // params_, then to a null text.
    if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) && oldValues) {
        name = name.mid(4);
        source = oldValues;
    }
    for (Field* f : dataFields_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return bindable(source ? (*source)[size_t(f->slot_)] : QVariant(), f);
    const QString key = param.toUpper();
    if (params_.contains(key))
        return params_.value(key);
    return QVariant(QMetaType::fromType<QString>());
}

RecordSet::Prepared& RecordSet::prepared(const QString& statement)
{
    const quint64 serial = db_.transaction().serial();
    // Statements prepared in an earlier transaction are dropped when its serial changes. Within
    // one transaction, each text is prepared once and its parameter names are kept.
    if (serial != preparedIn_) {
        prepared_.clear();
        preparedIn_ = serial;
    }
    Prepared& p = prepared_[statement];
    if (!p.query) {
        auto q = std::make_shared<QSqlQuery>(db_.connection());
        QStringList names;
        if (!q->prepare(positional(statement, &names)))
            throw db_.error(q->lastError());
        p = {q, names};
    }
    return p;
}

int RecordSet::execute(const QString& statement, const Row* values, const Row* oldValues,
                       bool countRows)
{
    const auto call = db_.call();
    db_.transaction().noteWrite();
    Prepared& p = prepared(statement);
    for (const QString& name : p.names)
        p.query->addBindValue(boundValue(name, values, oldValues));
    if (!p.query->exec())
        throw db_.error(p.query->lastError());
    // -1 means the rows were not counted.
    return countRows ? p.query->numRowsAffected() : -1;
}

const QString& RecordSet::checkedModifySql() const
{
    // Once built, the checked text is reused. An empty modifySql_ is returned unchanged.
    if (!checkedModifySql_.isEmpty() || modifySql_.isEmpty())
        return checkedModifySql_.isEmpty() ? modifySql_ : checkedModifySql_;
    // "update T set A = :A, B = :B where K = :OLD_K": each column set is compared with the value
    // read ("is not distinct from" holds for two nulls as well).
    static const QRegularExpression assignment(
        QStringLiteral("(?:\\bset\\b|,)\\s*(\\w+)\\s*=\\s*:(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch w = where.match(modifySql_);
    if (!w.hasMatch())
        return modifySql_;
    QString conditions;
    auto it = assignment.globalMatch(modifySql_.left(w.capturedStart()));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Example: "update T set A = :A, B = :B where K = :OLD_K" gains " and A is not distinct
        // from :OLD_A and B is not distinct from :OLD_B", so the update hits no row if another
        // transaction changed a column being set. Assignments whose parameter names no field get
        // no check.
        if (findField(m.captured(2)))
            conditions += QStringLiteral(" and %1 is not distinct from :OLD_%2")
                              .arg(m.captured(1), m.captured(2));
    }
    checkedModifySql_ = modifySql_ + conditions;
    return checkedModifySql_;
}

std::optional<RecordSet::Row> RecordSet::storedRow(const Row& read)
{
    QStringList names;
    const QString sql = positional(refreshSql_, &names);
    const auto call = db_.call();
    QSqlQuery q(db_.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw db_.error(q.lastError());
    // The read row binds both plain and OLD_ names, so the refresh statement finds the row by its
    // values as read.
    for (const QString& p : names)
        q.addBindValue(boundValue(p, &read, &read));
    if (!q.exec())
        throw db_.error(q.lastError());
    // No row means it was deleted, or this transaction does not see it.
    if (!q.next())
        return std::nullopt;
    Row row = read;
    const QSqlRecord rec = q.record();
    // Fields missing from the refresh result keep their values as read.
    for (Field* f : dataFields_) {
        const int c = rec.indexOf(f->name());
        if (c >= 0)
            row[size_t(f->slot_)] = f->normalise(q.value(c));
    }
    return row;
}

namespace {

bool sameValue(const Field& f, const QVariant& x, const QVariant& y)
{
    // Two nulls are equal; a null and a value are not.
    if (x.isNull() || y.isNull())
        return x.isNull() == y.isNull();
    // Amounts are equal within a relative 1e-9, or an absolute 1e-9 below 1: 100.0 and
    // 100.0000000001 match. Other values are compared as trimmed text, so "ABC  " equals "ABC".
    if (f.type() == Field::Type::Float)
        return std::abs(x.toDouble() - y.toDouble()) <=
               1e-9 * std::max(1.0, std::abs(x.toDouble()));
    return x.toString().trimmed() == y.toString().trimmed();
}

}  // namespace

bool RecordSet::sameValues(const Row& a, const Row& b) const
{
    for (Field* f : dataFields_)
        if (!sameValue(*f, a[size_t(f->slot_)], b[size_t(f->slot_)]))
            return false;
    return true;
}

// The typed values that differ from the stored ones, a line each; the current row holds the
// typed values.
QString RecordSet::typedText(const Row& typed, const Row& stored) const
{
    QString text;
    for (Field* f : dataFields_) {
        if (sameValue(*f, typed[size_t(f->slot_)], stored[size_t(f->slot_)]))
            continue;
        // Each line is "\r", the label, ": " and the field's display text in the current row,
        // which holds the typed values.
        text += QStringLiteral("\r") + f->displayLabel() + QStringLiteral(": ") +
                displayTextAt(current_, *f);
    }
    return text;
}

bool RecordSet::writeChange(const Row& typed)
{
    // Loops until the change is written or the user gives it up.
    for (;;) {
        int changed = 0;
        try {
            changed = execute(checkedModifySql(), &typed, &oldRow_, true);
        } catch (const DatabaseError& e) {
            // Only conflict errors are handled here, and only when askOnConflict_ is set. changed
            // stays 0, so after the restart the loop goes on to read the stored row.
            if (e.cause() != DatabaseError::Cause::Conflict || !askOnConflict_)
                throw;
            // Another transaction changed the row after this one began: what this one holds
            // is given up, and a new one sees the stored row.
            Transaction& tr = db_.transaction();
            tr.rollback();
            tr.start();
        }
        if (changed == 1)
            return true;
        const std::optional<Row> stored = storedRow(oldRow_);
        // When the stored row matches the one read except for rounding or blanks, it becomes the
        // old values and the plain modifySql_ runs without column checks. If that hits other than
        // one row, the loop tries again.
        if (stored && sameValues(*stored, oldRow_)) {
            // Only the stored form of a value differs from the one kept (a rounding, blanks).
            oldRow_ = *stored;
            if (execute(modifySql_, &typed, &oldRow_, true) == 1)
                return true;
            continue;
        }
        // Without asking, the conflict goes to the caller with the changed or deleted message.
        if (!askOnConflict_)
            throw DatabaseError(stored ? changedText_ : deletedText_, false,
                                DatabaseError::Cause::Conflict);
        Prompter& prompter = Prompter::instance();
        if (!stored) {
            if (prompter.message(
                    deletedText_ + QStringLiteral("\r\rIncluir novamente com os valores que "
                                                  "você digitou?"),
                    MessageKind::Question)) {
                // The re-insert binds the typed values both as current and as OLD_ values.
                execute(insertSql_, &typed, &typed);
                return true;
            }
            // The typed values are kept by field name in setAside_, and the row leaves the set.
            setAside_.clear();
            for (Field* f : dataFields_)
                setAside_.insert(f->name(), typed[size_t(f->slot_)]);
            // The row is gone: it leaves the record set as well.
            state_ = State::Browse;
            oldRow_.clear();
            takeOutCurrentRow();
            if (disabled_ == 0)
                emit stateChanged();
            scrolled();
            return false;
        }
        const QString typedValues = typedText(typed, *stored);
        if (prompter.message(changedText_ + QStringLiteral("\r\rVocê digitou:") + typedValues +
                                 QStringLiteral("\r\rGravar os valores que você digitou sobre "
                                                "os gravados? (Não: mostra os valores "
                                                "gravados.)"),
                             MessageKind::Question)) {
            // On yes, the stored row becomes the old values, so on the next pass the checked
            // update matches it and writes the typed values over it.
            oldRow_ = *stored;
            continue;
        }
        setAside_.clear();
        for (Field* f : dataFields_)
            setAside_.insert(f->name(), typed[size_t(f->slot_)]);
        // On no, the stored values replace the typed ones, the state returns to Browse, and the
        // typed values are shown so they can be redone by hand.
        rows_.setRow(current_, *stored);
        oldRow_.clear();
        state_ = State::Browse;
        invalidateRowCaches();
        if (disabled_ == 0) {
            emit rowChanged(current_);
            emit stateChanged();
            emit currentRowChanged(current_);
        }
        prompter.notice(QStringLiteral("Os valores gravados estão na tela. O que você digitou, "
                                       "para refazer à mão:") +
                        typedValues);
        return false;
    }
}

bool RecordSet::post()
{
    if (!editing())
        return true;
    handInRefused_ = false;
    // Listeners of postStarting may refuse by setting handInRefused_, or may leave editing through
    // a post or cancel of their own. Either way this post stops here, returning true only if the
    // row is no longer being edited.
    emit postStarting();
    if (handInRefused_ || !editing())
        return !editing();
    if (beforePost) {
        try {
            beforePost(*this);
        } catch (const Abort&) {
            return false;
        }
    }
    if (!checkRequired())
        return false;
    const Row row = rows_.row(current_);
    // While writes are held, nothing goes to the database. The row's values are kept under NAME
    // and OLD_NAME, with the names of the fields that differ (every field for a new row), in
    // heldWrites_.
    if (writesHeld_) {
        HeldWrite w;
        w.row = current_;
        w.inserted = state_ == State::Insert;
        const Row& read = w.inserted ? row : oldRow_;
        for (Field* f : dataFields_) {
            const QVariant now = row[size_t(f->slot_)];
            const QVariant was = read[size_t(f->slot_)];
            w.params.insert(f->name().toUpper(), bindable(now, f));
            w.params.insert(QStringLiteral("OLD_") + f->name().toUpper(), bindable(was, f));
            if (w.inserted || now.isNull() != was.isNull() || now != was)
                w.changed << f->name().toUpper();
        }
        heldWrites_.push_back(std::move(w));
    } else if (state_ == State::Insert) {
        db_.transaction().ensureStarted();
        if (insertSql_.isEmpty())
            throw DatabaseError(QStringLiteral("%1 não permite inclusão.").arg(name_));
        // A new row binds its values both as current and as OLD_ values.
        execute(insertSql_, &row, &row);
    } else {
        db_.transaction().ensureStarted();
        if (modifySql_.isEmpty())
            throw DatabaseError(QStringLiteral("%1 não permite alteração.").arg(name_));
        if (!writeChange(row))
            return false;
    }
    // The row as typed now stands as stored: the snapshot and caches go, views hear of the change,
    // and afterPost runs last.
    insertedAt_ = -1;
    oldRow_.clear();
    invalidateRowCaches();
    setState(State::Browse);
    if (disabled_ == 0)
        emit rowChanged(current_);
    if (afterPost)
        afterPost(*this);
    return true;
}

void RecordSet::cancel()
{
    if (!editing())
        return;
    emit cancelStarting();
    const bool wasInsert = state_ == State::Insert;
    // Browsing again before anyone hears of the removed row: a view that moves its current row
    // on the removal must find nothing pending to post (and cancel once more).
    state_ = State::Browse;
    if (wasInsert) {
        // insertedAt_ is where beginNewRow() put the row. Afterwards current_ clamps: cancelling a
        // new row at index 3 of 4 leaves row 2 current.
        const int at = insertedAt_ >= 0 ? insertedAt_ : current_;
        if (disabled_ == 0)
            emit rowAboutToBeRemoved(at);
        rows_.removeRow(at);
        insertedAt_ = -1;
        current_ = isEmpty() ? -1 : std::min(at, recordCount() - 1);
        if (disabled_ == 0)
            emit rowRemoved(at);
    } else {
        // An edit gets back the snapshot taken by edit().
        rows_.setRow(current_, oldRow_);
        oldRow_.clear();
        if (disabled_ == 0)
            emit rowChanged(current_);
    }
    invalidateRowCaches();
    if (disabled_ == 0)
        emit stateChanged();
    if (wasInsert)
        scrolled();  // back on a row of its own: details follow again
    else if (disabled_ == 0)
        emit currentRowChanged(current_);
    if (afterCancel)
        afterCancel(*this);
}

bool RecordSet::remove()
{
    if (!active())
        throw DatabaseError(QStringLiteral("%1 não está aberto.").arg(name_));
    // Removing an unsaved new row only discards it. An edit in progress is cancelled first, and
    // then the stored row is deleted.
    if (state_ == State::Insert) {
        cancel();
        return true;
    }
    if (state_ == State::Edit)
        cancel();
    if (isEmpty())
        return false;
    if (deleteSql_.isEmpty())
        throw DatabaseError(QStringLiteral("%1 não permite exclusão.").arg(name_));
    if (beforeDelete) {
        try {
            beforeDelete(*this);
        } catch (const Abort&) {
            return false;
        }
    }
    db_.transaction().ensureStarted();
    const Row row = rows_.row(current_);
    int deleted = -1;
    try {
        // The delete binds the current row both plain and as OLD_. A conflict error or zero rows
        // deleted goes to refuseConflictingDelete(); any other error passes on.
        deleted = execute(deleteSql_, &row, &row, true);
    } catch (const DatabaseError& e) {
        if (e.cause() != DatabaseError::Cause::Conflict)
            throw;
        refuseConflictingDelete(row, false);
        return false;
    }
    if (deleted == 0) {
        // Another user deleted the row, and this transaction sees it gone.
        refuseConflictingDelete(row, true);
        return false;
    }
    if (deleteWritten) {
        try {
            deleteWritten(*this);
        } catch (...) {
            // Nothing of the delete stays when what goes with it could not be written.
            db_.transaction().rollback();
            throw;
        }
    }
    // A delete is made durable at once: a deleted row must not come back after a crash.
    db_.transaction().commitRetaining();
    // The row leaves the set only after the commit has succeeded.
    takeOutCurrentRow();
    if (afterDelete)
        afterDelete(*this);
    scrolled();
    return true;
}

void RecordSet::takeOutCurrentRow()
{
    // The current row keeps its index, or moves to the new last row. Removing row 2 of 3 leaves
    // row 1 current; removing row 0 leaves the former row 1 current at index 0.
    const int at = current_;
    if (disabled_ == 0)
        emit rowAboutToBeRemoved(at);
    rows_.removeRow(at);
    invalidateRowCaches();
    current_ = isEmpty() ? -1 : std::min(at, recordCount() - 1);
    eof_ = bof_ = isEmpty();
    if (disabled_ == 0)
        emit rowRemoved(at);
}

// Another transaction changed or deleted the row after this one read it: nothing is deleted by
// this one, what this transaction holds is given up, and the user sees the stored values, or,
// when the row is gone, is told so and the row leaves the record set.
void RecordSet::refuseConflictingDelete(const Row& read, bool gone)
{
    // Without asking, the conflict goes to the caller as an error. With asking, the transaction is
    // rolled back and started again, so the stored row can be read.
    if (!askOnConflict_)
        throw DatabaseError(gone ? deletedText_ : changedText_, false,
                            DatabaseError::Cause::Conflict);
    Transaction& tr = db_.transaction();
    tr.rollback();
    tr.start();
    const std::optional<Row> stored = storedRow(read);
    if (!stored) {
        takeOutCurrentRow();
        // What shows the deleted row's sums (the balance, the account list) follows.
        if (afterDelete)
            afterDelete(*this);
        scrolled();
        Prompter::instance().notice(deletedText_ +
                                    QStringLiteral("\r\rNão há mais nada a excluir."));
        return;
    }
    // The row still exists but has changed: its stored values replace those on screen, and nothing
    // is deleted.
    rows_.setRow(current_, *stored);
    invalidateRowCaches();
    if (disabled_ == 0)
        emit rowChanged(current_);
    Prompter::instance().notice(changedText_ +
                                QStringLiteral("\r\rNada foi excluído. Os valores gravados "
                                               "estão na tela."));
}

void RecordSet::refreshRow()
{
    // Skipped with no refresh statement, with no current row, or while editing, so typed values
    // are not overwritten. If the row is not found, it is left as it is.
    if (refreshSql_.isEmpty() || current_ < 0 || editing())
        return;
    const std::optional<Row> stored = storedRow(rows_.row(current_));
    if (!stored)
        return;
    rows_.setRow(current_, *stored);
    invalidateRowCaches();
    if (disabled_ == 0)
        emit rowChanged(current_);
}
