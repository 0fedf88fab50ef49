#pragma once
// Tests reach a window's widgets the way the program names them: by object name.
#include <QList>
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

// The one object of type W named `objectName` among the children of `root`, at any depth. A
// missing or ambiguous name ends the test with a failure that says what was looked for and where.
template <class W>
W* widget(const QObject& root, const char* objectName)
{
    const QList<W*> found = root.findChildren<W*>(QString::fromLatin1(objectName));
    if (found.size() == 1)
        return found.front();
    throw std::runtime_error(std::string(found.isEmpty() ? "no " : "more than one ") +
                             W::staticMetaObject.className() + " named \"" + objectName +
                             "\" under " + root.metaObject()->className() + " \"" +
                             root.objectName().toStdString() + "\"");
}
