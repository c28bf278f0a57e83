#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace harlock {

// The one place that decides what is a password in texts that leave the program's
// memory: monitor records, logs, command lines shown to the user and exports.
// Every password value is written as "*****".

// A name that holds a password: its last part (trailing digits and "_" aside) is
// PASSWORD, PASSWD or PWD in any case ("SEC$PASSWORD", "SSHPassword", "NEW_PWD2").
bool IsPasswordName(QStringView name);

// SQL and log text with the value after every password keyword masked: quoted in
// '…', "…" or a q'{…}' literal, after blanks, comments or "=", also when the text
// ends inside it ("PASSWORD 'x'" -> "PASSWORD '*****'"); and the rest of every
// line that assigns a value to a password name ("-- SEC$PASSWORD = 'x'").
QString MaskPasswords(const QString& text);

// Whether a command-line switch carries the login password in the next argument:
// "-p", "-pa" … "-password", "--password" (any case).
bool IsPasswordSwitch(const QString& argument);
// Whether a switch carries any password in the next argument: the login switches,
// "-pw", "-pwd", "-sep" and a lone "password".
bool IsSecretSwitch(const QString& argument);
// The arguments with every password value written as "*****": the argument after
// a secret switch, the value of "-password=x" forms, and passwords inside texts.
QStringList MaskArguments(const QStringList& arguments);

} // namespace harlock
