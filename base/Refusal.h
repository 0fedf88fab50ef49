#pragma once
#include <QString>
#include <exception>

// A value or a change the data layer refuses for a reason the user reads in a plain notice (an
// amount beyond the largest one kept exactly, say). It stops the operation like Abort, but the
// notice is told by whoever started the operation, at the window's edge: the data layer never
// shows it itself.
class Refusal : public std::exception {
public:
    explicit Refusal(const QString& text) : text_(text), what_(text.toStdString()) {}
    const QString& text() const { return text_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString text_;
    std::string what_;
};
