#pragma once

#include <QString>

namespace tarnwick {

// How contacts are shown back to the user, partly hidden.
namespace ContactMasks {

// The code step of a verification: an 11-character phone as "138****5678", an address whose
// local part is longer than 2 as "ab***@domain"; anything else unchanged.
QString phoneForCodeStep(const QString& phone);
QString emailForCodeStep(const QString& email);

// The profile: a stored number with or without "+86" as "138****5678", empty when it does not
// come to 11 characters; an address as its first 3 local characters (or fewer), "***@domain",
// empty when it is not one "@" between two parts.
QString maskPhone(const QString& phone);
QString maskEmail(const QString& email);

// An account name as the log and the diagnostics give it: a phone number as "138****5678", an
// address as its first character, "***@domain", any other name as its first and last character
// around "***" ("***" alone when shorter than 3).
QString maskAccount(const QString& name);

}  // namespace ContactMasks

}  // namespace tarnwick
