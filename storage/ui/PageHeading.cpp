/*
 * Builds a list page's heading as a vertical stack: a flat navigator showing five buttons on top,
 * then a row with the bold title, any widgets the page adds, a gap and the print link, kept at the
 * left by a stretch. A click on the link is passed on as printRequested, and underPrintLink gives
 * the screen point just below it.
 */
#include "storage/ui/PageHeading.h"

#include "base/ui/LinkLabel.h"
#include "storage/RecordSet.h"
#include "storage/ui/RecordNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PageHeading::PageHeading(const QString& title, const QString& navigatorName,
                         const QString& printName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("heading"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    navigator_ = new RecordNavigator(this);
    navigator_->setObjectName(navigatorName);
    navigator_->setVisibleButtons({RecordNavigator::Insert, RecordNavigator::Delete,
                                   RecordNavigator::Edit, RecordNavigator::Post,
                                   RecordNavigator::Cancel});
    navigator_->setFlat(true);
    layout->addWidget(navigator_);

    auto* caption = new QLabel(title, this);
    caption->setObjectName(QStringLiteral("title"));
    QFont tf = caption->font();
    tf.setBold(true);
    // The title is four points larger than the label's font, so 9 points becomes 13.
    tf.setPointSize(tf.pointSize() + 4);
    caption->setFont(tf);
    print_ = new LinkLabel(QStringLiteral("Imprimir"), this);
    print_->setObjectName(printName);
    print_->setToolTip(
        QStringLiteral("Abre o Gerenciador de impressão com base nos dados na tela"));
    connect(print_, &LinkLabel::clicked, this, &PageHeading::printRequested);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(6, 2, 6, 2);
    titleRow->addWidget(caption);
    // This row stays empty until addBesideTitle fills it, and it sits between the title and the
    // link.
    besideTitle_ = new QHBoxLayout;
    titleRow->addLayout(besideTitle_);
    titleRow->addSpacing(20);
    titleRow->addWidget(print_);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);
}

void PageHeading::addBesideTitle(QWidget* widget)
{
    besideTitle_->addWidget(widget);
}

QPoint PageHeading::underPrintLink() const
{
    return print_->mapToGlobal(QPoint(0, print_->height()));
}
