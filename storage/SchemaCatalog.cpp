/*
 * Loads the names of the user schema objects from the system tables into in-memory sets, so that
 * the has* questions are answered without going back to the engine. One union statement returns
 * rows of a one-letter kind and a trimmed name, and the kind decides which set takes the name.
 * Each call replaces the whole snapshot.
 */
#include "storage/SchemaCatalog.h"

#include "storage/RecordSet.h"

void SchemaCatalog::read(RecordSet& exec)
{
    // The names are CHAR(31) padded with blanks: trimmed here, compared as the program spells
    // them. Objects of the engine's own (a system flag other than 0) are never asked about.
    exec.close();
    exec.setSql(QStringLiteral(
        "select 'C' as K, trim(RDB$RELATION_NAME) || '.' || trim(RDB$FIELD_NAME) as N "
        "from RDB$RELATION_FIELDS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
        "union all select iif(RDB$UNIQUE_FLAG = 1, 'U', 'I'), trim(RDB$INDEX_NAME) "
        "from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
        "union all select 'T', trim(RDB$TRIGGER_NAME) "
        "from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
        "union all select 'G', trim(RDB$GENERATOR_NAME) "
        "from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    exec.open();
    // The sets are cleared only once the statement has opened, so a failing open leaves the
    // previous snapshot in place.
    tables_.clear();
    columns_.clear();
    indexes_.clear();
    triggers_.clear();
    generators_.clear();
    for (exec.first(); !exec.eof(); exec.next()) {
        const QString kind = exec.fieldByName(QStringLiteral("K")).asString();
        const QString name = exec.fieldByName(QStringLiteral("N")).asString();
        if (kind == QLatin1String("C")) {
            columns_.insert(name);
            // The table is the text before the first dot, e.g. "CLIENTES.NOME" gives "CLIENTES";
            // the set keeps each table once however many columns it has.
            tables_.insert(name.left(name.indexOf(QLatin1Char('.'))));
        } else if (kind == QLatin1String("U") || kind == QLatin1String("I")) {
            indexes_.insert(name, kind == QLatin1String("U"));
        } else if (kind == QLatin1String("T")) {
            triggers_.insert(name);
        } else {
            // Only 'G' rows reach this branch, since the statement yields no other kind.
            generators_.insert(name);
        }
    }
    exec.close();
}
