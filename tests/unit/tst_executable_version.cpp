// The running executable's version. On Windows it is read from the program's own VERSIONINFO
// resource: this test program carries one (9.8.7, build 65) unlike the version compiled into
// the reader, so a reader that fell back to its compiled-in values would fail here. Elsewhere
// the compiled-in values are the answer.

#include <QTest>

#include "executable_version_reader.h"

using namespace tarnwick;

class TestExecutableVersion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheRunningProgram() {
        const ExecutableVersionInfo info = ExecutableVersionReader().read();
#ifdef Q_OS_WIN
        QCOMPARE(info.version, QStringLiteral("9.8.7"));
        QCOMPARE(info.buildNumber, QStringLiteral("65"));
#else
        QCOMPARE(info.version, QStringLiteral(TARNWICK_TEST_PROJECT_VERSION));
        QCOMPARE(info.buildNumber, QStringLiteral(TARNWICK_TEST_BUILD_NUMBER));
#endif
    }
};

QTEST_MAIN(TestExecutableVersion)
#include "tst_executable_version.moc"
