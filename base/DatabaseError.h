#pragma once
#include <QString>
#include <stdexcept>

// An error reported by the database or by the data layer, carrying the text shown to the user.
class DatabaseError : public std::runtime_error {
public:
    // What another connection's work did to this one's statement, when that is the cause.
    enum class Cause {
        Other,
        // The row was changed or locked by another transaction (update conflict, deadlock).
        Conflict,
        // A primary key or unique index already holds the value.
        DuplicateKey,
    };

    explicit DatabaseError(const QString& text, bool connectionLost = false,
                           Cause cause = Cause::Other)
        : std::runtime_error(text.toStdString()),
          text_(text),
          connectionLost_(connectionLost),
          cause_(cause)
    {
    }
    const QString& text() const { return text_; }
    // The connection to the database server is gone: nothing more can be done on it until the
    // program connects again.
    bool connectionLost() const { return connectionLost_; }
    Cause cause() const { return cause_; }

private:
    QString text_;
    bool connectionLost_;
    Cause cause_;
};
