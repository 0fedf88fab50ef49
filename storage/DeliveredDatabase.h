#pragma once
#include <QString>

// Creates the database the program is delivered with (entries, standard entries, entry types and
// counterparties, their generators and the entry types "P", "R" and "E") in a new file.
// Never touches an existing file. Throws DatabaseError when the engine refuses; a half-made file
// is removed again. `characterSet` is the database's default character set.
void createDeliveredDatabase(const QString& path, const char* characterSet = "WIN1252");

// The creation script as single statements, in order.
QStringList deliveredStatements();
