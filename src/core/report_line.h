#pragma once

#include <QByteArray>

namespace tarnwick {

// One line on standard output for a test or benchmark that watches the client ("first-frame",
// the test driver's answers), written at once.
void reportLine(const QByteArray& line);

}  // namespace tarnwick
