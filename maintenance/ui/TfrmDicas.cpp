/*
 * Builds a top-level tips window with a close strip over a picture that stretches to fill the
 * window. Each window opens maximised, with a centred normal size to return to, and deletes itself
 * when closed.
 */
#include "maintenance/ui/TfrmDicas.h"

#include "maintenance/HelpPages.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TfrmDicas::TfrmDicas(QWidget* parent) : QWidget(parent, Qt::Window)
{
    HelpPages::registerResources();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tesourim Dicas"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(6, 6, 6, 6);
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    strip->addWidget(btnFechar);
    strip->addStretch(1);
    layout->addLayout(strip);

    // Stretched over the rest of the window, whatever its size.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/ajuda/dicas.png")));
    Image1->setScaledContents(true);
    // With the Ignored size policy the picture's own size sets no minimum, so the window can
    // shrink below it and the label takes whatever room is left.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(Image1, 1);

    connect(btnFechar, &QPushButton::clicked, this, &QWidget::close);
}

TfrmDicas* TfrmDicas::showNew(QWidget* parent)
{
    auto* dicas = new TfrmDicas(parent);
    // Centred on the desktop for when it leaves the maximised state.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The size is three quarters of the available area: 1920 by 1040 gives 1440 by 780, which
        // is then centred in that area.
        dicas->resize(area.size() * 3 / 4);
        dicas->setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dicas->size(), area));
    }
    dicas->showMaximized();
    return dicas;
}
