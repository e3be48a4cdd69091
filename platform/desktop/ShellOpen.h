#pragma once
// Opening a web address with the user's browser, through a seam so tests can
// see the request without starting a browser.
#include <QString>
#include <functional>

using TUrlOpener = std::function<void(const QString &address)>;

// Hands address to the opener in force; the result is not examined.
void ShellOpen(const QString &address);
// Installs opener in place of the desktop's browser; an empty one restores it.
void SetUrlOpener(TUrlOpener opener);
