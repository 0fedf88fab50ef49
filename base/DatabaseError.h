#pragma once
#include <QString>
#include <stdexcept>

// An error reported by the database or by the data layer, carrying the text shown to the user.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& text, bool connectionLost = false)
        : std::runtime_error(text.toStdString()), text_(text), connectionLost_(connectionLost)
    {
    }
    const QString& text() const { return text_; }
    // The connection to the database server is gone: nothing more can be done on it until the
    // program connects again.
    bool connectionLost() const { return connectionLost_; }

private:
    QString text_;
    bool connectionLost_;
};
