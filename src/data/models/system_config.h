/*
 * Reads the service's configuration list as pairs of key and value strings; the list and both
 * entries of each pair are required.
 */
#pragma once

#include <QList>
#include <QString>

#include "record.h"

namespace tarnwick {

struct SystemConfigItem {
    QString configKey;
    // Values stay strings; any conversion is left to whoever reads the setting.
    QString configValue;

    static QString typeName() { return QStringLiteral("SystemConfigItem"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{required("configKey", &SystemConfigItem::configKey, "config_key"),
                          required("configValue", &SystemConfigItem::configValue, "config_value")};
    }
    TARNWICK_RECORD(SystemConfigItem)
};

struct SystemConfigResponse {
    QList<SystemConfigItem> configs;

    static QString typeName() { return QStringLiteral("SystemConfigResponse"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{required("configs", &SystemConfigResponse::configs)};
    }
    TARNWICK_RECORD(SystemConfigResponse)
};

}  // namespace tarnwick
