// The names the client gives downloaded files, from what the service says: the assistant's
// name, the URL, Content-Disposition and Content-Type, the installer's URL. Whatever they say,
// a name stays one plain file name in its folder: no separator, no drive or stream colon, no
// control character, no "." or "..".

#include "downloads/script_downloader.h"
#include "fuzz_support.h"
#include "updater/app_updater.h"

using namespace tarnwick;

namespace {
bool plainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

void check(bool ok, const char* what, const QString& detail) {
    if (!ok) fuzz::fail(what, detail);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    // Four fields separated by NUL bytes: name, URL, Content-Disposition, Content-Type.
    const QList<QByteArray> parts = fuzz::bytes(data, size).split('\0');
    const QString name = QString::fromUtf8(parts.value(0));
    const QString url = QString::fromUtf8(parts.value(1));

    const QString cleaned = ScriptDownloader::cleanName(name);
    for (const QChar c : QStringLiteral("<>:\"/\\|?*"))
        check(!cleaned.contains(c), "a forbidden character in a cleaned name", cleaned);

    const QString fromUrl = ScriptDownloader::_getFileExtension(url);
    check(fromUrl.startsWith(QLatin1Char('.')) && plainFileName(QStringLiteral("a") + fromUrl),
          "an extension from the URL that is no plain extension", fromUrl);

    if (const auto ext = ScriptDownloader::extensionFromHeaders(parts.value(2), parts.value(3)))
        check(ext->startsWith(QLatin1Char('.')) && plainFileName(QStringLiteral("a") + *ext) &&
                  ext->count(QLatin1Char('.')) == 1,
              "an extension from the headers that is no plain extension", *ext);

    const QString installer = AppUpdater::installerFileName(url);
    check(plainFileName(installer) && installer.endsWith(QLatin1String(".exe")),
          "an installer name that is no plain file name", installer);
    return 0;
}
