#pragma once

#include <QString>
#include <QUrl>

namespace quorvane {

// The web address a list item or a typed text stands for: an http or https address, or a
// text without a scheme that names a host ("example.com/a", "localhost:8080/") with
// "http://" in front. Empty for anything else: another scheme (file:, ftp:, javascript:,
// mailto:), plain words, or a text that begins with "-" and so would reach a program as
// an option.
QUrl webAddress(const QString &text);

// "mailto:" in any letter case at the start.
bool isMailAddress(const QString &text);

// The scheme the text names, in lower case ("javascript" of "JavaScript:x"); empty when it
// names none (a colon before a port number is no scheme's).
QString schemeOf(const QString &text);

// The text of the box or status line that refuses a text that is no web address.
QString notAWebAddress(const QString &text);

} // namespace quorvane
