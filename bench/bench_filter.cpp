// ScriptFilterService.apply over 10,000 assistants with a keyword, a tag and a sort.
//   bench_filter [entries] [calls]

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "script_filter_service.h"

using namespace tarnwick;

int main(int argc, char* argv[]) {
    // atoi yields 0 for text that is not a number, so a bad argument gives an empty list or no
    // timed calls.
    const int entries = argc > 1 ? atoi(argv[1]) : 10000;
    const int calls = argc > 2 ? atoi(argv[2]) : 200;
    const QStringList games{QStringLiteral("原神"), QStringLiteral("王者荣耀"),
                            QStringLiteral("英雄联盟"), QStringLiteral("和平精英")};
    const QStringList kinds{QStringLiteral("自动钓鱼"), QStringLiteral("日常任务"),
                            QStringLiteral("连招助手"), QStringLiteral("资源采集")};
    QList<ScriptModel> list;
    for (int i = 0; i < entries; ++i) {
        ScriptModel s;
        s.id = QString::number(100000 + i);
        // The game cycles with every entry and the kind with every fourth: entry 5 takes games[1]
        // and kinds[1], entry 17 takes games[1] and kinds[0].
        s.name = games[i % 4] + kinds[(i / 4) % 4] + QString::number(i);
        s.description =
            QStringLiteral("适配最新版本的%1，开箱即用，支持一键启动。").arg(kinds[i % 4]);
        s.tags = {QStringLiteral("自动化"), QStringLiteral("热门")};
        // Tag id "t3" lands on an entry when i % 8 is 3 or 0 (the second id is (i + 3) % 8), so a
        // quarter of the entries carry the configured tag.
        s.tagIds = {QStringLiteral("t%1").arg(i % 8), QStringLiteral("t%1").arg((i + 3) % 8)};
        s.creatorName = QStringLiteral("作者%1").arg(i % 50);
        // The offset wraps at 9000000, so times do not grow with i: entry 2500 gets 2500 * 3607 =
        // 9017500, which wraps to 17500.
        s.updatedAt = QDateTime::fromSecsSinceEpoch(1735689600 + qint64(i) * 3607 % 9000000);
        list.append(s);
    }
    const ScriptFilterConfig config{QStringLiteral("钓鱼"), QStringLiteral("t3"),
                                    QStringLiteral("newest"), QStringLiteral("desc")};
    std::vector<double> micros;
    qsizetype shown = 0;
    for (int c = 0; c < calls; ++c) {
        QElapsedTimer t;
        t.start();
        shown = ScriptFilterService::apply(list, config).size();
        micros.push_back(t.nsecsElapsed() / 1000.0);
    }
    // After sorting, the median is at index size / 2 and p95 at size * 95 / 100; with 200 calls
    // these are micros[100] and micros[190].
    std::sort(micros.begin(), micros.end());
    std::printf(
        "apply over %d entries (keyword, tag, newest desc) -> %lld shown: median %.0f us, p95 %.0f "
        "us, max %.0f us\n",
        entries, static_cast<long long>(shown), micros[micros.size() / 2],
        micros[micros.size() * 95 / 100], micros.back());
    return 0;
}
