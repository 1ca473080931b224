#pragma once

#include <QValidator>
#include <functional>

namespace zak {

// Keeps an edit field from taking a character that Windows-1250 has no byte for, so that
// the key table never holds a text other than the one typed. A refused edit is reported
// with the first such character.
class Cp1250Validator : public QValidator {
  public:
    Cp1250Validator(std::function<void(const QString&)> refused, QObject* parent)
        : QValidator(parent), Refused(std::move(refused)) {}
    State validate(QString& text, int& cursor) const override;

  private:
    std::function<void(const QString&)> Refused;
};

}  // namespace zak
