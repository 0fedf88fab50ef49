/*
 * Builds the pivot grid widget: the dimension panel, a row with the summary caption and two combo
 * boxes, and a table view over a `PivotModel` of the cube. The combo boxes write the chosen
 * function and sub-function straight into the cube. Clicks on the table go to the model's
 * `toggle`. Whenever the model reports new spans, `applySpans` copies them onto the view and
 * resizes the label columns.
 */
#include "reports/ui/PivotGrid.h"

#include "reports/PivotCube.h"
#include "reports/ui/DimensionPanel.h"
#include "reports/ui/PivotModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QFontMetrics>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The width that shows the members of a label column whole, from 110 up to 320 pixels; captions
// spread over several columns do not count. The first thousand rows are measured.
int labelWidth(const PivotModel& model, const QFont& font, int column)
{
    // True when this row's cell in `column` lies under a span wider than one column, such as the
    // corner or total captions. Such text belongs to several columns and is not measured.
    auto spread = [&model, column](int row) {
        for (const PivotModel::Span& s : model.spans())
            if (s.columns > 1 && row >= s.row && row < s.row + s.rows && column >= s.column &&
                column < s.column + s.columns)
                return true;
        return false;
    };
    int width = 110;
    // Each cell is measured in its own font, using the model's bold caption font where one is set,
    // plus 12 pixels of margin. Rows past the thousandth are skipped.
    for (int r = 0; r < std::min(model.rowCount(), 1000); ++r) {
        if (spread(r))
            continue;
        const QModelIndex i = model.index(r, column);
        const QVariant cellFont = i.data(Qt::FontRole);
        const QFontMetrics metrics(cellFont.isValid() ? cellFont.value<QFont>() : font);
        width = std::max(width, metrics.horizontalAdvance(i.data().toString()) + 12);
    }
    return std::min(width, 320);
}
}  // namespace

PivotGrid::PivotGrid(PivotCube& cube, QWidget* parent)
    : QWidget(parent),
      dimensions(new DimensionPanel(cube, this)),
      summaryCaption(new QLabel(cube.measureCaption(), this)),
      functionBox(new QComboBox(this)),
      subFunctionBox(new QComboBox(this)),
      table(new QTableView(this)),
      cube_(cube),
      model_(new PivotModel(cube, this))
{
    dimensions->setObjectName(QStringLiteral("dimensions"));
    summaryCaption->setObjectName(QStringLiteral("summaryCaption"));
    functionBox->setObjectName(QStringLiteral("functionBox"));
    subFunctionBox->setObjectName(QStringLiteral("subFunctionBox"));
    table->setObjectName(QStringLiteral("table"));
    const QFont tahoma(QStringLiteral("Tahoma"), 8);
    QFont bold = tahoma;
    bold.setBold(true);
    summaryCaption->setFont(bold);
    functionBox->setFont(tahoma);
    subFunctionBox->setFont(tahoma);
    functionBox->addItems(PivotCube::functionNames());
    subFunctionBox->addItems(PivotCube::subFunctionNames());
    // The combo indices are taken to follow the enum order. The current values are set before the
    // signals are connected, so filling the boxes does not write back into the cube.
    functionBox->setCurrentIndex(int(cube.function()));
    subFunctionBox->setCurrentIndex(int(cube.subFunction()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(dimensions);
    auto* summary = new QHBoxLayout;
    summary->addWidget(summaryCaption);
    summary->addWidget(functionBox);
    summary->addWidget(subFunctionBox);
    summary->addStretch(1);
    column->addLayout(summary);
    column->addWidget(table, 1);

    table->setModel(model_);
    table->setFont(tahoma);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // Rows are the font's height plus 6 pixels, since the vertical header that would size them is
    // hidden.
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(tahoma).height() + 6);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setWordWrap(false);

    connect(functionBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { cube_.setFunction(PivotCube::Function(i)); });
    connect(subFunctionBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { cube_.setSubFunction(PivotCube::SubFunction(i)); });
    // `toggle`'s result is ignored; an expanded or collapsed member changes the cube, which
    // reaches the view through the model.
    connect(table, &QTableView::clicked, model_, &PivotModel::toggle);
    connect(model_, &PivotModel::spansChanged, this, &PivotGrid::applySpans);
    // The model already laid itself out in its constructor, before this connection existed, so its
    // first spans are applied here.
    applySpans();
}

void PivotGrid::applySpans()
{
    // Old spans are cleared first; otherwise spans from a larger layout would stay on the view.
    table->clearSpans();
    for (const PivotModel::Span& s : model_->spans())
        table->setSpan(s.row, s.column, s.rows, s.columns);
    // The label columns fit their members, so that a counterparty's name is read whole; a very
    // long one is cut at a width that leaves room for the values.
    for (int c = 0; c < model_->labelColumns(); ++c)
        table->setColumnWidth(c, labelWidth(*model_, table->font(), c));
}
