#pragma once

#include <QByteArray>
#include <QString>

namespace devservice {

// The Windows program served as the demo assistants and the installer stand-in: the one in
// `file` when given, else (in the Windows build) the one built with the service, else nothing
// (the service then serves shell scripts).
QByteArray windowsDemoProgram(const QString& file);

// The program with the trailer it reads at start: the log file it appends to and the text of
// its line. Every assistant's file differs by it, as its size and MD5 should.
QByteArray withDemoTrailer(const QByteArray& program, const QString& logName, const QString& text);

}  // namespace devservice
