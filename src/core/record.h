#pragma once

// One mechanism for every record of the client: a record lists its fields once, and these
// templates derive value equality, hashing, the text form "Name(field: value, ...)" and strict
// JSON reading and writing from that list.
//
//   struct Credentials {
//       QString username; ...
//       static QString typeName() { return QStringLiteral("Credentials"); }
//       static constexpr auto fields() {
//           return std::tuple{record::field("username", &Credentials::username), ...};
//       }
//       TARNWICK_RECORD(Credentials)
//   };

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tarnwick {

// A JSON answer that does not have the shape a record needs. The message names the key.
class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

namespace record {

enum class Presence {
    Required,  // absent or null fails the read
    Optional,  // absent or null keeps the record's default
    Local,     // not part of the JSON form at all
};

// A field reads the first of its keys that holds a value: "items|assistants" reads "items", or
// "assistants" when "items" is absent or null. It is written under its first key. A reader, when
// given, replaces the type's own for values that are present; absent and null values follow the
// presence rule.
template <class R, class T>
struct Field {
    using Record = R;
    using Type = T;
    using Reader = T (*)(const QJsonValue& value, const QString& key);
    const char* name;
    T R::*member;
    const char* key;
    Presence presence;
    Reader reader;
};

// A field whose JSON key is `key` (the field name when none is given).
template <class R, class T>
constexpr Field<R, T> field(const char* name, T R::*member, const char* key = nullptr,
                            Presence presence = Presence::Optional,
                            typename Field<R, T>::Reader reader = nullptr) {
    return Field<R, T>{name, member, key ? key : name, presence, reader};
}
template <class R, class T>
constexpr Field<R, T> required(const char* name, T R::*member, const char* key = nullptr) {
    return field(name, member, key, Presence::Required);
}
template <class R, class T>
constexpr Field<R, T> local(const char* name, T R::*member) {
    return Field<R, T>{name, member, name, Presence::Local, nullptr};
}

QString kindName(const QJsonValue& v);
[[noreturn]] void wrongKind(const QString& key, const char* expected, const QJsonValue& v);
[[noreturn]] void missingKey(const QString& key);

// The value under the first of `keys` ("a|b") that is neither absent nor null, with the key it
// was found under; else an undefined value and the first key.
std::pair<QJsonValue, QString> lookup(const QJsonObject& object, const char* keys);
// The first of `keys`, the one a record is written under.
QString firstKey(const char* keys);

// A JSON number without a fraction (2.0 is whole; 2.5 and 1e300 are not).
std::optional<qint64> wholeNumber(const QJsonValue& v);
template <class T>
T readWhole(const QJsonValue& v, const QString& key) {
    const std::optional<qint64> n = wholeNumber(v);
    if (!n || !std::in_range<T>(*n)) wrongKind(key, "integer", v);
    return static_cast<T>(*n);
}
template <class T>
std::optional<T> readWholeOptional(const QJsonValue& v, const QString& key) {
    return readWhole<T>(v, key);
}

// A whole-number field: a fraction fails the read instead of being cut off.
template <class R, class T>
requires std::is_integral_v<T>
constexpr Field<R, T> whole(const char* name, T R::*member, const char* key = nullptr,
                            Presence presence = Presence::Required) {
    return field(name, member, key, presence, &readWhole<T>);
}
template <class R, class T>
constexpr Field<R, std::optional<T>> whole(const char* name, std::optional<T> R::*member,
                                           const char* key = nullptr) {
    return field(name, member, key, Presence::Optional, &readWholeOptional<T>);
}

template <class T>
struct Traits;

template <class T>
concept IsRecord = requires {
    T::fields();
    T::typeName();
};

template <>
struct Traits<QString> {
    static QString read(const QJsonValue& v, const QString& key) {
        if (!v.isString()) wrongKind(key, "text", v);
        return v.toString();
    }
    static QJsonValue write(const QString& s) { return s; }
    static QString text(const QString& s) { return s; }
};

template <>
struct Traits<bool> {
    static bool read(const QJsonValue& v, const QString& key) {
        if (!v.isBool()) wrongKind(key, "bool", v);
        return v.toBool();
    }
    static QJsonValue write(bool b) { return b; }
    static QString text(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
};

// Integers accept any JSON number; a fraction is cut off towards zero.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Traits<T> {
    static T read(const QJsonValue& v, const QString& key) {
        if (!v.isDouble()) wrongKind(key, "number", v);
        const qint64 exact = v.toInteger(std::numeric_limits<qint64>::min());
        if (exact != std::numeric_limits<qint64>::min()) return static_cast<T>(exact);
        const double d = std::trunc(v.toDouble());
        if (!std::isfinite(d) || d < double(std::numeric_limits<T>::min()) ||
            d > double(std::numeric_limits<T>::max()))
            wrongKind(key, "integer", v);
        return static_cast<T>(d);
    }
    static QJsonValue write(T n) { return static_cast<qint64>(n); }
    static QString text(T n) { return QString::number(n); }
};

template <>
struct Traits<double> {
    static double read(const QJsonValue& v, const QString& key) {
        if (!v.isDouble()) wrongKind(key, "number", v);
        return v.toDouble();
    }
    static QJsonValue write(double d) { return d; }
    static QString text(double d) { return QString::number(d); }
};

// Date-times are not read from JSON by this mechanism (the wire forms differ per record); they
// appear in text forms and equality.
template <>
struct Traits<QDateTime> {
    static QString text(const QDateTime& t) { return t.toString(Qt::ISODateWithMs); }
};

template <>
struct Traits<QJsonValue> {
    static QJsonValue read(const QJsonValue& v, const QString&) { return v; }
    static QJsonValue write(const QJsonValue& v) { return v; }
    static QString text(const QJsonValue& v);
};

template <>
struct Traits<QJsonObject> {
    static QJsonObject read(const QJsonValue& v, const QString& key) {
        if (!v.isObject()) wrongKind(key, "object", v);
        return v.toObject();
    }
    static QJsonValue write(const QJsonObject& o) { return o; }
    static QString text(const QJsonObject& o) {
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
};

template <class T>
struct Traits<std::optional<T>> {
    static std::optional<T> read(const QJsonValue& v, const QString& key) {
        if (v.isNull() || v.isUndefined()) return std::nullopt;
        return Traits<T>::read(v, key);
    }
    static QJsonValue write(const std::optional<T>& o) {
        return o ? Traits<T>::write(*o) : QJsonValue(QJsonValue::Null);
    }
    static QString text(const std::optional<T>& o) {
        return o ? Traits<T>::text(*o) : QStringLiteral("null");
    }
};

template <class T>
struct Traits<QList<T>> {
    static QList<T> read(const QJsonValue& v, const QString& key) {
        if (!v.isArray()) wrongKind(key, "array", v);
        QList<T> out;
        const QJsonArray a = v.toArray();
        out.reserve(a.size());
        for (qsizetype i = 0; i < a.size(); ++i)
            out.append(Traits<T>::read(
                a.at(i), key + QLatin1Char('[') + QString::number(i) + QLatin1Char(']')));
        return out;
    }
    static QJsonValue write(const QList<T>& l) {
        QJsonArray a;
        for (const T& e : l) a.append(Traits<T>::write(e));
        return a;
    }
    static QString text(const QList<T>& l) {
        QStringList parts;
        for (const T& e : l) parts << Traits<T>::text(e);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
};

template <class R>
R fromJson(const QJsonObject& object);
template <class R>
QJsonObject toJson(const R& r);
template <class R>
QString toText(const R& r);

// Defined in the class: some compilers refuse out-of-line members of a constrained
// specialization.
template <IsRecord R>
struct Traits<R> {
    static R read(const QJsonValue& v, const QString& key) {
        if (!v.isObject()) wrongKind(key, "object", v);
        return fromJson<R>(v.toObject());
    }
    static QJsonValue write(const R& r) { return toJson(r); }
    static QString text(const R& r) { return toText(r); }
};

template <class R>
QString toText(const R& r) {
    QStringList parts;
    std::apply(
        [&](const auto&... f) {
            ((parts << QString::fromLatin1(f.name) + QStringLiteral(": ") +
                           Traits<typename std::decay_t<decltype(f)>::Type>::text(r.*(f.member))),
             ...);
        },
        R::fields());
    return R::typeName() + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

template <class R>
bool equals(const R& a, const R& b) {
    return std::apply([&](const auto&... f) { return ((a.*(f.member) == b.*(f.member)) && ...); },
                      R::fields());
}

template <class R>
size_t hash(const R& r, size_t seed) {
    // The text form covers every field, so equal records hash equally.
    return qHash(toText(r), seed);
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class R, class T>
void readField(R& r, const Field<R, T>& f, const QJsonObject& object) {
    if (f.presence == Presence::Local) return;
    QJsonValue v;
    QString key;
    if (std::strchr(f.key, '|') == nullptr) {
        // Looked up without building a QString; the key text is made only when it is needed.
        v = object.value(QLatin1StringView(f.key));
    } else {
        std::tie(v, key) = lookup(object, f.key);
    }
    if (v.isUndefined() || v.isNull()) {
        if (f.presence == Presence::Required) {
            if constexpr (IsOptional<T>::value) {
                if (v.isNull()) return;  // a required optional may be null, not absent
            }
            missingKey(key.isEmpty() ? QString::fromLatin1(f.key) : key);
        }
        return;
    }
    if (key.isEmpty()) key = QString::fromLatin1(f.key);
    r.*(f.member) = f.reader ? f.reader(v, key) : Traits<T>::read(v, key);
}

template <class R>
R fromJson(const QJsonObject& object) {
    R r{};
    std::apply([&](const auto&... f) { (readField(r, f, object), ...); }, R::fields());
    return r;
}

template <class R>
QJsonObject toJson(const R& r) {
    QJsonObject o;
    std::apply(
        [&](const auto&... f) {
            ((f.presence == Presence::Local
                  ? void()
                  : void(o.insert(
                        firstKey(f.key),
                        Traits<typename std::decay_t<decltype(f)>::Type>::write(r.*(f.member))))),
             ...);
        },
        R::fields());
    return o;
}

}  // namespace record
}  // namespace tarnwick

// Value equality, hash and text form for a record that declares typeName() and fields().
#define TARNWICK_RECORD(Type)                              \
    friend bool operator==(const Type& a, const Type& b) { \
        return ::tarnwick::record::equals(a, b);           \
    }                                                      \
    friend size_t qHash(const Type& r, size_t seed = 0) {  \
        return ::tarnwick::record::hash(r, seed);          \
    }                                                      \
    QString toString() const {                             \
        return ::tarnwick::record::toText(*this);          \
    }
