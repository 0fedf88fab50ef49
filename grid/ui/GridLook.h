#pragma once
#include "grid/GroupingModel.h"

#include <QColor>
#include <QModelIndex>
#include <QString>
#include <QVariant>

class QPainter;
class QRect;

// What the grid's parts share in drawing: sizes, colours and a few small helpers.
namespace datagrid {

inline constexpr int kIndicatorWidth = 14;
inline constexpr int kGroupArrowWidth = 18;
inline constexpr int kResizeGrip = 3;

inline const QColor kGroupBackground{0xE4, 0xE9, 0xF1};
inline const QColor kFooterBackground{0xF0, 0xF0, 0xF0};

// What a column header carries while it is dragged to the group-by area, and what the group-by
// area's box carries while it is dragged back to the header.
inline constexpr const char* kColumnMimeType = "application/x-tesourim-grid-column";
inline constexpr const char* kGroupMimeType = "application/x-tesourim-grid-group";

using RowKind = GroupingModel::RowKind;

RowKind kindOf(const QModelIndex& index);
// A value as text without surrounding blanks (fixed-length codes come padded).
QString trimmedText(const QVariant& v);
// A small triangle pointing down (an open group) or right (a closed group, the current row).
void drawTriangle(QPainter* p, const QRect& r, bool down, const QColor& color);

}  // namespace datagrid
