#pragma once
// The toolkit's general exception: every failure shown in the standard error box
// is one of these, carrying its own copy of the text.
#include <QString>
#include <stdexcept>

namespace tk {

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A text that cannot be turned into a date or a number.
class ConversionError : public Exception {
public:
    using Exception::Exception;
};

// A failure reported by the database engine or a table object.
class DatabaseError : public Exception {
public:
    using Exception::Exception;
};

} // namespace tk
