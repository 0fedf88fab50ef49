/*
 * Prints a DataGrid on a QPrinter, page by page. print builds one Layout per job: the paper and
 * content rectangles in device pixels, column offsets and widths converted from the header's
 * screen widths, and a shrink scale when the columns are wider than the content. It then takes the
 * grouped lines from GridReport and draws captions, lines and an optional footer row, starting a
 * new page whenever the next row would not fit. Each page paints its background and header in
 * device units, then translates and scales the painter so that rows are drawn in report units
 * below the heading. The draw helpers share the Layout and the Style, and each puts the base font
 * back after bolding.
 */
#include "reports/ui/GridReportLink.h"

#include <functional>

#include "grid/ui/DataGrid.h"

#include <QAbstractItemModel>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace {

// Header section sizes are in screen pixels; print multiplies them by resolution / 96, so a 600
// dpi printer gives a factor of 6.25.
constexpr double kScreenDpi = 96.0;
// A column narrowed to almost nothing on screen still prints a cell this wide.
constexpr double kMinimumColumn = 24.0;  // screen pixels
const QColor kLines{0x80, 0x80, 0x80};
const QColor kGroupShade{0xE8, 0xE8, 0xE8};

// Millimetres to device pixels at the printer's resolution: 10 mm at 300 dpi is about 118.1.
double mm(const QPrinter& printer, double millimetres)
{
    return millimetres * printer.resolution() / 25.4;
}

}  // namespace

// paper and content are in device pixels. left and width run parallel to columns by print
// position, in report units, which are device pixels before scale.
struct GridReportLink::Layout {
    QRectF paper;
    QRectF content;
    double headerTop = 0;      // device units from the paper's top edge
    double headingHeight = 0;  // device units taken from the content's top by the heading
    // Stays 1 unless the columns are wider than the content, and is then below 1.
    double scale = 1;
    double height = 0;  // of the content, in report units
    double rowHeight = 0;
    double padding = 0;
    QList<int> columns;
    QList<double> left, width;
    double totalWidth = 0;
    QFont font;
};

GridReportLink::GridReportLink(const QString& name, DataGrid* grid, QObject* parent)
    : QObject(parent), grid_(grid)
{
    setObjectName(name);
    // The default 8-point serif, which a page's links may replace through style().
    style_.font = serifFont(8);
}

void GridReportLink::setTitles(const QString& left, const QString& centre)
{
    left_ = left;
    centre_ = centre;
}

void GridReportLink::setHeading(const QString& name, std::function<QString()> subject)
{
    name_ = name;
    subject_ = std::move(subject);
}

// Joins as "name · subject". With an empty subject only the name is shown, with an empty name only
// the subject, and with both empty the result is empty and print reserves no heading band.
QString GridReportLink::heading() const
{
    const QString subject = subject_ ? subject_() : QString();
    if (subject.isEmpty())
        return name_;
    return name_.isEmpty() ? subject : name_ + QStringLiteral(" · ") + subject;
}

QFont GridReportLink::serifFont(double points)
{
    return fontOf(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), points,
                  QFont::Serif);
}

QFont GridReportLink::fontOf(const QString& wanted, const QString& fallback, double points,
                             QFont::StyleHint hint)
{
    // Only the wanted family is checked; the fallback is used as it stands.
    QFont font(QFontDatabase::hasFamily(wanted) ? wanted : fallback);
    font.setStyleHint(hint);
    font.setPointSizeF(points);
    return font;
}

void GridReportLink::setUpPage(QPrinter& printer)
{
    // The same margin in millimetres on all four sides.
    const double m = ReportPage::kMargin;
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(m, m, m, m), QPageLayout::Millimeter));
}

void GridReportLink::print(QPrinter* printer, const ReportTitle::Values& values) const
{
    if (!printer || !grid_)
        return;
    // Full-page mode puts the painter's origin at the paper's corner, so the paper rectangle, the
    // margins taken off it and the header band above the content all line up with what is drawn.
    printer->setFullPage(true);
    QPainter p;
    if (!p.begin(printer))
        return;

    Layout l;
    l.paper = QRectF(printer->paperRect(QPrinter::DevicePixel));
    const QMarginsF margins = printer->pageLayout().marginsPixels(printer->resolution());
    l.content =
        l.paper.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    l.headerTop = mm(*printer, ReportPage::kHeaderOffset);
    l.font = style_.font;
    p.setFont(l.font);
    const QFontMetricsF fm(l.font, printer);
    // A row is 1.6 lines of the report font, and each cell's text keeps half an average character
    // clear on either side.
    l.rowHeight = fm.height() * 1.6;
    l.padding = fm.averageCharWidth() * 0.5;
    l.columns = grid_->visibleColumns();
    const double toDevice = printer->resolution() / kScreenDpi;
    for (int c : l.columns) {
        // A 120-pixel column prints 750 device units wide at 600 dpi; a 10-pixel column is first
        // raised to 24, giving 150.
        const double w = qMax(double(grid_->header()->sectionSize(c)), kMinimumColumn) * toDevice;
        l.left << l.totalWidth;
        l.width << w;
        l.totalWidth += w;
    }
    // Columns totalling 6000 units on 4800 of content give a scale of 0.8, and every row is drawn
    // at that size.
    if (l.totalWidth > l.content.width())
        l.scale = l.content.width() / l.totalWidth;
    const QString title = heading();
    if (!title.isEmpty()) {
        QFont bold = l.font;
        bold.setBold(true);
        bold.setPointSizeF(l.font.pointSizeF() * 1.25);
        // Reserves 1.5 lines of the same bold, 1.25-times font that drawPageHeader writes the
        // heading in, so the band fits the text.
        l.headingHeight = QFontMetricsF(bold, printer).height() * 1.5;
    }
    // In report units, so a shrunk report fits more rows on a page: 6000 units of content minus a
    // 150 heading, at scale 0.8, give 7312.5.
    l.height = (l.content.height() - l.headingHeight) / l.scale;

    const std::vector<GridReport::Line> lines =
        GridReport::lines(*grid_->groupingModel(), l.columns);
    // A footer row is printed only when the style allows it, the grid shows its footer, and at
    // least one printed column has footer text.
    bool footer = false;
    if (style_.footers && grid_->isFooterVisible())
        for (int c : l.columns)
            footer = footer || !grid_->footerText(c).isEmpty();

    // The background and header are painted untransformed, then the transform is saved and set;
    // each later page restores it first so that translations and scales do not stack.
    auto startPage = [&](bool first) {
        if (!first)
            printer->newPage();
        drawBackground(p, l);
        drawPageHeader(p, l, values, title);
        p.save();
        p.translate(l.content.topLeft() + QPointF(0, l.headingHeight));
        p.scale(l.scale, l.scale);
    };
    // The first page is started even with no lines, so an empty grid prints a header-only page;
    // the restore after the loop closes this save.
    startPage(true);
    if (!lines.empty()) {
        double y = drawCaptions(p, l, 0);
        // The footer counts as one more row, so it breaks onto a new page like the rest.
        const size_t count = lines.size() + (footer ? 1 : 0);
        for (size_t i = 0; i < count; ++i) {
            // When a row would pass the content's bottom, a new page starts and the captions are
            // repeated at its top.
            if (y + l.rowHeight > l.height) {
                p.restore();
                startPage(false);
                y = drawCaptions(p, l, 0);
            }
            if (i < lines.size())
                drawLine(p, l, lines[i], y);
            else
                drawFooter(p, l, y);
            y += l.rowHeight;
        }
    }
    p.restore();
    p.end();
}

void GridReportLink::drawBackground(QPainter& p, const Layout& l) const
{
    // The whole paper is filled, margins included, before the tile goes over it.
    p.fillRect(l.paper, style_.pageColor);
    if (!style_.tile.isNull())
        p.drawTiledPixmap(l.paper, QPixmap::fromImage(style_.tile));
}

void GridReportLink::drawPageHeader(QPainter& p, const Layout& l, const ReportTitle::Values& values,
                                    const QString& heading) const
{
    const QRectF band(l.content.left(), l.headerTop, l.content.width(),
                      l.content.top() - l.headerTop);
    // White on a page darker than mid-lightness, else black; the heading keeps this pen.
    p.setPen(style_.pageColor.lightness() < 128 ? Qt::white : Qt::black);
    p.drawText(band, Qt::AlignLeft | Qt::AlignTop, left_);
    // Only the centre title is expanded with the values; the left one is written as given.
    p.drawText(band, Qt::AlignHCenter | Qt::AlignTop, ReportTitle::expand(centre_, values));
    if (heading.isEmpty())
        return;
    QFont bold = l.font;
    bold.setBold(true);
    bold.setPointSizeF(l.font.pointSizeF() * 1.25);
    p.setFont(bold);
    // Drawn in device units at the content's top, inside the reserved band, and cut with an
    // ellipsis to the content width.
    const QRectF line(l.content.left(), l.content.top(), l.content.width(), l.headingHeight);
    const QFontMetricsF fm(bold, p.device());
    p.drawText(line, Qt::AlignLeft | Qt::AlignTop,
               fm.elidedText(heading, Qt::ElideRight, line.width()));
    // Later cells measure with p.font(), so the base font must be back in place.
    p.setFont(l.font);
}

void GridReportLink::drawBoldBand(QPainter& p, const Layout& l, double y, Qt::Alignment align,
                                  const std::function<QString(int)>& textOf) const
{
    QFont bold = l.font;
    bold.setBold(true);
    p.setFont(bold);
    for (int i = 0; i < l.columns.size(); ++i) {
        const QRectF r(l.left[i], y, l.width[i], l.rowHeight);
        p.fillRect(r, style_.whiteCells ? QColor(Qt::white) : kGroupShade);
        p.setPen(kLines);
        p.drawRect(r);
        p.setPen(Qt::black);
        p.drawText(r.adjusted(l.padding, 0, -l.padding, 0), align | Qt::AlignVCenter,
                   textOf(l.columns[i]));
    }
    p.setFont(l.font);
}

double GridReportLink::drawCaptions(QPainter& p, const Layout& l, double y) const
{
    drawBoldBand(p, l, y, Qt::AlignLeft, [this](int column) { return grid_->captionOf(column); });
    return y + l.rowHeight;
}

void GridReportLink::drawLine(QPainter& p, const Layout& l, const GridReport::Line& line,
                              double y) const
{
    // A group line is one cell across the full printed width holding its label, whatever the
    // columns.
    if (line.kind == GridReport::Kind::Group) {
        const QRectF r(0, y, l.totalWidth, l.rowHeight);
        p.fillRect(r, style_.whiteCells ? QColor(Qt::white) : kGroupShade);
        p.setPen(kLines);
        p.drawRect(r);
        p.setPen(Qt::black);
        QFont bold = l.font;
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(r.adjusted(l.padding, 0, -l.padding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   line.label);
        p.setFont(l.font);
        return;
    }
    for (int i = 0; i < l.columns.size(); ++i)
        drawCell(p, l, i, line, QRectF(l.left[i], y, l.width[i], l.rowHeight));
}

void GridReportLink::drawCell(QPainter& p, const Layout& l, int i, const GridReport::Line& line,
                              const QRectF& r) const
{
    const int column = l.columns[i];
    // The cell of this printed column on the line's row.
    const QModelIndex cell = line.index.sibling(line.index.row(), column);
    const DataGrid::Column* col = grid_->columnOfModel(column);
    QColor background(Qt::white), text(Qt::black);
    // The grid's own colours apply only to Data lines of a known column when whiteCells is off; an
    // invalid colour leaves white or black.
    if (line.kind == GridReport::Kind::Data && !style_.whiteCells && col) {
        QColor b, t;
        col->cellColors(cell.data(GroupingModel::SourceRowRole).toInt(), b, t);
        if (b.isValid())
            background = b;
        if (t.isValid())
            text = t;
    }
    p.fillRect(r, background);
    p.setPen(kLines);
    p.drawRect(r);
    p.setPen(text);
    const QRectF inner = r.adjusted(l.padding, 0, -l.padding, 0);
    using Editor = DataGrid::Column::Editor;
    // A check box column draws a box 55% of the row high at the cell's centre, with a tick when
    // checked, and no text.
    if (line.kind == GridReport::Kind::Data && col && col->editor() == Editor::CheckBox) {
        const double side = l.rowHeight * 0.55;
        const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        p.fillRect(box, Qt::white);
        if (style_.checks3d) {
            // Sunk into the page: dark above and left, light below and right.
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), side / 8));
            p.drawLine(box.bottomLeft(), box.topLeft());
            p.drawLine(box.topLeft(), box.topRight());
            p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), side / 8));
            p.drawLine(box.topRight(), box.bottomRight());
            p.drawLine(box.bottomRight(), box.bottomLeft());
        } else {
            p.setPen(QPen(Qt::black, side / 12));
            p.drawRect(box);
        }
        if (col->isChecked(cell.data(Qt::EditRole))) {
            p.setPen(QPen(Qt::black, side / 7));
            const QPointF mark[] = {box.topLeft() + QPointF(side * 0.2, side * 0.5),
                                    box.topLeft() + QPointF(side * 0.42, side * 0.75),
                                    box.topLeft() + QPointF(side * 0.8, side * 0.25)};
            p.drawPolyline(mark, 3);
        }
        return;
    }
    // Texts are taken by print position; a line with fewer cells leaves the rest blank.
    QString content = i < line.cells.size() ? line.cells[i] : QString();
    QRectF textRect = inner;
    // The value's description replaces the text only where the column shows descriptions; an icon
    // 80% of the row high goes at the left and the text starts after it.
    if (line.kind == GridReport::Kind::Data && col && col->editor() == Editor::ImageCombo) {
        const DataGrid::ImageItem* item = col->imageFor(cell.data(Qt::EditRole));
        content = item && col->showsDescription() ? item->description : QString();
        if (item && !item->icon.isNull()) {
            const double side = l.rowHeight * 0.8;
            const QRectF icon(inner.left(), r.center().y() - side / 2, side, side);
            p.drawPixmap(icon, item->icon.pixmap(64, 64), QRectF(0, 0, 64, 64));
            textRect.setLeft(icon.right() + l.padding);
        }
    }
    // An empty cell stays filled and outlined, with no text.
    if (content.isEmpty())
        return;
    // The model's horizontal alignment is kept, vertical is always centred, and group footer sums
    // are always right-aligned.
    Qt::Alignment align = Qt::AlignLeft;
    const QVariant a = cell.data(Qt::TextAlignmentRole);
    if (a.isValid())
        align = Qt::Alignment(a.toInt()) & Qt::AlignHorizontal_Mask;
    if (line.kind == GridReport::Kind::GroupFooter)
        align = Qt::AlignRight;
    const QFontMetricsF fm(p.font(), p.device());
    // Text is elided only when it is wider than its rectangle.
    if (fm.horizontalAdvance(content) > textRect.width())
        content = fm.elidedText(content, Qt::ElideRight, textRect.width());
    p.drawText(textRect, align | Qt::AlignVCenter, content);
}

void GridReportLink::drawFooter(QPainter& p, const Layout& l, double y) const
{
    drawBoldBand(p, l, y, Qt::AlignRight, [this](int column) { return grid_->footerText(column); });
}
