#include "base/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InterfaceLanguage::install()
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    // The desktop's own dialogs would follow the desktop's language and escape the tests.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    static QTranslator* qt = nullptr;
    if (qt)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qt_pt_BR" names the catalogues of every Qt module the system has translated.
    if (!translator->load(brazil, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    qt = translator;
    return true;
}
