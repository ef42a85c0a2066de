#pragma once
// Validators of the dialogs' text fields. Each decides, per edit, whether the whole new text is
// accepted; a refused edit leaves the field as it was. No fix-ups are offered.
#include <QValidator>

class ASCIIFormatter : public QValidator {
public:
    using QValidator::QValidator;
    // Empty, or every UTF-16 unit below 128.
    static bool IsPartialStringValid(const QString& text);
    State validate(QString& input, int& pos) const override;
};

class SimpleUIntFormatter : public QValidator {
public:
    using QValidator::QValidator;
    // Empty, or one signed 32-bit integer greater than 0, white space allowed around it.
    static bool IsPartialStringValid(const QString& text);
    State validate(QString& input, int& pos) const override;
};

class SimpleFloatFormatter : public QValidator {
public:
    using QValidator::QValidator;
    // Empty, a lone "-" or "+", or one decimal number (optional exponent), white space allowed
    // around it. The decimal separator is always '.'.
    static bool IsPartialStringValid(const QString& text);
    State validate(QString& input, int& pos) const override;
};
