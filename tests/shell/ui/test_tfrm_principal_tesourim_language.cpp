// Every window and dialog of the program speaks Portuguese, Qt's own included: the main window's
// pages and sub-pages, its menus, and every window that its menu items and links open, with the
// dialogs those open in turn (the print preview's page set-up and print dialogs, the save dialog
// of the export) and the context menus of their text boxes. A word of the English word list that
// the Portuguese one lacks fails the test, unless the program names it so on purpose.
#include "TempDatabase.h"
#include "WidgetByName.h"

#include "base/InterfaceLanguage.h"
#include "base/ui/FileDialogLanguage.h"
#include "base/ui/LinkLabel.h"
#include "shell/Core.h"
#include "shell/ui/DialogPrompter.h"
#include "shell/ui/TfrmLogin.h"
#include "shell/ui/TfrmPrincipalTesourim.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The words of a system word list, in lower case.
QSet<QString> wordList(const char* path)
{
    QSet<QString> words;
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return words;
    while (!f.atEnd())
        words.insert(QString::fromUtf8(f.readLine()).trimmed().toLower());
    return words;
}

// Tells English words from Portuguese ones by the two word lists Debian ships.
class EnglishWords {
public:
    EnglishWords()
        : english_(wordList("/usr/share/dict/american-english")),
          portuguese_(wordList("/usr/share/dict/brazilian"))
    {
    }
    bool ready() const { return !english_.isEmpty() && !portuguese_.isEmpty(); }

    // The English words of a caption; empty when it is Portuguese or a name the program gives
    // in English on purpose.
    QStringList in(QString text) const
    {
        // The names the program keeps as they are known: the pivot's functions and
        // sub-functions, the pivot chart's hints, and words taken into the program's Portuguese.
        static const QSet<QString> names = {
            "Sum", "Count", "Average", "Min", "Max", "Variance", "Standard deviation",
            "Average deviation", "Skewness", "Kurtosis", "Median", "Agg. value", "Row rank",
            "Col rank", "% ROW", "% COL", "Prev. row compare", "Prev. col compare",
            "Row cumul. Sum", "Col cumul. Sum", "Use rows", "Use columns", "Highest values is hot",
            "Lowest values is hot", "Sorting like in the grid", "Sorting by names",
            "Sorting by values", "Bar series", "Line series", "Horizontal bar series",
            "Point series", "Pie series", "Area series",
            // Captions the program writes without their accents.
            "Area", "Replicar Mes"};
        // English words Brazilians use as they are, and the names of paper sizes.
        static const QSet<QString> borrowed = {
            "backup", "backups",  "excel",    "status",  "software", "freeware",
            "mail",   "online",   "on-line",  "login",   "link",     "internet",
            "layout", "tesourim", "firebird", "premium", "pdf",      "xlsx",
            "ansi",   "plus",     "monarch",  "chou"};
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        // A path names the user's files, not the program's words.
        if (names.contains(text) || text.startsWith(QLatin1Char('/')))
            return {};
        // Nor do addresses.
        static const QRegularExpression address(QStringLiteral("\\S+@\\S+|\\w+:/\\S+"));
        text.remove(address);
        static const QRegularExpression word(QStringLiteral("\\p{L}+(?:-\\p{L}+)*"));
        QStringList found;
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString w = it.next().captured().toLower();
            if (w.size() < 3 || borrowed.contains(w))
                continue;
            if (english_.contains(w) && !portuguese_.contains(w))
                found << w;
        }
        return found;
    }

private:
    QSet<QString> english_;
    QSet<QString> portuguese_;
};

QString plain(const QString& text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// The captions a person can read in a window: labels, buttons, group and tab titles, list
// headers, the items of drop-down lists, menus and tool bars, the lists of Qt's dialogs, and the
// context menus of its text boxes.
QStringList captionsOf(QWidget* window)
{
    QStringList out;
    out << window->windowTitle();
    auto actions = [&out](const QList<QAction*>& list) {
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& l) {
            for (QAction* a : l) {
                out << a->text();
                if (a->menu())
                    walk(a->menu()->actions());
            }
        };
        walk(list);
    };
    const bool fileDialog = qobject_cast<QFileDialog*>(window);
    const bool qtDialog = fileDialog || qobject_cast<QPrintDialog*>(window) ||
                          qobject_cast<QPageSetupDialog*>(window) ||
                          qobject_cast<QPrintPreviewDialog*>(window);
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (auto* l = qobject_cast<QLabel*>(w))
            out << plain(l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            out << b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            out << g->title();
        else if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                out << t->tabText(i);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        else if (auto* h = qobject_cast<QHeaderView*>(w)) {
            if (h->model())
                for (int s = 0; s < h->count(); ++s)
                    if (!h->isSectionHidden(s))
                        out << h->model()->headerData(s, h->orientation()).toString();
        } else if (auto* m = qobject_cast<QMenuBar*>(w))
            actions(m->actions());
        else if (auto* m = qobject_cast<QMenu*>(w))
            actions(m->actions());
        else if (auto* t = qobject_cast<QToolBar*>(w))
            actions(t->actions());
        // What Qt's dialogs list (folders, file types, sizes) is Qt's text as well.
        // The first column of a file dialog's lists holds the names of the user's files.
        if (qtDialog)
            if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model())
                for (int r = 0; r < std::min(v->model()->rowCount(v->rootIndex()), 30); ++r)
                    for (int c = fileDialog ? 1 : 0; c < v->model()->columnCount(v->rootIndex());
                         ++c)
                        out << v->model()->index(r, c, v->rootIndex()).data().toString();
        std::unique_ptr<QMenu> context;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            context.reset(e->createStandardContextMenu());
        else if (auto* e = qobject_cast<QTextEdit*>(w))
            context.reset(e->createStandardContextMenu());
        else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
            context.reset(e->createStandardContextMenu());
        if (context)
            actions(context->actions());
    }
    return out;
}

// Looks at every window that opens while it lives, records its English captions, then closes
// it; a print preview first opens its own dialogs (page set-up, print) from its tool bar.
class WindowWatch : public QObject {
public:
    WindowWatch(QWidget* main, const EnglishWords& english) : main_(main), english_(english)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { sweep(); });
        timer_.start(30);
    }

    // Checks a window (or the main window as it stands) and records what it found.
    void check(QWidget* window, const QString& where)
    {
        seenWindows << where;
        for (const QString& caption : captionsOf(window)) {
            const QStringList words = english_.in(caption);
            if (!words.isEmpty())
                findings << QStringLiteral("%1: \"%2\" (%3)").arg(where, caption, words.join(", "));
        }
    }
    // Closes the windows left open without a loop of their own (the tips).
    void sweep()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == main_ || !w->isVisible() || handled_.contains(w))
                continue;
            handled_.insert(w);
            // A window made later at the same address (a dialog on the stack) is a new one.
            connect(w, &QObject::destroyed, this, [this, w] { handled_.remove(w); });
            const QString where = QString::fromLatin1(w->metaObject()->className()) +
                                  QStringLiteral(" \"") + w->windowTitle() + QLatin1Char('"');
            check(w, where);
            QPointer<QWidget> window(w);
            QTimer::singleShot(0, this, [this, window] {
                if (window)
                    explore(window);
            });
        }
    }

    QStringList findings;
    QStringList seenWindows;

private:
    void explore(QWidget* w)
    {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w)) {
            // Every tool of the preview, the page set-up and the print dialog among them.
            QList<QAction*> tools;
            for (QToolBar* bar : preview->findChildren<QToolBar*>())
                tools << bar->actions();
            runTools(preview, tools, 0);
            return;
        }
        close(w);
    }
    void runTools(QPointer<QPrintPreviewDialog> preview, QList<QAction*> tools, int next)
    {
        if (!preview)
            return;
        if (next >= tools.size()) {
            preview->reject();
            return;
        }
        QTimer::singleShot(0, this, [this, preview, tools, next] {
            if (!preview)
                return;
            if (!tools.at(next)->isSeparator() && tools.at(next)->isEnabled())
                tools.at(next)->trigger();
            runTools(preview, tools, next + 1);
        });
    }
    static void close(QWidget* w)
    {
        if (auto* menu = qobject_cast<QMenu*>(w))
            menu->close();
        else if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    }

    QWidget* main_;
    const EnglishWords& english_;
    QTimer timer_;
    QSet<QWidget*> handled_;
};

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the program starts.
        ASSERT_TRUE(InterfaceLanguage::install()) << "Qt's Portuguese translations are missing";
        FileDialogLanguage::install();
        Prompter::install(&prompter);
        db.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana Souza')",
                 "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
                 "EFETIVADO, BANCO) values (1, 1, 'P', current_date, 1234.5, 'Aluguel', 'N', 1)",
                 "set generator GEN_TITULOS_ID to 1", "set generator GEN_FORNECEDOR_ID to 1"});
        core = std::make_unique<Core>();
        w = std::make_unique<TfrmPrincipalTesourim>(*core);
        ASSERT_TRUE(w->FormCreate());
        w->resize(1366, 768);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        w.reset();
        core.reset();
        Prompter::install(nullptr);
    }

    // Shows every tab of every tab control under `root`, one after the other, checking the main
    // window at each.
    void walkTabs(QWidget* root, WindowWatch& watch, const QString& where)
    {
        for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
            if (tabs->parentWidget() && tabs->parentWidget()->window() != w.get())
                continue;
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                watch.check(w.get(), where + QStringLiteral(" › ") + tabs->tabText(i));
            }
        }
    }

    TempDatabase db;
    DialogPrompter prompter;
    std::unique_ptr<Core> core;
    std::unique_ptr<TfrmPrincipalTesourim> w;
};

TEST_F(LanguageTest, EveryWindowAndDialogSpeaksPortuguese)
{
    const EnglishWords english;
    ASSERT_TRUE(english.ready()) << "the word lists (wamerican, wbrazilian) are missing";
    // The detector itself: Qt's English captions are caught, Portuguese ones pass.
    EXPECT_EQ(english.in("&Save As"), QStringList({"save"}));
    EXPECT_EQ(english.in("Look in:"), QStringList({"look"}));
    EXPECT_TRUE(english.in("Salvar como").isEmpty());
    EXPECT_TRUE(english.in("Fazer Backup").isEmpty());
    EXPECT_EQ(english.in("13 Dec 2026 12:26"), QStringList({"dec"}));
    EXPECT_TRUE(english.in("envie para suporte@tesourim.example").isEmpty());

    WindowWatch watch(w.get(), english);
    // The pages with their sub-pages.
    auto* pages = widget<QTabWidget>(*w, "cxpagecontrol2");
    for (int p = 0; p < pages->count(); ++p) {
        pages->setCurrentIndex(p);
        QApplication::processEvents();
        watch.check(w.get(), pages->tabText(p));
        walkTabs(pages->widget(p), watch, pages->tabText(p));
    }
    // Every menu item but the two that leave the window, then every link of every page: each
    // opens what it opens, and the watch looks at it and closes it.
    for (QAction* menu : w->menuBar()->actions())
        for (QAction* item : menu->menu()->actions()) {
            if (item->isSeparator() || item->text() == QLatin1String("Sair") ||
                item->text() == QLatin1String("Finalisar Sistema Tesourim"))
                continue;
            item->trigger();
            QApplication::processEvents();
            watch.sweep();
        }
    QSet<LinkLabel*> clicked;
    for (int p = 0; p < pages->count(); ++p) {
        pages->setCurrentIndex(p);
        QApplication::processEvents();
        for (LinkLabel* link : w->findChildren<LinkLabel*>()) {
            if (!link->isVisible() || clicked.contains(link))
                continue;
            clicked.insert(link);
            QTest::mouseClick(link, Qt::LeftButton);
            QApplication::processEvents();
            watch.sweep();
        }
    }
    QTest::qWait(100);
    watch.sweep();
    // The login window, which only the password gate shows.
    TfrmLogin login([this]() -> Database& { return core->data.IBDatabase; });
    watch.check(&login, QStringLiteral("TfrmLogin"));

    // The windows the walk met: the ones the program has, Qt's own among them.
    const QString met = watch.seenWindows.join('\n');
    for (const char* kind : {"TfrmZIP", "TfrmDicas", "TfrmSobre", "TFrmStatusCpr",
                             "Tfrmtransferenci", "TfrmTarifa", "TfrmLogin", "QPrintPreviewDialog",
                             "QPrintDialog", "QPageSetupDialog", "QFileDialog", "TfrmMensagem"})
        EXPECT_TRUE(met.contains(QString::fromLatin1(kind))) << kind << "\n" << met.toStdString();
    EXPECT_TRUE(watch.findings.isEmpty()) << watch.findings.join('\n').toStdString();
}

}  // namespace
