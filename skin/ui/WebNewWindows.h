// What a web page asks to show in a new window (a target="_blank" link,
// window.open) opens in the user's own browser: the programs have no
// browser windows of their own. Shared by Kestrova's navigation page and
// Cartwyn's pages.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWebEnginePage;

// The address a new-window request hands to the user's browser; empty for
// one that is not a web address (about:blank, javascript:, file:).
QString AddressForBrowser(const QUrl &url);

// Sends page's new-window requests to the browser through `open` (by
// default OpenInBrowser). A window opened empty (window.open('')) gets a
// hidden stand-in page that hands over the first web address the script
// sends it to (w.location.href = ...), then goes away; it also goes when
// the script closes it, or after a few minutes unused.
void SendNewWindowsToBrowser(QWebEnginePage *page, std::function<void(const QString &)> open = {});
