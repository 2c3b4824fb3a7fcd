#pragma once

#include <QString>
#include <stdexcept>

namespace qvo {

// A failure of the database: opening the catalogue, preparing or running a
// statement. what() holds the database's own message.
class DbError : public std::runtime_error {
 public:
  explicit DbError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

}  // namespace qvo
