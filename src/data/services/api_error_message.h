#pragma once

#include <QString>

namespace tarnwick {

class ApiErrorMessage {
public:
    // The fixed text of a service code; "未知错误" for a code not in the table.
    static QString getMessage(qint64 code);
};

}  // namespace tarnwick
