#pragma once
#include <QString>

#include <cstdint>

// Why something failed, as a person reads it, in Portuguese: the system's error numbers, the ZIP
// library's error codes and the database engine's status, which would otherwise reach the user
// in English.
namespace FailureText {

// The cause behind a system error number (errno).
QString system(int code);

// The cause behind a ZIP library error code, with the system error number it carries (0: none).
QString zip(int code, int systemCode = 0);

// The cause behind a failed call of the database engine, from its status vector (ISC_STATUS*).
QString engine(const intptr_t* status);

}  // namespace FailureText
