// The pure parts of downloading and launching, and the per-user local lists.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "crypto_utils.h"
#include "datasources/script_error.h"
#include "datasources/script_file_check.h"
#include "datasources/script_local_datasource.h"
#include "downloads/download_failure_text.h"
#include "downloads/script_downloader.h"
#include "downloads/verifying_file_writer.h"
#include "launch/launch_script.h"
#include "md5.h"
#include "sha256.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

// Each slot checks one piece of downloading, launching or per-user storage on its own. Slots that
// touch the disk work inside a QTemporaryDir, and calls that return futures are driven to
// completion with test::await.
class TestScriptFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In the default encoding the script turns echo off, sets PYTHONUTF8 for the started program,
    // and starts the path with an empty quoted title so that cmd does not take the quoted path as
    // the window title. It then deletes itself through %~f0. The % in the folder name is doubled
    // because cmd expands single percent signs inside batch files.
    void batchFile() {
        const QStringList lines =
            launch_script::batchLines(QStringLiteral("C:\\Games\\100% 辅助\\run.exe"));
        QCOMPARE(lines,
                 (QStringList{QStringLiteral("@echo off"), QStringLiteral("set PYTHONUTF8=1"),
                              QStringLiteral("start \"\" \"C:\\Games\\100%% 辅助\\run.exe\""),
                              QStringLiteral("del \"%~f0\"")}));
        // batchText joins the lines with CRLF and ends the last one with CRLF too, so four lines
        // give four CRLFs.
        const QString text = launch_script::batchText(QStringLiteral("C:\\a.exe"));
        QCOMPARE(text.count(QStringLiteral("\r\n")), 4);
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        QCOMPARE(text.count(QLatin1Char('\n')), 4);  // no bare line feeds
        // The name is tarnwick_launch_ followed by the millisecond number and .cmd, joined to the
        // folder with a backslash. The space in the folder is left as it is.
        QCOMPARE(
            launch_script::batchFilePath(QStringLiteral("C:\\Users\\A B\\Temp"), 1700000000123),
            QStringLiteral("C:\\Users\\A B\\Temp\\tarnwick_launch_1700000000123.cmd"));
    }

    // How a path reaches cmd: as it is while the ANSI code page holds it, else by its short
    // name, else in a UTF-8 batch file; refused only when not even UTF-8 carries it. The code
    // page here holds Latin-1 and CJK ideographs (as 936 does), not Hangul or emoji.
    void batchPlan_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shortPath");  // empty: the volume has none
        QTest::addColumn<QString>("written");    // empty: refused
        QTest::addColumn<bool>("utf8");
        // Hangul and the emoji both fail the fits test below, so every row using this path must
        // fall back to a short name or UTF-8.
        const QString emoji = QStringLiteral("C:\\Games\\scripts\\u\\게임 도우미 😀-7.exe");
        // Han characters pass fits, so the long path is written as it is in ANSI even though a
        // short name exists.
        QTest::newRow("fits, kept as it is")
            << QStringLiteral("C:\\Games\\游戏 辅助\\a-1.exe")
            << QStringLiteral("C:\\GAMES~1\\A-1.EXE")
            << QStringLiteral("C:\\Games\\游戏 辅助\\a-1.exe") << false;
        // The short name is pure ASCII and fits, so it is written in ANSI in place of the long
        // path.
        QTest::newRow("hangul and emoji, short name")
            << emoji << QStringLiteral("C:\\Games\\scripts\\u\\1A2B~1.EXE")
            << QStringLiteral("C:\\Games\\scripts\\u\\1A2B~1.EXE") << false;
        // Here the volume hands back the long path itself as the short name. It still does not
        // fit, so the plan moves to a UTF-8 batch file with the long path.
        QTest::newRow("short names off: the long path back") << emoji << emoji << emoji << true;
        QTest::newRow("no short name") << emoji << QString() << emoji << true;
        // An unpaired high surrogate cannot be encoded even in UTF-8, so planBatch returns
        // nothing.
        QTest::newRow("lone surrogate")
            << QStringLiteral("C:\\x\\a") + QChar(0xD800) + QStringLiteral(".exe") << QString()
            << QString() << false;
    }
    void batchPlan() {
        QFETCH(QString, path);
        QFETCH(QString, shortPath);
        QFETCH(QString, written);
        QFETCH(bool, utf8);
        // fits models the code page described above: a character passes when it is at most U+00FF
        // or belongs to the Han script.
        const auto fits = [](const QString& text) {
            for (const QChar c : text)
                if (c.unicode() > 0xFF && c.script() != QChar::Script_Han) return false;
            return true;
        };
        // An empty shortPath column becomes std::nullopt, meaning the volume gave no short name.
        const auto plan = launch_script::planBatch(
            path, shortPath.isEmpty() ? std::nullopt : std::optional<QString>(shortPath), fits);
        if (written.isEmpty()) {
            QVERIFY(!plan);
            // For a refused path only the message prefix of unexpressiblePathText is checked, the
            // same prefix the launch failure texts use.
            QVERIFY(launch_script::unexpressiblePathText(path).startsWith(
                QStringLiteral("辅助启动失败: ")));
            return;
        }
        QVERIFY(plan);
        QCOMPARE(plan->assistantPath, written);
        QCOMPARE(plan->encoding,
                 utf8 ? launch_script::BatchEncoding::Utf8 : launch_script::BatchEncoding::Ansi);
    }

    // The UTF-8 batch file switches cmd to UTF-8 before any line that is not ASCII.
    void utf8BatchFile() {
        // The path mixes Hangul, an emoji and a percent sign. The percent is still doubled in
        // UTF-8 mode, and chcp 65001 comes second, ahead of the PYTHONUTF8 and start lines.
        const QString path = QStringLiteral("C:\\게임\\😀 100%.exe");
        QCOMPARE(launch_script::batchLines(path, launch_script::BatchEncoding::Utf8),
                 (QStringList{QStringLiteral("@echo off"), QStringLiteral("chcp 65001 >nul"),
                              QStringLiteral("set PYTHONUTF8=1"),
                              QStringLiteral("start \"\" \"C:\\게임\\😀 100%%.exe\""),
                              QStringLiteral("del \"%~f0\"")}));
        const QString text = launch_script::batchText(path, launch_script::BatchEncoding::Utf8);
        // One more line than the ANSI form, so five CRLFs.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 5);
        const QByteArray bytes = text.toUtf8();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));  // no byte-order mark for cmd to choke on
        // Bytes before the third line are read by cmd in the old code page, before chcp takes
        // effect, so each of them is checked to be below 0x80.
        const qsizetype firstWide = bytes.indexOf("set PYTHONUTF8");
        for (qsizetype i = 0; i < firstWide; ++i) QVERIFY(uchar(bytes[i]) < 0x80);
    }

    // SHA-256, with the processor's instructions and with the portable code, gives the toolkit's
    // digest, whatever the length and however the bytes come in pieces (the padding's edges: 55,
    // 56, 64 bytes).
    void sha256AsTheToolkitHasIt_data() {
        // The lengths sit around the 64-byte block: 55 bytes leave room for the padding byte and
        // the 8-byte length in the last block, while 56 need one more block. 119/120 repeat this a
        // block later, and 1048579 is three bytes past 2^20. A piece of 1 << 30 is larger than
        // every length, so it feeds the input in one call.
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("piece");
        for (const int length : {0, 1, 3, 55, 56, 63, 64, 65, 119, 120, 127, 128, 1000, 1048579})
            for (const int piece : {1, 7, 64, 4096, 1 << 30}) {
                // One-byte pieces are only tried up to 4096 bytes, which keeps the row count and
                // run time down.
                if (piece == 1 && length > 4096) continue;
                QTest::addRow("%d bytes in pieces of %d", length, piece) << length << piece;
            }
    }
    void sha256AsTheToolkitHasIt() {
        QFETCH(int, length);
        QFETCH(int, piece);
        QByteArray bytes(length, Qt::Uninitialized);
        // The pattern does not repeat every 64 bytes, so blocks processed out of order or twice
        // would change the digest. For example, i = 2 gives 262 & 0xff = 6.
        for (int i = 0; i < length; ++i) bytes[i] = char((i * 131 + i / 251) & 0xff);
        const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        // Best and Portable must each match QCryptographicHash on the same pieces. Which code Best
        // really used on this machine is only logged, at the end.
        for (const Sha256::Code code : {Sha256::Code::Best, Sha256::Code::Portable}) {
            Sha256 digest(code);
            // Slices hold at most piece bytes, and the last one takes the rest. For example, 65
            // bytes in pieces of 64 go in as 64 then 1.
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                digest.addData(QByteArrayView(bytes).sliced(
                    at, std::min<qsizetype>(piece, bytes.size() - at)));
            QCOMPARE(digest.result().toHex(), expected.toHex());
            QCOMPARE(digest.result().toHex(), expected.toHex());  // asking twice changes nothing
            // After reset the object must act as new, checked with the known digest of "abc".
            digest.reset();
            digest.addData(QByteArrayView("abc"));
            QCOMPARE(
                digest.result().toHex(),
                QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        }
        // Logged once per run, on the first row only.
        if (length == 0 && piece == 1)
            qInfo("processor SHA instructions: %s",
                  Sha256::usesProcessorInstructions() ? "yes" : "no");
    }

    // MD5 gives the toolkit's digest whatever the length (the padding's edges: 55, 56, 64 bytes)
    // and however the bytes come in pieces; and both digests go on from a saved state in a new
    // object as if they had never stopped, split at every odd offset of the short inputs.
    void digestsGoOnFromASavedState_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("piece");
        // The same block edges as the SHA-256 test, plus 129 (two blocks and one byte), with the
        // same skip for one-byte pieces above 4096 bytes.
        for (const int length : {0, 1, 55, 56, 63, 64, 65, 127, 128, 129, 1000, 1048579})
            for (const int piece : {1, 7, 64, 4096, 1 << 30}) {
                if (piece == 1 && length > 4096) continue;
                QTest::addRow("%d bytes in pieces of %d", length, piece) << length << piece;
            }
    }
    void digestsGoOnFromASavedState() {
        QFETCH(int, length);
        QFETCH(int, piece);
        QByteArray bytes(length, Qt::Uninitialized);
        // Different constants from the SHA-256 test, so the two tests do not share inputs.
        for (int i = 0; i < length; ++i) bytes[i] = char((i * 167 + i / 253) & 0xff);
        const QByteArray md5Expected = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
        const QByteArray shaExpected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        // feed is generic over Md5 and Sha256 and slices the data as in the SHA-256 test.
        const auto feed = [piece](auto& digest, QByteArrayView data) {
            for (qsizetype at = 0; at < data.size(); at += piece)
                digest.addData(data.sliced(at, std::min<qsizetype>(piece, data.size() - at)));
        };
        Md5 whole;
        feed(whole, bytes);
        QCOMPARE(whole.result().toHex(), md5Expected.toHex());
        QCOMPARE(whole.result().toHex(), md5Expected.toHex());  // asking twice changes nothing
        // length() reports the total number of bytes fed so far, as a 64-bit count.
        QCOMPARE(whole.length(), std::uint64_t(length));

        // Up to 1000 bytes at every odd offset; the large input at a few, odd ones among them.
        QList<int> splits;
        // Up to 1000 bytes every odd split is tried; length 5 gives splits 1 and 3. The large
        // input uses a fixed list: the first byte, either side of the first block edge at 63 and
        // 65, just past the first 4096-byte piece, just past the middle, and the last byte.
        if (length <= 1000)
            for (int at = 1; at < length; at += 2) splits.append(at);
        else
            splits = {1, 63, 65, 4097, length / 2 + 1, length - 1};
        const QByteArrayView view(bytes);
        for (const int at : splits) {
            Md5 first;
            feed(first, view.first(at));
            const QByteArray saved = first.saveState();
            Md5 second;
            // second is fed other data first, so restoreState must replace the whole state rather
            // than build on it.
            second.addData(QByteArrayView("something else"));
            QVERIFY(second.restoreState(saved));
            // The restored object counts exactly the bytes that were fed before the save.
            QCOMPARE(second.length(), std::uint64_t(at));
            feed(second, view.sliced(at));
            QCOMPARE(second.result().toHex(), md5Expected.toHex());

            // SHA-256 the same, also from the one code's state into the other's.
            for (const auto& [from, to] : {std::pair{Sha256::Code::Best, Sha256::Code::Best},
                                           std::pair{Sha256::Code::Portable, Sha256::Code::Best},
                                           std::pair{Sha256::Code::Best, Sha256::Code::Portable}}) {
                // The pairs carry a state from Best to Best, Portable to Best and Best to
                // Portable, so both codes must read each other's saved form.
                Sha256 sha(from);
                feed(sha, view.first(at));
                Sha256 shaSecond(to);
                QVERIFY(shaSecond.restoreState(sha.saveState()));
                QCOMPARE(shaSecond.length(), std::uint64_t(at));
                feed(shaSecond, view.sliced(at));
                QCOMPARE(shaSecond.result().toHex(), shaExpected.toHex());
            }
        }
    }

    // The known answers of RFC 1321, and states that are not one: refused, nothing changed.
    void md5KnownAnswersAndBadStates() {
        // Six input/digest pairs. The last input has 80 digits, more than one 64-byte block.
        const QList<QPair<QByteArray, QByteArray>> known{
            {"", "d41d8cd98f00b204e9800998ecf8427e"},
            {"a", "0cc175b9c0f1b6a831c399e269772661"},
            {"abc", "900150983cd24fb0d6963f7d28e17f72"},
            {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
            {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
            {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
             "57edf4a22be3c955ac49da2e2107b67a"}};
        for (const auto& [text, digest] : known) {
            Md5 md5;
            md5.addData(text);
            QCOMPARE(md5.result().toHex(), digest);
        }
        Md5 md5;
        md5.addData(QByteArrayView("abcdefghij"));
        const QByteArray good = md5.saveState();
        // The saved form is 38 bytes here: 4 + 8 + 16, plus the 10 bytes still waiting in the
        // unfinished block.
        QCOMPARE(good.size(), 4 + 8 + 16 + 10);
        // Each variant breaks one rule of the saved form: a changed first byte, one byte too many
        // or too few, or a count byte at offset 4 that no longer matches the buffered bytes.
        QByteArray wrongTag = good;
        wrongTag[0] = 'X';
        QByteArray longer = good + 'x';
        QByteArray shorter = good.chopped(1);
        QByteArray otherCount = good;
        otherCount[4] = char(11);  // 11 bytes counted, 10 kept of the unfinished block
        Sha256 sha;
        sha.addData(QByteArrayView("abcdefghij"));
        // The list also holds an empty array, a bare three-letter text and a SHA-256 state, so an
        // Md5 must refuse another digest's form.
        for (const QByteArray& bad : {QByteArray(), QByteArray("MD5"), wrongTag, longer, shorter,
                                      otherCount, sha.saveState()}) {
            // target is fed "abc" first, and after each refused restore its digest must still be
            // that of "abc": a failed restoreState leaves the object as it was.
            Md5 target;
            target.addData(QByteArrayView("abc"));
            QVERIFY(!target.restoreState(bad));
            QCOMPARE(target.result().toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
        }
        const QByteArray shaGood = sha.saveState();
        QByteArray shaOtherCount = shaGood;
        // The same count mismatch for SHA-256: 9 at offset 4 where 10 bytes are buffered.
        shaOtherCount[4] = char(9);
        for (const QByteArray& bad :
             {QByteArray(), good, shaGood.chopped(1), QByteArray(shaGood + 'x'), shaOtherCount}) {
            Sha256 target;
            target.addData(QByteArrayView("abc"));
            QVERIFY(!target.restoreState(bad));
            QCOMPARE(
                target.result().toHex(),
                QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        }
        // A fresh Sha256 takes an intact state and finishes with the digest of "abcdefghij",
        // though no data was added to it directly.
        Sha256 restored;
        QVERIFY(restored.restoreState(shaGood));
        QCOMPARE(restored.result(),
                 QCryptographicHash::hash("abcdefghij", QCryptographicHash::Sha256));
    }

    // The record of a verified file, and what a look at the file makes of it.
    void verifiedFileRecord() {
        // A 32-hex-digit digest, a size of 1024 and a millisecond time: the three fields of the
        // short form.
        const VerifiedFile file{QStringLiteral("0123456789abcdef0123456789abcdef"), 1024,
                                1700000000123};
        // A record of the first form (digest, size, time) reads as it was written.
        QCOMPARE(VerifiedFile::fromText(
                     QStringLiteral("0123456789abcdef0123456789abcdef|1024|1700000000123")),
                 std::optional(file));
        // toText writes the long form even when only three fields are set: four more follow, a 0
        // and three empty ones, seven fields in all.
        QCOMPARE(file.toText(),
                 QStringLiteral("0123456789abcdef0123456789abcdef|1024|1700000000123|0|||"));
        QCOMPARE(VerifiedFile::fromText(file.toText()), std::optional(file));
        VerifiedFile full = file;
        full.verifiedAtMs = 1700000000999;
        full.sha256 = QString(64, QLatin1Char('a'));
        full.host = QStringLiteral("cdn.example.com");
        full.version = QStringLiteral("1.2|beta");  // the last field may hold the separator
        // Every field set, including a bar inside the last one, still reads back equal.
        QCOMPARE(VerifiedFile::fromText(full.toText()), std::optional(full));
        // Refused texts: an empty one, a short digest, a non-hex 'g', a size that is not a number
        // or is negative, four fields (neither three nor seven), a fourth field that is not a
        // number, and a fifth field that is neither empty nor of the right form.
        for (const char* bad :
             {"", "abc|1|2", "0123456789abcdef0123456789abcdeg|1|2",
              "0123456789abcdef0123456789abcdef|x|2", "0123456789abcdef0123456789abcdef|-1|2",
              "0123456789abcdef0123456789abcdef|1|2|3", "0123456789abcdef0123456789abcdef|1|2|x|||",
              "0123456789abcdef0123456789abcdef|1|2|3|"
              "abc||"})
            QVERIFY2(!VerifiedFile::fromText(QString::fromLatin1(bad)), bad);
        using script_file::StatVerdict;
        // No stat gives Gone. The same size and time give Unchanged. The same size with another
        // time gives Rehash. A different size gives Changed at once, whatever the time.
        QCOMPARE(script_file::compareStat(file, std::nullopt), StatVerdict::Gone);
        QCOMPARE(script_file::compareStat(file, script_file::FileStat{1024, 1700000000123}),
                 StatVerdict::Unchanged);
        QCOMPARE(script_file::compareStat(file, script_file::FileStat{1024, 1700000009999}),
                 StatVerdict::Rehash);
        QCOMPARE(script_file::compareStat(file, script_file::FileStat{1025, 1700000000123}),
                 StatVerdict::Changed);
        using script_file::OpenProbe;
        // classifyOpenError maps system error codes: 0 is Opened, 2 and 3 are Missing, 32 and 33
        // are Locked, and any other code tried here, such as 5, is Failed.
        QCOMPARE(script_file::classifyOpenError(0), OpenProbe::Opened);
        QCOMPARE(script_file::classifyOpenError(2), OpenProbe::Missing);
        QCOMPARE(script_file::classifyOpenError(3), OpenProbe::Missing);
        QCOMPARE(script_file::classifyOpenError(32), OpenProbe::Locked);
        QCOMPARE(script_file::classifyOpenError(33), OpenProbe::Locked);
        QCOMPARE(script_file::classifyOpenError(5), OpenProbe::Failed);
        // Of the codes tried, only 225 and 226 count as refused as unsafe; 1223 and 2 do not.
        QVERIFY(launch_script::isRefusedAsUnsafe(225) && launch_script::isRefusedAsUnsafe(226));
        QVERIFY(!launch_script::isRefusedAsUnsafe(1223) && !launch_script::isRefusedAsUnsafe(2));
    }

    // Each path becomes a PowerShell single-quoted literal. An embedded single quote is doubled,
    // and $ and ; stay as they are because single-quoted text is not expanded.
    void powershellArguments_data() {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain") << QStringLiteral("C:\\Temp\\tarnwick_launch_1.cmd")
                               << QStringLiteral("'C:\\Temp\\tarnwick_launch_1.cmd'");
        QTest::newRow("space") << QStringLiteral("C:\\Users\\Li Lei\\Temp\\t.cmd")
                               << QStringLiteral("'C:\\Users\\Li Lei\\Temp\\t.cmd'");
        QTest::newRow("single quote") << QStringLiteral("C:\\Users\\O'Brien\\t.cmd")
                                      << QStringLiteral("'C:\\Users\\O''Brien\\t.cmd'");
        QTest::newRow("dollar and semicolon") << QStringLiteral("C:\\Users\\$x;1\\t.cmd")
                                              << QStringLiteral("'C:\\Users\\$x;1\\t.cmd'");
    }
    // The batch file is started elevated, and a failed start ends PowerShell with the system's
    // error code instead of 0.
    void powershellArguments() {
        QFETCH(QString, batch);
        QFETCH(QString, literal);
        // ErrorActionPreference Stop makes a failed Start-Process throw into the catch. The catch
        // walks InnerException until it meets a Win32Exception and exits with its NativeErrorCode.
        // With no such code it exits 1, which the "no code" failure text below reports as code 1.
        QCOMPARE(
            launch_script::powershellArguments(batch),
            (QStringList{
                QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"),
                QStringLiteral("-Command"),
                QStringLiteral("$ErrorActionPreference = 'Stop'; try { Start-Process -FilePath ") +
                    literal +
                    QStringLiteral(
                        " -Verb RunAs -WindowStyle Hidden; exit 0 } catch { $e = $_.Exception; "
                        "while ($e -and -not ($e -is [System.ComponentModel.Win32Exception])) "
                        "{ $e = $e.InnerException }; "
                        "if ($e -and $e.NativeErrorCode) { exit $e.NativeErrorCode }; exit 1 }")}));
    }

    // Several codes share one text: 2 and 3, 225 and 226, 1260 and 4551. Any code without its own
    // text, 1 included, gets the general text with the code in parentheses.
    void launchFailureTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("declined") << 1223 << QStringLiteral("未获得管理员授权，辅助未启动");
        QTest::newRow("file gone")
            << 2 << QStringLiteral("辅助启动失败: 启动文件不存在，可能已被安全软件删除");
        QTest::newRow("folder gone")
            << 3 << QStringLiteral("辅助启动失败: 启动文件不存在，可能已被安全软件删除");
        QTest::newRow("access denied") << 5 << QStringLiteral("辅助启动失败: 没有权限启动该文件");
        QTest::newRow("virus") << 225 << QStringLiteral("辅助启动失败: 文件被安全软件拦截");
        QTest::newRow("virus deleted") << 226 << QStringLiteral("辅助启动失败: 文件被安全软件拦截");
        QTest::newRow("policy") << 1260 << QStringLiteral("辅助启动失败: 被系统策略阻止");
        QTest::newRow("app control") << 4551 << QStringLiteral("辅助启动失败: 被系统策略阻止");
        QTest::newRow("elevation") << 740 << QStringLiteral("辅助启动失败: 需要管理员权限");
        QTest::newRow("bad format")
            << 193 << QStringLiteral("辅助启动失败: 文件已损坏或不是有效的程序");
        QTest::newRow("no code") << 1 << QStringLiteral("辅助启动失败: 系统未能启动（错误代码 1）");
        QTest::newRow("other") << 1460
                               << QStringLiteral("辅助启动失败: 系统未能启动（错误代码 1460）");
    }
    void launchFailureTexts() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(launch_script::launchFailureText(code), text);
    }

    // checkPath accepts absolute Windows or POSIX paths. It refuses relative ones and any double
    // quote, carriage return or line feed, which would break the quoted path or the line structure
    // of the launch script. A percent sign passes because batchLines doubles it.
    void launchPathChecks_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("windows absolute") << QStringLiteral("C:\\a\\b.exe") << true;
        QTest::newRow("posix absolute") << QStringLiteral("/opt/x/b.exe") << true;
        QTest::newRow("relative") << QStringLiteral("scripts\\b.exe") << false;
        QTest::newRow("double quote") << QStringLiteral("C:\\a\"b.exe") << false;
        QTest::newRow("carriage return") << QStringLiteral("C:\\a\rb.exe") << false;
        QTest::newRow("line feed") << QStringLiteral("/tmp/a\nb.exe") << false;
        QTest::newRow("percent") << QStringLiteral("C:\\100%\\b.exe") << true;
    }
    void launchPathChecks() {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        // ok stays true unless checkPath throws ScriptError. Any other exception escapes and fails
        // the row.
        bool ok = true;
        try {
            launch_script::checkPath(path);
        } catch (const ScriptError&) {
            ok = false;
        }
        QCOMPARE(ok, accepted);
    }

    // The path goes inside single quotes, and an embedded quote becomes '\'' (close, escaped
    // quote, reopen). nohup with output sent to /dev/null and a trailing & detaches the program.
    // The script then removes itself, with -- guarding against a name starting with a dash.
    void shellScript() {
        const QString text =
            launch_script::shellScriptText(QStringLiteral("/home/o'neil/scripts/a b.exe"));
        QVERIFY(text.startsWith(QStringLiteral("#!/bin/sh\nexport PYTHONUTF8=1\n")));
        QVERIFY(text.contains(
            QStringLiteral("nohup '/home/o'\\''neil/scripts/a b.exe' >/dev/null 2>&1 &\n")));
        QVERIFY(text.endsWith(QStringLiteral("rm -f -- \"$0\"\n")));
    }

    void fileNames() {
        QCOMPARE(ScriptDownloader::cleanName(QStringLiteral("A/B:C?")) + QLatin1Char('-') +
                     ScriptDownloader::cleanName(QStringLiteral("42")) + QStringLiteral(".exe"),
                 QStringLiteral("A_B_C_-42.exe"));
        QCOMPARE(ScriptDownloader::cleanName(QStringLiteral("<>:\"/\\|?*ok")),
                 QStringLiteral("_________ok"));
        // No user and an empty user name both give the shared "default" folder. Any other name
        // gives the MD5 hash text of that name.
        QCOMPARE(ScriptDownloader::userFolderName(std::nullopt), QStringLiteral("default"));
        QCOMPARE(ScriptDownloader::userFolderName(QString()), QStringLiteral("default"));
        QCOMPARE(ScriptDownloader::userFolderName(QStringLiteral("player01")),
                 crypto_utils::md5Hash(QStringLiteral("player01")));
    }

    // What the service names an assistant becomes one file name that every file system takes
    // and that starts: the "-id.ext" tail stays whole.
    void scriptFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");  // empty: only the general rules are checked
        // Doubling it in a row below gives 480 bytes, above the file name limit, which forces the
        // name to be cut.
        const QString cjk80 = QString(80, QChar(0x8F85));  // 240 bytes in UTF-8
        QTest::newRow("plain") << QStringLiteral("钓鱼助手") << QStringLiteral("42")
                               << QStringLiteral("钓鱼助手-42.exe");
        QTest::newRow("Windows' nine")
            << QStringLiteral("A/B:C?") << QStringLiteral("42") << QStringLiteral("A_B_C_-42.exe");
        QTest::newRow("line feed")
            << QStringLiteral("a\nb") << QStringLiteral("1") << QStringLiteral("a_b-1.exe");
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3) << QStringLiteral("1")
                             << QStringLiteral("a_b-1.exe");
        // DEL (0x7f), NEL (0x85) and the tab each become one underscore.
        QTest::newRow("controls C0 and C1") << QString::fromUtf16(u"a\x7f\x85\tb")
                                            << QStringLiteral("1") << QStringLiteral("a___b-1.exe");
        // The bidirectional format characters U+202E, U+2066 and U+200F each become an underscore,
        // so the text can no longer appear reversed when shown.
        QTest::newRow("bidirectional controls")
            << QString::fromUtf16(u"x\u202Eexe.txt\u2066\u200F") << QStringLiteral("1")
            << QStringLiteral("x_exe.txt__-1.exe");
        // Trailing dots and spaces are cut from the name before the -id tail is added.
        QTest::newRow("trailing dots and spaces")
            << QStringLiteral("name. . ") << QStringLiteral("7") << QStringLiteral("name-7.exe");
        // A reserved device name followed by a dot gets a leading underscore, matched without
        // regard to case, and also with a space before the dot.
        QTest::newRow("device name before a dot")
            << QStringLiteral("CON.tool") << QStringLiteral("3")
            << QStringLiteral("_CON.tool-3.exe");
        QTest::newRow("device name, other case")
            << QStringLiteral("com1 .x") << QStringLiteral("3") << QStringLiteral("_com1 .x-3.exe");
        QTest::newRow("a device name with a tail is none")
            << QStringLiteral("NUL") << QStringLiteral("3") << QStringLiteral("NUL-3.exe");
        // The three rows with an empty expected column are checked only against the general rules
        // below.
        QTest::newRow("long CJK name") << cjk80 + cjk80 << QStringLiteral("1001") << QString();
        // 200 surrogate pairs: the cut must not split a pair, which isValidUtf16 below checks.
        QTest::newRow("long name of surrogate pairs")
            << QString::fromUtf16(u"\U0001F3AE").repeated(200) << QStringLiteral("9") << QString();
        // The tail keeps at most the first 64 characters of the id, as the endsWith check below
        // expects.
        QTest::newRow("long id") << QStringLiteral("n") << QString(500, QLatin1Char('9'))
                                 << QString();
    }
    void scriptFileNames() {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, expected);
        const QString file = ScriptDownloader::scriptFileName(name, id, QStringLiteral(".exe"));
        if (!expected.isEmpty()) QCOMPARE(file, expected);
        // The limit holds for the UTF-8 byte count and for the count of UTF-16 units.
        QVERIFY2(file.toUtf8().size() <= ScriptDownloader::kMaxFileNameBytes, qPrintable(file));
        QVERIFY(file.size() <= ScriptDownloader::kMaxFileNameBytes);
        QVERIFY(file.endsWith(QLatin1Char('-') + id.left(64) + QStringLiteral(".exe")));
        QVERIFY(file.isValidUtf16());
        // No character below U+0020 and no format character is left anywhere in the name.
        for (const QChar c : file)
            QVERIFY(c.unicode() >= 0x20 && c.category() != QChar::Other_Format);
        // The name really makes a file here, under that very name.
        QTemporaryDir dir;
        // Creating the file shows this file system takes the name, and the listing shows the name
        // was stored unchanged.
        QFile f(dir.filePath(file));
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.errorString()));
        f.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{file});
    }

    // Which failed renames mean another program holds the file for a while (and are waited for).
    void heldFiles() {
        using VFW = VerifyingFileWriter;
        // Among portable error values, busy counts as held, while no space left and no such file
        // do not.
        QVERIFY(
            VFW::isHeldByAnotherProgram(std::make_error_code(std::errc::device_or_resource_busy)));
        QVERIFY(!VFW::isHeldByAnotherProgram(std::make_error_code(std::errc::no_space_on_device)));
        QVERIFY(!VFW::isHeldByAnotherProgram(
            std::make_error_code(std::errc::no_such_file_or_directory)));
#ifdef Q_OS_WIN
        // On Windows, system codes 32 and 33 (the ones classifyOpenError calls Locked) and a
        // generic I/O error also count as held; system code 2 does not.
        QVERIFY(VFW::isHeldByAnotherProgram(std::error_code(32, std::system_category())));
        QVERIFY(VFW::isHeldByAnotherProgram(std::error_code(33, std::system_category())));
        QVERIFY(VFW::isHeldByAnotherProgram(std::make_error_code(std::errc::io_error)));
        QVERIFY(!VFW::isHeldByAnotherProgram(std::error_code(2, std::system_category())));
#else
        // Elsewhere, permission denied does not count as held.
        QVERIFY(!VFW::isHeldByAnotherProgram(std::make_error_code(std::errc::permission_denied)));
#endif
    }

    // File errors in the user's words, never the system's English.
    void fileErrorsInPlainWords() {
#ifdef Q_OS_LINUX
        // /dev/full opens for writing but fails every write with no space left. Unbuffered makes
        // the write reach the device at once, so write returns -1 and describeFileError must map
        // the error to its out-of-space text.
        QFile full(QStringLiteral("/dev/full"));
        QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(full.write(QByteArray(4096, 'x')), -1);
        QCOMPARE(VerifyingFileWriter::describeFileError(full), QStringLiteral("磁盘空间不足"));
#endif
        QTemporaryDir dir;
        // Opening under folders that do not exist fails, and describeFileError maps that to its
        // general cannot-write text.
        QFile nowhere(dir.filePath(QStringLiteral("no/such/folder/x")));
        QVERIFY(!nowhere.open(QIODevice::WriteOnly));
        QCOMPARE(VerifyingFileWriter::describeFileError(nowhere), QStringLiteral("无法写入文件"));
    }

    // _getFileExtension takes the extension of the last path segment and ignores the query and
    // fragment. When the URL gives none it accepts, it falls back to .exe: here .zip and a
    // seven-character .config are not taken, while .rar and .EXE are, the latter in its case.
    void urlFallback_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ext");
        QTest::newRow("no extension")
            << QStringLiteral("http://h/files/download") << QStringLiteral(".exe");
        QTest::newRow("zip") << QStringLiteral("http://h/a/tool.zip") << QStringLiteral(".exe");
        QTest::newRow("seven characters")
            << QStringLiteral("http://h/a/app.config") << QStringLiteral(".exe");
        QTest::newRow("rar") << QStringLiteral("http://h/a/tool.rar?x=1.json#y")
                             << QStringLiteral(".rar");
        QTest::newRow("upper case kept")
            << QStringLiteral("http://h/a/TOOL.EXE") << QStringLiteral(".EXE");
        QTest::newRow("dot in folder only")
            << QStringLiteral("http://h/v1.2/tool") << QStringLiteral(".exe");
        // Decoded, these would name a folder or a stream next to the assistant.
        QTest::newRow("encoded backslash")
            << QStringLiteral("http://h/a/x.%5Cb") << QStringLiteral(".exe");
        QTest::newRow("line feed after the extension")
            << QStringLiteral("http://h/a/ll.e%0A") << QStringLiteral(".exe");
        QTest::newRow("encoded colon")
            << QStringLiteral("http://h/a/x.e%3Ax") << QStringLiteral(".exe");
    }
    void urlFallback() {
        QFETCH(QString, url);
        // QTEST compares against the "ext" column of the current row directly.
        QTEST(ScriptDownloader::_getFileExtension(url), "ext");
    }

    // The Content-Disposition name is tried first, in its percent-encoded UTF-8 filename* form or
    // as a quoted or bare filename. When the name has no extension the Content-Type decides.
    // application/octet-stream gives no answer.
    void headerRules_data() {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("ext");  // empty: no answer from the headers
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QString();
        QTest::newRow("utf-8 name, upper case")
            << QByteArray("attachment; filename*=UTF-8''%E9%9B%B7%E9%9C%86.EXE") << QByteArray()
            << QStringLiteral(".EXE");
        QTest::newRow("quoted name") << QByteArray("attachment; filename=\"tool.msi\"")
                                     << QByteArray("application/zip") << QStringLiteral(".msi");
        QTest::newRow("name without extension falls to type")
            << QByteArray("attachment; filename=\"tool\"") << QByteArray("application/zip")
            << QStringLiteral(".zip");
        QTest::newRow("zip type") << QByteArray() << QByteArray("application/zip")
                                  << QStringLiteral(".zip");
        QTest::newRow("msdownload")
            << QByteArray() << QByteArray("application/x-msdownload; charset=binary")
            << QStringLiteral(".exe");
        QTest::newRow("rar") << QByteArray() << QByteArray("application/x-rar-compressed")
                             << QStringLiteral(".rar");
        QTest::newRow("7z") << QByteArray() << QByteArray("application/x-7z-compressed")
                            << QStringLiteral(".7z");
        QTest::newRow("octet stream")
            << QByteArray() << QByteArray("application/octet-stream") << QString();
        // Found by fuzzing: what follows the last dot may hold separators, a stream or spaces.
        QTest::newRow("backslash after the dot")
            << QByteArray("attachment; filename=a.ex\\..\\b") << QByteArray() << QString();
        // With a stream suffix after the extension the result is still .exe, from a name and type
        // that both point to it.
        QTest::newRow("stream name")
            << QByteArray("attachment; filename=\"a.exe:evil\"")
            << QByteArray("application/x-msdownload") << QStringLiteral(".exe");
        // A space before the ';' that ends the parameter is not taken as part of the extension.
        QTest::newRow("space before the parameter end")
            << QByteArray("attachment; filename=a.exe ; size=3") << QByteArray()
            << QStringLiteral(".exe");
    }
    void headerRules() {
        QFETCH(QByteArray, disposition);
        QFETCH(QByteArray, type);
        QFETCH(QString, ext);
        // value_or(QString()) turns "no answer" into a null string, which equals the empty ext
        // column.
        QCOMPARE(ScriptDownloader::extensionFromHeaders(disposition, type).value_or(QString()),
                 ext);
    }

    // The words of a failed download, for an assistant (the repository puts "下载失败：" in front)
    // and for the installer (the text is whole). An assistant's cut or cancelled transfer has
    // none: its transport error is worded where it is caught.
    void downloadFailureTexts_data() {
        // kind and check are stored as ints and cast back to their enums in the test body.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("assistant");
        QTest::addColumn<QString>("installer");
        using K = DownloadFailure::Kind;
        using C = VerificationOutcome::Kind;
        // A null QString, not merely an empty one, marks rows where the assistant gets no text.
        // The test compares has_value against !isNull.
        const QString none;  // no text: the transport error speaks
        QTest::newRow("cancelled")
            << int(K::Cancelled) << 0 << int(C::Saved) << none << QStringLiteral("下载已取消");
        QTest::newRow("transport") << int(K::Transport) << 0 << int(C::Saved) << none
                                   << QStringLiteral("下载失败: 连接被重置");
        // For an unwritable target the assistant text names the path and the message, while the
        // installer text carries only the message.
        QTest::newRow("unwritable") << int(K::Unwritable) << 0 << int(C::Saved)
                                    << QStringLiteral("无法写入文件 /d/a-1.exe: 连接被重置")
                                    << QStringLiteral("下载失败: 连接被重置");
        QTest::newRow("status 404")
            << int(K::Status) << 404 << int(C::Saved) << QStringLiteral("服务器返回 HTTP 404")
            << QStringLiteral("下载失败: HTTP 404");
        // Status kind with status 0 gives the no-valid-response text instead of "HTTP 0".
        QTest::newRow("no status")
            << int(K::Status) << 0 << int(C::Saved) << QStringLiteral("服务器没有返回有效的响应")
            << QStringLiteral("下载失败: 服务器没有返回有效的响应");
        // The size text is built from the expectedSize 10 and actualSize 7 set in the test body.
        // The installer gets one generic check text for each mismatch kind.
        QTest::newRow("size") << int(K::Check) << 0 << int(C::SizeMismatch)
                              << QStringLiteral("下载的文件已损坏（大小应为 10 字节，实际 7 字节）")
                              << QStringLiteral("文件校验失败，请重试");
        QTest::newRow("md5") << int(K::Check) << 0 << int(C::Md5Mismatch)
                             << QStringLiteral("下载的文件已损坏（MD5 校验不符）")
                             << QStringLiteral("文件校验失败，请重试");
        QTest::newRow("sha256") << int(K::Check) << 0 << int(C::Sha256Mismatch)
                                << QStringLiteral("下载的文件已损坏（MD5 校验不符）")
                                << QStringLiteral("文件校验失败，请重试");
        // For WriteFailed the installer text uses check.error, not the transport message.
        QTest::newRow("write failed") << int(K::Check) << 0 << int(C::WriteFailed)
                                      << QStringLiteral("无法保存文件 /d/a-1.exe: 连接被重置")
                                      << QStringLiteral("下载失败: 磁盘空间不足");
        QTest::newRow("kept") << int(K::Check) << 0 << int(C::Kept)
                              << QStringLiteral("无法保存文件 /d/a-1.exe: 连接被重置")
                              << QStringLiteral("下载文件不存在");
    }
    void downloadFailureTexts() {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(int, check);
        QFETCH(QString, assistant);
        QFETCH(QString, installer);
        // Every row gets the same message, sizes and check error, and each kind uses only the
        // parts it needs.
        DownloadFailure failure;
        failure.kind = DownloadFailure::Kind(kind);
        failure.status = status;
        failure.message = QStringLiteral("连接被重置");
        failure.check.kind = VerificationOutcome::Kind(check);
        failure.check.expectedSize = 10;
        failure.check.actualSize = 7;
        failure.check.error = QStringLiteral("磁盘空间不足");
        const QString path = QStringLiteral("/d/a-1.exe");
        const std::optional<QString> forAssistant =
            downloadFailureText(failure, DownloadedFile::Assistant, path);
        QCOMPARE(forAssistant.has_value(), !assistant.isNull());
        if (forAssistant) QCOMPARE(*forAssistant, assistant);
        // The installer always gets text, so the optional result is compared with the expected
        // string directly.
        QCOMPARE(downloadFailureText(failure, DownloadedFile::Installer, path), installer);
        // A write that failed without the file system's words says so plainly.
        if (failure.check.kind == VerificationOutcome::Kind::WriteFailed &&
            failure.kind == DownloadFailure::Kind::Check) {
            // Only the Check row with WriteFailed reaches this branch.
            failure.check.error.clear();
            QCOMPARE(downloadFailureText(failure, DownloadedFile::Installer, path),
                     QStringLiteral("下载失败: 无法写入文件"));
        }
    }

    void renameToDeleteWithAFixedClock() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x-1.exe"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The fixed clock makes the renamed file name exactly predictable.
        test::FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        ScriptDownloader downloader(
            {}, std::make_shared<test::TestAppPaths>(dir.path(), dir.path()), &clock);
        // renameToDelete inserts an underscore and the clock's time as year, month, day, hour,
        // minute and second digits before the extension, then appends .del. It resolves with the
        // new path.
        const QString renamed = await(downloader.renameToDelete(path));
        QCOMPARE(renamed, dir.filePath(QStringLiteral("x-1_20240305140709.exe.del")));
        QVERIFY(QFile::exists(renamed));
        QVERIFY(!QFile::exists(path));
        try {
            // A second rename of the now missing path must fail with ScriptError, whose message
            // starts with the file-not-found text.
            await(downloader.renameToDelete(path));
            QFAIL("renaming a missing file succeeded");
        } catch (const ScriptError& e) {
            QVERIFY(e.message().startsWith(QStringLiteral("文件不存在")));
        }
        // deleteFile removes the file, and a second call on the missing file must finish without
        // throwing.
        await(downloader.deleteFile(renamed));
        QVERIFY(!QFile::exists(renamed));
        await(downloader.deleteFile(renamed));  // a missing file is no error
    }

    // With no current user the list lives under the plain key "downloaded_scripts".
    void perUserLists() {
        auto prefs = std::make_shared<test::MemoryPreferences>();
        ScriptLocalDatasource local(prefs);
        await(local.addDownloadedScript(QStringLiteral("7")));
        QCOMPARE(prefs->getStringList(QStringLiteral("downloaded_scripts")),
                 std::optional<QStringList>(QStringList{QStringLiteral("7")}));

        await(local.setCurrentUser(QStringLiteral("player01")));
        // After setCurrentUser, every key gets the MD5 hash of the user name plus '_' in front, so
        // each user has separate lists.
        const QString prefix = crypto_utils::md5Hash(QStringLiteral("player01")) + QLatin1Char('_');
        QCOMPARE(local._userPrefix(), prefix);
        QVERIFY(local.getDownloadedScriptIds().isEmpty());  // another user's lists
        // Adding "9" twice stores it once, and the order of first addition is kept.
        await(local.addDownloadedScript(QStringLiteral("9")));
        await(local.addDownloadedScript(QStringLiteral("9")));
        await(local.addDownloadedScript(QStringLiteral("3")));
        QCOMPARE(prefs->getStringList(prefix + QStringLiteral("downloaded_scripts")),
                 std::optional<QStringList>(QStringList{QStringLiteral("9"), QStringLiteral("3")}));
        await(local.removeDownloadedScript(QStringLiteral("9")));
        QCOMPARE(local.getDownloadedScriptIds(), QStringList{QStringLiteral("3")});

        // Setting no user removes the stored current_username and falls back to the plain keys, so
        // the list added before any login is back.
        await(local.setCurrentUser(std::nullopt));
        QVERIFY(!prefs->contains(QStringLiteral("current_username")));
        QCOMPARE(local.getDownloadedScriptIds(), QStringList{QStringLiteral("7")});
        // An empty user name also gives no prefix.
        await(local.setCurrentUser(QString()));
        QCOMPARE(local._userPrefix(), QString());
    }

    void idPathLists() {
        auto prefs = std::make_shared<test::MemoryPreferences>();
        ScriptLocalDatasource local(prefs);
        // Each entry is stored as "id=path" and split at the first '=' only, so paths containing
        // '=' survive.
        await(local.saveScriptPath(QStringLiteral("1"), QStringLiteral("/a/b=c.exe")));
        await(local.saveScriptPath(QStringLiteral("2"), QStringLiteral("/a/two.exe")));
        // Saving an id again replaces its entry in place rather than moving it to the end.
        await(local.saveScriptPath(QStringLiteral("1"),
                                   QStringLiteral("/a/one=1.exe")));  // keeps its place
        QCOMPARE(prefs->getStringList(QStringLiteral("script_paths")),
                 std::optional<QStringList>(QStringList{QStringLiteral("1=/a/one=1.exe"),
                                                        QStringLiteral("2=/a/two.exe")}));
        QCOMPARE(local.getScriptPath(QStringLiteral("1")),
                 std::optional<QString>(QStringLiteral("/a/one=1.exe")));
        await(local.removeScriptPath(QStringLiteral("1")));
        QCOMPARE(local.getScriptPath(QStringLiteral("1")), std::nullopt);

        // parseIdPathList drops entries with no '=', lets a later duplicate id win ("5" ends as
        // /later), keeps everything after the first '=' as the path, and keeps an empty id as an
        // empty key.
        const IdPathMap parsed = ScriptLocalDatasource::parseIdPathList(
            {QStringLiteral("5=/x"), QStringLiteral("broken"), QStringLiteral("6=/y=z"),
             QStringLiteral("5=/later"), QStringLiteral("=/no-id")});
        QCOMPARE(parsed, (IdPathMap{{QStringLiteral("5"), QStringLiteral("/later")},
                                    {QStringLiteral("6"), QStringLiteral("/y=z")},
                                    {QString(), QStringLiteral("/no-id")}}));

        // Pending delete records use the same id-to-path map, keyed here by script id with the
        // .del path as value.
        await(local.addPendingDeleteRecord(QStringLiteral("8"), QStringLiteral("/p/8.exe.del")));
        QCOMPARE(local.getPendingDeleteRecords(),
                 (IdPathMap{{QStringLiteral("8"), QStringLiteral("/p/8.exe.del")}}));
        await(local.removePendingDeleteRecord(QStringLiteral("8")));
        QVERIFY(local.getPendingDeleteRecords().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScriptFiles)
#include "tst_script_files.moc"
