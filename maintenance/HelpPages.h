#pragma once
#include <QString>
#include <QUrl>

// The program's pages and its support address, kept in one place. The program has no public site
// yet: its home page is the user guide shipped inside it and its forum page (the home page's
// address followed by "forum") the shipped page of questions and answers. Once a public site
// exists, kHomePageAddress becomes its address and the rest follows.
namespace HelpPages {

inline constexpr char kHomePageAddress[] = "qrc:/ajuda/";
inline constexpr char kSupportEmail[] = "suporte@tesourim.example";

QUrl homePage();
QUrl forumPage();

// True for an address of the pages shipped with the program.
bool isShipped(const QUrl& address);

// The resource file behind a shipped address, as a web server would serve it: a folder gives its
// index.html, a name without a suffix its .html page. Empty when nothing is shipped there.
QString shippedFile(const QUrl& address);

// An address the system's web browser can open: a shipped page is copied, with its companions,
// into the user's cache folder and given as that file; any other address is returned unchanged
// (also when the copy fails).
QUrl forSystemBrowser(const QUrl& address);

// Makes the shipped pages and pictures reachable; safe to call more than once.
void registerResources();

}  // namespace HelpPages
