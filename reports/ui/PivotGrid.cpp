#include "reports/ui/PivotGrid.h"

#include "reports/PivotCube.h"
#include "reports/ui/DimensionPanel.h"
#include "reports/ui/PivotModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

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
    const QFont tahoma(QStringLiteral("Tahoma"), 8);
    QFont bold = tahoma;
    bold.setBold(true);
    summaryCaption->setFont(bold);
    functionBox->setFont(tahoma);
    subFunctionBox->setFont(tahoma);
    functionBox->addItems(PivotCube::functionNames());
    subFunctionBox->addItems(PivotCube::subFunctionNames());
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
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(tahoma).height() + 6);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setWordWrap(false);

    connect(functionBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { cube_.setFunction(PivotCube::Function(i)); });
    connect(subFunctionBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { cube_.setSubFunction(PivotCube::SubFunction(i)); });
    connect(table, &QTableView::clicked, model_, &PivotModel::toggle);
    connect(model_, &PivotModel::spansChanged, this, &PivotGrid::applySpans);
    applySpans();
}

void PivotGrid::applySpans()
{
    table->clearSpans();
    for (const PivotModel::Span& s : model_->spans())
        table->setSpan(s.row, s.column, s.rows, s.columns);
    for (int c = 0; c < model_->labelColumns(); ++c)
        table->setColumnWidth(c, 110);
}
