// The launch scripts built around an assistant's path. A path the checks accept must come out
// as one quoted word in the batch file and in the shell script; nothing in it may add a line or
// end the quoting.

#include "datasources/script_error.h"
#include "fuzz_support.h"
#include "launch/launch_script.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const QString path = QString::fromUtf8(fuzz::bytes(data, size));
    try {
        launch_script::checkPath(path);
    } catch (const ScriptError&) {
        return 0;
    }
    const QStringList lines = launch_script::batchLines(path);
    if (lines.size() != 4) fuzz::fail("a batch file of another length", path);
    for (const QString& line : lines)
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            fuzz::fail("a line break in a batch line", path);
    if (launch_script::batchText(path).count(QStringLiteral("\r\n")) != 4)
        fuzz::fail("a batch text of another length", path);

    const QString quoted = launch_script::shellQuote(path);
    // A single-quoted POSIX word: quotes only at its ends or as the '\'' sequence.
    if (!quoted.startsWith(QLatin1Char('\'')) || !quoted.endsWith(QLatin1Char('\'')))
        fuzz::fail("a shell word not quoted", quoted);
    QString inner = quoted.mid(1, quoted.size() - 2);
    inner.replace(QStringLiteral("'\\''"), QString());
    if (inner.contains(QLatin1Char('\''))) fuzz::fail("a quote that ends the word early", quoted);
    const QString script = launch_script::shellScriptText(path);
    if (!script.contains(quoted)) fuzz::fail("the script without the quoted path", path);
    const QString literal = launch_script::powershellLiteral(path);
    QString body = literal.mid(1, literal.size() - 2);
    body.replace(QStringLiteral("''"), QString());
    if (!literal.startsWith(QLatin1Char('\'')) || body.contains(QLatin1Char('\'')))
        fuzz::fail("a PowerShell literal that ends early", literal);
    return 0;
}
