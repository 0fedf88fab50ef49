// The password scrambler, and scrambled passwords stored in the database.
#include "ProfileFixture.h"

#include "shell/Embaralhar.h"

#include <QByteArray>
#include <gtest/gtest.h>

TEST(Embaralhar, EveryByteBecomesKeyMinusOneMinusItself)
{
    QByteArray all;
    for (int c = 0; c < 256; ++c)
        all.append(char(c));
    for (const quint16 chave : {quint16(0), kPasswordKey, quint16(0x1234), quint16(0xFFFF)}) {
        const int k = chave & 0xFF;
        const QByteArray once = Embaralhar(all, chave);
        ASSERT_EQ(once.size(), 256);
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(quint8(once[c]), quint8((k - 1 - c) & 0xFF)) << "key " << chave << " c " << c;
        EXPECT_EQ(Embaralhar(once, chave), all) << chave;
    }
    EXPECT_TRUE(Embaralhar(QByteArray(), kPasswordKey).isEmpty());
    EXPECT_TRUE(Embaralhar(QString(), kPasswordKey).isEmpty());
}

TEST_F(ProfileFixture, ScrambledPasswordsSurviveTheDatabase)
{
    // The program's key turns printable characters into Latin-1 letters and back, all of which
    // the database's character set holds.
    const QString senhas[] = {QStringLiteral(" !~Zz09"), QStringLiteral("çãé ÿ"),
                              QStringLiteral("a'b\"c"), QStringLiteral("          ")};
    for (const QString& senha : senhas) {
        profile(QStringLiteral("Maria"), senha, QStringLiteral("1"));
        const QString stored = db.scalar("select SENHA from USUARIO").toString();
        EXPECT_EQ(stored.size(), senha.size());
        EXPECT_EQ(Embaralhar(stored, kPasswordKey), senha) << senha.toStdString();
    }
}
