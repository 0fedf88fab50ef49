#pragma once
#include <QString>

#include <functional>

class RecordSet;

// The user profile kept in the one row of USUARIO, edited through `ibconfig`: its new-row and
// edit handlers and the save of the configuration page, with the database server's address.
class UserProfile {
public:
    // Attaches the profile's handlers to `ibconfig`; they are detached again on destruction.
    explicit UserProfile(RecordSet& ibconfig);
    ~UserProfile();
    UserProfile(const UserProfile&) = delete;
    UserProfile& operator=(const UserProfile&) = delete;

    RecordSet& ibconfig() const { return rs_; }

    // A new profile row: code 1, password gate off.
    void ibconfigAfterInsert(RecordSet& rs);
    // An edit begins: the stored (scrambled) password goes to the confirmation box.
    void ibconfigBeforeEdit(RecordSet& rs);
    // Where the confirmation box is filled.
    std::function<void(const QString& storedPassword)> fillConfirmation;

    // The boxes of the page as the user left them.
    struct Boxes {
        QString server;
        QString name;
        QString password;
        QString confirmation;
    };
    // "Salvar": stores the server address, checks the name and the password when the gate is on,
    // scrambles a new password, posts and commits the profile. Every outcome is told to the user;
    // answers true when the save ran to its end. A stop leaves the pending change open.
    bool save(const Boxes& boxes);
    // "Cancelar": drops the pending change of the profile.
    void cancel();

private:
    bool passwordChanged() const;

    RecordSet& rs_;
};
