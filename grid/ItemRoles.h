#pragma once
#include <Qt>

// Roles the models of this program answer beyond Qt's own, so that views, editors, printing and
// export read everything they need from a model and never from what lies behind it.
namespace ItemRole {
enum : int {
    // A row's key: in a lookup list, the key of the listed row; in a lookup column, the key the
    // row holds (writing it through setData chooses the listed row of that key).
    Key = Qt::UserRole + 300,
    // Horizontal header of a lookup column: the list to choose from, a QAbstractItemModel* whose
    // first column is shown and whose rows carry their keys in the Key role.
    LookupList,
    // Vertical header of a row: its RowState, as an int.
    RowState,
    // Horizontal header (any section): whether rows can be inserted / removed now (bool).
    CanInsert,
    CanRemove,
    // Horizontal header: the name of the field a column shows (QString).
    FieldName,
    // Horizontal header: the most characters a text column holds (int; 0 when unbounded).
    MaxLength,
    // Horizontal header: the column holds a key the model makes itself for a new row (drawn
    // from a generator), which the user is not asked to type (bool).
    GeneratedKey,
    // Horizontal header of a lookup column: the question asked before a typed name that names
    // no listed row is added to the list, `%1` standing for the name (QString); empty when
    // typed names are never added.
    NewRowQuestion,
    // Written to a lookup column through setData: a name (QString) to add to the column's list
    // as a new row, which the row then takes as its choice.
    NewListRow,
};
}  // namespace ItemRole

// The state of a row: shown as it is, being changed, or new and not yet stored.
enum class RowState { Browse, Edit, Insert };
