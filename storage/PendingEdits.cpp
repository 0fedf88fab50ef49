#include "storage/PendingEdits.h"

#include "base/Abort.h"
#include "base/Prompter.h"

namespace {
// The field that tells rows apart, as the record sets find a row again when they reopen.
const Field* keyField(const RecordSet& rs)
{
    for (const auto& f : rs.fields())
        if (f->kind() == Field::Kind::Data)
            return f.get();
    return nullptr;
}

void putBack(RecordSet& rs, const std::vector<std::pair<QString, QVariant>>& typed)
{
    for (const auto& [name, value] : typed) {
        try {
            rs.fieldByName(name).setValue(value);
        } catch (const Abort&) {
            // The field refuses the value now (its rule changed with the rows read again); the
            // user types it again.
        }
    }
}
}  // namespace

void PendingEdits::take(const std::vector<RecordSet*>& sets)
{
    if (held_)
        return;
    held_ = true;
    for (RecordSet* rs : sets) {
        const Field* key = keyField(*rs);
        if (!rs->active() || !key)
            continue;
        Place place{rs, rs->state(), QVariant(), {}};
        if (rs->state() != RecordSet::State::Insert && rs->recNo() >= 0)
            place.key = key->oldValue();
        for (const auto& f : rs->fields()) {
            if (f->kind() != Field::Kind::Data)
                continue;
            const bool changed = rs->state() == RecordSet::State::Edit
                                     ? f->value() != f->oldValue()
                                     : rs->state() == RecordSet::State::Insert && !f->isNull() &&
                                           f->name() != rs->generatorField();
            if (changed)
                place.typed.emplace_back(f->name(), f->value());
        }
        places_.push_back(std::move(place));
    }
}

void PendingEdits::restore()
{
    const std::vector<Place> places = std::move(places_);
    places_.clear();
    held_ = false;
    bool gone = false;
    // Masters first, so that each detail shows the rows its change belongs to.
    for (auto it = places.rbegin(); it != places.rend(); ++it) {
        RecordSet& rs = *it->set;
        const Field* key = keyField(rs);
        if (!rs.active() || !key)
            continue;
        try {
            const bool found = !it->key.isNull() && rs.locate(key->name(), it->key);
            if (it->state == RecordSet::State::Edit) {
                if (!found)
                    gone = true;
                else if (rs.edit())
                    putBack(rs, it->typed);
            } else if (it->state == RecordSet::State::Insert) {
                rs.append();
                putBack(rs, it->typed);
            }
        } catch (const Abort&) {
            // A rule of the record set stopped the edit or the new row.
        }
    }
    if (gone)
        Prompter::instance().notice(
            QStringLiteral("Atenção, o registro que estava sendo alterado não existe mais no banco "
                           "de dados: a alteração não pôde ser recuperada."));
}
