#pragma once
#include <QString>
#include <QStringList>

class Database;

// The user profile as the login reads it (`ibUsuario`): the name, the scrambled password and the
// switch of the password gate, from the first profile row of the database open now.
class LoginProfile {
public:
    enum class Check { Accepted, WrongUser, WrongPassword };

    static const QStringList& statement();

    // Reads the first profile row through the connection's shared transaction. No row reads as
    // an empty profile with the gate off. Throws DatabaseError when the database refuses.
    void read(Database& db);

    bool present() const { return present_; }
    // The gate is on when ATIVAR_CONTROLE_USUARIO is exactly 1.
    bool gateOn() const { return gateSwitch_ == 1; }

    // Names compare in upper case without trimming; the password exactly, after unscrambling.
    Check check(const QString& user, const QString& password) const;
    // The check as the "OK" button makes it: a wrong name or password is told to the user.
    // Answers true when both are right.
    bool confirm(const QString& user, const QString& password) const;

private:
    bool present_ = false;
    QString name_;
    QString password_;
    int gateSwitch_ = 0;
};
