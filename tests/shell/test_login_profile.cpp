// The login's check of the profile stored in the database.
#include "ProfileFixture.h"

#include "shell/LoginProfile.h"

#include <gtest/gtest.h>

TEST_F(ProfileFixture, LoginChecksNameInCapitalsAndPasswordExactly)
{
    profile(QStringLiteral("Maria"), QStringLiteral("Segredo"), QStringLiteral("1"));
    LoginProfile p;
    p.read(dm.IBDatabase);
    EXPECT_TRUE(p.present());
    EXPECT_TRUE(p.gateOn());
    using C = LoginProfile::Check;
    // The name is matched without regard to case but untrimmed, so a blank on either side is a
    // wrong user; the password must match exactly, case and trailing blank included. An empty pair
    // is a wrong user, so the name is judged before the password.
    const struct {
        const char* usuario;
        const char* senha;
        C expected;
        const char* message;
    } cases[] = {
        {"MARIA", "Segredo", C::Accepted, nullptr},
        {"maria", "Segredo", C::Accepted, nullptr},
        {"Maria ", "Segredo", C::WrongUser, "Usuario Incorreto!"},
        {" Maria", "Segredo", C::WrongUser, "Usuario Incorreto!"},
        {"", "", C::WrongUser, "Usuario Incorreto!"},
        {"Maria", "SEGREDO", C::WrongPassword, "Senha Incorreta!"},
        {"Maria", "Segredo ", C::WrongPassword, "Senha Incorreta!"},
        {"Maria", "", C::WrongPassword, "Senha Incorreta!"},
    };
    for (const auto& c : cases) {
        // Clearing first keeps each case's notices apart: between check and confirm a rejection
        // leaves exactly its one message and an acceptance leaves none.
        prompter.notices.clear();
        EXPECT_EQ(p.check(c.usuario, c.senha), c.expected) << c.usuario << "/" << c.senha;
        EXPECT_EQ(p.confirm(c.usuario, c.senha), c.expected == C::Accepted);
        EXPECT_EQ(prompter.notices, c.message ? QStringList{c.message} : QStringList())
            << c.usuario << "/" << c.senha;
    }
}

TEST_F(ProfileFixture, GateIsOnOnlyForExactlyOne)
{
    LoginProfile p;
    p.read(dm.IBDatabase);  // no profile row
    EXPECT_FALSE(p.present());
    EXPECT_FALSE(p.gateOn());
    const struct {
        const char* ativar;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"null", false}};
    for (const auto& c : cases) {
        profile(QStringLiteral("Maria"), QStringLiteral("x"), QString::fromLatin1(c.ativar));
        p.read(dm.IBDatabase);
        EXPECT_EQ(p.gateOn(), c.on) << c.ativar;
    }
}
