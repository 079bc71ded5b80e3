/*
 * Lets tests wait for a coroutine and get its exception back, swap the temporary-folder variables,
 * the message handler and stderr for a scope, and use a protected store kept in memory. Each scope
 * saves what it replaces in its constructor and puts it back in its destructor.
 */
#include "test_support.h"

#include <unistd.h>

#include <cstdio>

#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>

#include "app_logger.h"

namespace tarnwick {
char* toString(const Failure& f) {
    return QTest::toString(f.toString());
}
}  // namespace tarnwick

namespace tarnwick::test {

// Catching here keeps the exception inside the wrapper, so waitFor returns normally and await can
// rethrow it in the caller.
QCoro::Task<> detail::captureVoid(QCoro::Task<> task, std::exception_ptr& error) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}

void await(QCoro::Task<> task) {
    std::exception_ptr error;
    QCoro::waitFor(detail::captureVoid(std::move(task), error));
    if (error) std::rethrow_exception(error);
}

QStringList temporaryFolderVariables() {
#ifdef Q_OS_WIN
    return {QStringLiteral("TMP"), QStringLiteral("TEMP")};
#else
    return {QStringLiteral("TMPDIR")};
#endif
}

TemporaryFolderScope::TemporaryFolderScope(const QString& folder) {
    for (const QString& name : temporaryFolderVariables()) {
        const QByteArray key = name.toLatin1();
        // Each variable's earlier value, or the fact that it was unset, is kept so the destructor
        // restores it exactly instead of leaving an empty value behind.
        _saved.append({key, qEnvironmentVariableIsSet(key.constData())
                                ? std::optional<QByteArray>(qgetenv(key.constData()))
                                : std::nullopt});
        qputenv(key.constData(), QDir::toNativeSeparators(folder).toLocal8Bit());
    }
}

TemporaryFolderScope::~TemporaryFolderScope() {
    for (const auto& [key, value] : _saved) {
        if (value)
            qputenv(key.constData(), *value);
        else
            qunsetenv(key.constData());
    }
}

void setTemporaryFolder(QProcessEnvironment& environment, const QString& folder) {
    for (const QString& name : temporaryFolderVariables())
        environment.insert(name, QDir::toNativeSeparators(folder));
}

QCoro::Task<std::optional<QString>> MemoryProtectedStore::read(QString key) {
    // failWith is checked before anything else, so a failing store neither records an operation
    // nor changes values; reads are never recorded.
    if (failWith) throw ProtectedStoreError(*failWith);
    auto it = values.find(key);
    co_return it == values.end() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemoryProtectedStore::write(QString key, QString value) {
    if (failWith) throw ProtectedStoreError(*failWith);
    operations << QStringLiteral("write:") + key;
    values[key] = value;
    co_return;
}

QCoro::Task<> MemoryProtectedStore::remove(QString key) {
    if (failWith) throw ProtectedStoreError(*failWith);
    operations << QStringLiteral("remove:") + key;
    values.remove(key);
    co_return;
}

namespace {
QMutex recorderMutex;
QString recorded;
QtMessageHandler beforeRecorder = nullptr;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        const QMutexLocker lock(&recorderMutex);
        // Messages of the app's own category are written with an [ERROR] prefix, others with their
        // category name, or default when it is null.
        if (qstrcmp(context.category, lcTarnwick().categoryName()) == 0)
            recorded += QStringLiteral("[ERROR] ") + message + QLatin1Char('\n');
        else
            recorded += QString::fromUtf8(context.category ? context.category : "default") +
                        QStringLiteral(": ") + message + QLatin1Char('\n');
    }
    // Forwarded outside the lock, so the message still reaches the handler that was installed
    // before the recorder.
    if (beforeRecorder) beforeRecorder(type, context, message);
}
}  // namespace

LogRecorder::LogRecorder() {
    const QMutexLocker lock(&recorderMutex);
    recorded.clear();
    beforeRecorder = qInstallMessageHandler(record);
}

LogRecorder::~LogRecorder() {
    qInstallMessageHandler(beforeRecorder);
    const QMutexLocker lock(&recorderMutex);
    beforeRecorder = nullptr;
}

QString LogRecorder::text() const {
    const QMutexLocker lock(&recorderMutex);
    return recorded;
}

void expectErrorLine(const QString& part) {
    // The part is escaped, so it matches literally anywhere in the message: a part "a.b" matches
    // only a real dot, not any character.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(part)));
}

LogFileScope::LogFileScope(const QString& folder)
    : _before(AppLogger::installHandler(AppLogger::Output::Forward)) {
    AppLogger::openFile(folder);
}

LogFileScope::~LogFileScope() {
    AppLogger::closeFile();
    qInstallMessageHandler(_before);
}

StderrCapture::StderrCapture() {
    _file.open();
    // Flushing first sends output already buffered to the real stderr; the saved duplicate lets
    // the destructor put it back.
    std::fflush(stderr);
    _saved = dup(STDERR_FILENO);
    dup2(_file.handle(), STDERR_FILENO);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    dup2(_saved, STDERR_FILENO);
    close(_saved);
}

QString StderrCapture::text() {
    // Flushes so everything written so far is in the file before it is read from the start.
    std::fflush(stderr);
    QFile f(_file.fileName());
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

}  // namespace tarnwick::test
