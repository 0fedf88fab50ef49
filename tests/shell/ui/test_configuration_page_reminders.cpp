// The reminders' settings on the configuration page: what the tab "Lembretes" shows, and what
// "Salvar" and "Cancelar" do with them.
#include "../ProfileFixture.h"
#include "WidgetByName.h"

#include "base/IniFile.h"
#include "shell/Autostart.h"
#include "shell/UserProfile.h"
#include "shell/ui/ConfigurationPage.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

#include <functional>
#include <memory>

namespace {

// The refused case must not end with this notice, because the saved-signal check relies on that.
const QString kSalvo = QStringLiteral("Salvo com sucesso");

// SetUp builds no page, so a test can write settings before open() builds one that reads them.
class ReminderSettingsTest : public ProfileFixture {
protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        dm.ibconfig.open();
        userProfile = std::make_unique<UserProfile>(dm.ibconfig);
    }
    // Each call replaces the page, so every case of SaveRefusesMovesOrKeeps starts from a page
    // built over the current settings file.
    void open() { page = std::make_unique<ConfigurationPage>(*userProfile, autostart); }

public:
    // Names are looked up inside tabLembretes only. The template is public because the case
    // lambdas call it through a ReminderSettingsTest reference, which the derived test's protected
    // access would not reach.
    template <class W>
    W* control(const char* name)
    {
        return widget<W>(*widget<QWidget>(*page, "tabLembretes"), name);
    }

protected:
    // Reads a key of the section lembretes. An absent key reads as empty, as the unchanged and
    // refused cases expect.
    static QString stored(const char* key)
    {
        return LerIni(QStringLiteral("lembretes"), QLatin1String(key));
    }

    Autostart autostart{[] { return true; }, [] { return true; }};
    std::unique_ptr<UserProfile> userProfile;
    std::unique_ptr<ConfigurationPage> page;
};

}  // namespace

// The tab shows the stored values; what cannot be read shows its default, without a message.
TEST_F(ReminderSettingsTest, TheTabShowsTheStoredSettingsAndDefaultsForUnreadableOnes)
{
    // One value of each kind: out of range (dias 45), not a time (hora 25:99), not a yes or no
    // (silencio), and readable ones.
    for (const auto& [key, value] : {std::pair{"dias", "45"},
                                     {"hora", "25:99"},
                                     {"silencio", "talvez"},
                                     {"receber", "S"},
                                     {"silencioDe", "22:30"},
                                     {"iconeContador", "N"}})
        GravarIni(QStringLiteral("lembretes"), QLatin1String(key), QLatin1String(value));
    open();
    auto* tabs = widget<QTabWidget>(*page, "cxPageControl1");
    EXPECT_EQ(tabs->tabText(tabs->count() - 1), "Lembretes");
    // A stored 45 shows the default 3 rather than being clamped, while a 45 set at the end is
    // clamped to 30.
    EXPECT_EQ(control<QSpinBox>("spnDias")->value(), 3);
    EXPECT_EQ(control<QTimeEdit>("edtHora")->time(), QTime(9, 0));
    // "talvez" cannot be read, so chkSilencio shows its default, checked.
    EXPECT_TRUE(control<QCheckBox>("chkSilencio")->isChecked());
    EXPECT_EQ(control<QTimeEdit>("edtSilencioDe")->time(), QTime(22, 30));
    EXPECT_TRUE(control<QCheckBox>("chkReceber")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkIconeContador")->isChecked());
    QStringList captions;
    for (const char* name : {"chkAtivo", "chkVencidas", "chkReceber", "chkSilencio",
                             "chkMostrarValores", "chkIconeContador"})
        captions << control<QCheckBox>(name)->text();
    EXPECT_EQ(captions, QStringList({"Avisar contas a pagar que vencem em até",
                                     "Avisar contas vencidas em aberto",
                                     "Avisar também valores a receber atrasados",
                                     "Não avisar entre", "Mostrar nomes e valores nos avisos",
                                     "Mostrar o número de contas vencidas no ícone da bandeja"}));
    EXPECT_EQ(control<QLabel>("lblNota")->text(),
              "Os avisos só aparecem enquanto o Tesourim está aberto (ele inicia com a sessão e "
              "fica na bandeja).");
    // The spin box takes no more days than the reminders look ahead.
    control<QSpinBox>("spnDias")->setValue(45);
    EXPECT_EQ(control<QSpinBox>("spnDias")->value(), 30);
    // None of the unreadable values raised a notice.
    EXPECT_TRUE(prompter.notices.isEmpty());
}

// "Salvar": quiet hours covering the whole day are refused before anything is saved; a daily hour
// inside the quiet hours is moved to their end and said so; settings left as they were are not
// written. "Cancelar" shows the stored ones again.
TEST_F(ReminderSettingsTest, SaveRefusesMovesOrKeeps)
{
    struct Case {
        const char* what;
        std::function<void(ReminderSettingsTest&)> edit;
        QStringList notices;
        QStringList keys;  // hora, silencioDe, dias as stored afterwards
    };
    // In the unchanged case the file gets none of these keys, and in the refused one dias 5 is not
    // written either.
    const Case cases[] = {
        {"unchanged", [](ReminderSettingsTest&) {}, {kSalvo}, {"", "", ""}},
        {"quiet all day",
         [](ReminderSettingsTest& t) {
             // The third case moves a late hour to 08:00, so the quiet hours end then; starting
             // them at 08:00 as well covers the whole day.
             t.control<QTimeEdit>("edtSilencioDe")->setTime(QTime(8, 0));
             t.control<QSpinBox>("spnDias")->setValue(5);
         },
         {QStringLiteral("O horário de silêncio não pode cobrir o dia todo; para não receber "
                         "avisos, desmarque 'Avisar contas…'.")},
         {"", "", ""}},
        {"daily hour in the quiet hours",
         [](ReminderSettingsTest& t) {
             // 23:15 lies inside the default quiet hours, which start at 21:00 as stored
             // afterwards. The daily hour moves to 08:00 and the save goes on, writing all three
             // keys.
             t.control<QTimeEdit>("edtHora")->setTime(QTime(23, 15));
             t.control<QSpinBox>("spnDias")->setValue(7);
         },
         {QStringLiteral("O aviso diário cai no horário de silêncio; será mostrado às 08:00."),
          kSalvo},
         {"08:00", "21:00", "7"}},
    };
    for (const Case& c : cases) {
        // Without a settings file each case starts from the defaults, and the stored keys show
        // only what its own save wrote.
        QFile::remove(ArquivoIni());
        prompter.notices.clear();
        open();
        // saved fires once when the notices end with kSalvo, and never on a refusal.
        QSignalSpy saved(page.get(), &ConfigurationPage::saved);
        c.edit(*this);
        widget<QPushButton>(*page, "btnOk")->click();
        EXPECT_EQ(prompter.notices, c.notices) << c.what;
        EXPECT_EQ(QStringList({stored("hora"), stored("silencioDe"), stored("dias")}), c.keys)
            << c.what;
        EXPECT_EQ(saved.size(), c.notices.endsWith(kSalvo) ? 1 : 0) << c.what;
        // A moved hour is also shown moved in edtHora.
        if (!c.keys.front().isEmpty()) {
            EXPECT_EQ(control<QTimeEdit>("edtHora")->time(), QTime(8, 0)) << c.what;
        }
    }

    // The last case stored dias 7, so Cancelar drops the unsaved 12 and shows 7 again.
    control<QSpinBox>("spnDias")->setValue(12);
    widget<QPushButton>(*page, "BitBtn1")->click();
    EXPECT_EQ(control<QSpinBox>("spnDias")->value(), 7);
}
