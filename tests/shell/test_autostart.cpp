// The start with the user's session: the entry registered at the first start and by the
// configuration page's buttons.
#include "ScriptedPrompter.h"
#include "WidgetByName.h"
#include "TempDatabase.h"
#include "TestDesktop.h"

#include "base/IniFile.h"
#include "shell/Autostart.h"
#include "shell/UserProfile.h"
#include "shell/ui/ConfigurationPage.h"
#include "storage/DataModule.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestDesktop::installed().setExecutablePath(folder.path() + QStringLiteral("/tesourim"));
    }
    void TearDown() override { TestDesktop::installed().setExecutablePath(QString()); }

    QTemporaryDir folder;
    ScriptedPrompter prompter;
    int registered = 0;
    int removed = 0;
    bool canRegister = true;
    bool canRemove = true;
    bool present = false;  // the entry
    Autostart autostart{[this] {
                            ++registered;
                            present = present || canRegister;
                            return canRegister;
                        },
                        [this] {
                            ++removed;
                            present = present && !canRemove;
                            return canRemove;
                        },
                        [this] { return present; }};
};

}  // namespace

TEST_F(AutostartTest, FirstStartRegistersOnceAndARemovalIsNotUndone)
{
    autostart.registerAtFirstStart();
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(LerIni("PRI", "INICIA"), "S");
    autostart.removeEntry();
    EXPECT_EQ(prompter.notices, QStringList{"Registro foi apagado com sucesso!"});
    EXPECT_EQ(LerIni("PRI", "INICIA"), "S");
    autostart.registerAtFirstStart();
    autostart.registerAtFirstStart();
    EXPECT_EQ(registered, 1);
}

TEST_F(AutostartTest, FailuresToRegisterAreSilentAndTriedAgainAtTheNextStart)
{
    // The entry cannot be written.
    canRegister = false;
    autostart.registerAtFirstStart();
    EXPECT_EQ(LerIni("PRI", "INICIA"), "");
    EXPECT_FALSE(QFile::exists(ArquivoIni()));
    // The entry is written but the settings file cannot be.
    canRegister = true;
    ASSERT_TRUE(QDir().mkdir(ArquivoIni()));
    autostart.registerAtFirstStart();
    EXPECT_EQ(registered, 2);
    ASSERT_TRUE(QDir().rmdir(ArquivoIni()));
    // The next start tries again and succeeds.
    autostart.registerAtFirstStart();
    EXPECT_EQ(registered, 3);
    EXPECT_EQ(LerIni("PRI", "INICIA"), "S");
    // A desktop step that throws is a failure like any other.
    Autostart throwing([]() -> bool { throw std::runtime_error("sem permissão"); },
                       []() -> bool { throw std::runtime_error("sem permissão"); });
    EXPECT_FALSE(throwing.registerEntry());
    throwing.removeEntry();
    EXPECT_EQ(prompter.notices, QStringList{"Erro ao apagar registro!"});
    EXPECT_TRUE(prompter.errors.isEmpty());
}

TEST_F(AutostartTest, ButtonsRegisterSilentlyReportTheRemovalAndShowTheStateInForce)
{
    TempDatabase db;
    DataModule dm;
    dm.openDatabase(QString());
    dm.ibconfig.open();
    UserProfile profile(dm.ibconfig);
    ConfigurationPage page(profile, autostart);
    auto* on = widget<QPushButton>(page, "Button1");
    auto* off = widget<QPushButton>(page, "Button2");
    auto* state = widget<QLabel>(page, "lblAutostart");
    // The button of the state in force is the pressed one, and the line says it in words.
    auto expectState = [&](bool starts) {
        EXPECT_EQ(on->isChecked(), starts);
        EXPECT_EQ(off->isChecked(), !starts);
        EXPECT_EQ(state->text(), starts ? "Agora: o Tesourim inicia junto com a sessão."
                                        : "Agora: o Tesourim não inicia com a sessão.");
    };
    page.show();
    expectState(false);
    GravarIni("PRI", "INICIA", "S");
    on->click();  // registers again even though it was done once
    EXPECT_EQ(registered, 1);
    EXPECT_TRUE(prompter.notices.isEmpty());
    expectState(true);
    canRemove = false;
    off->click();
    EXPECT_EQ(prompter.notices, QStringList{"Erro ao apagar registro!"});
    expectState(true);
    canRemove = true;
    off->click();
    EXPECT_EQ(prompter.notices.last(), "Registro foi apagado com sucesso!");
    EXPECT_EQ(removed, 2);
    expectState(false);
}
