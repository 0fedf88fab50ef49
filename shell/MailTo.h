#pragma once
#include <QString>
#include <QUrl>

// The support address that receives the errors users choose to mail from the message window.
QString supportAddress();

// The "mailto:" address that carries an error text to support: subject " Erro ", the text as
// the body with every line ended by CR LF and every double quote removed. Subject and body are
// percent-encoded, so "&", "#", "?", "%", "+", line breaks and accented letters reach the mail
// program intact.
QUrl errorMailto(const QString& text);
