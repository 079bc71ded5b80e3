/*
 * Looks up the fixed user-facing text for a numeric service code.
 */
#include "services/api_error_message.h"

#include <QHash>

namespace tarnwick {

QString ApiErrorMessage::getMessage(qint64 code) {
    // Built once on the first call and shared by every later call. Code 0 is an ordinary entry and
    // is found like any other code.
    static const QHash<qint64, QString> texts{
        {0, QStringLiteral("成功")},
        {1001, QStringLiteral("参数错误")},
        {1002, QStringLiteral("格式错误")},
        {1003, QStringLiteral("缺少必填参数")},
        {2001, QStringLiteral("未授权，请先登录")},
        {2002, QStringLiteral("登录已过期，请重新登录")},
        {2003, QStringLiteral("登录无效")},
        {2004, QStringLiteral("禁止访问")},
        {3001, QStringLiteral("用户不存在")},
        {3002, QStringLiteral("用户已存在")},
        {3003, QStringLiteral("密码错误")},
        {4001, QStringLiteral("辅助不存在")},
        {4002, QStringLiteral("版本不存在")},
        {4003, QStringLiteral("下载失败")},
        {9001, QStringLiteral("服务器内部错误")},
        {9002, QStringLiteral("数据库错误")},
        {9003, QStringLiteral("服务不可用")},
    };
    // A code not in the table, such as 5000, gets the unknown-error text rather than an empty
    // string.
    return texts.value(code, QStringLiteral("未知错误"));
}

}  // namespace tarnwick
