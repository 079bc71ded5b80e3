/*
 * Supplies the Windows program that the catalog serves, taken from a named file, else from an
 * embedded copy, else empty. withDemoTrailer appends one line naming the log file and the text.
 */
#include "demo_program.h"

#include <QFile>

namespace devservice {

#ifdef DEVSERVICE_EMBEDDED_DEMO_PROGRAM
extern const unsigned char kDemoProgram[];
extern const unsigned long long kDemoProgram_size;
#endif

QByteArray windowsDemoProgram(const QString& file) {
    if (!file.isEmpty()) {
        QFile f(file);
        // An unreadable file gives an empty array; it never falls back to the embedded copy.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
#ifdef DEVSERVICE_EMBEDDED_DEMO_PROGRAM
    return QByteArray(reinterpret_cast<const char*>(kDemoProgram),
                      static_cast<qsizetype>(kDemoProgram_size));
#else
    return {};
#endif
}

QByteArray withDemoTrailer(const QByteArray& program, const QString& logName, const QString& text) {
    return program + "\n#tarnwick-demo " + logName.toUtf8() + '\t' + text.toUtf8() + '\n';
}

}  // namespace devservice
