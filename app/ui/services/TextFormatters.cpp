/*
 * Three QValidators for dialog text fields. Each answers only Acceptable or Invalid, by running
 * its static IsPartialStringValid over the whole text. The numeric checks share CScan, a cursor
 * over the text that skips white space, reads an optional sign and counts digits. A text passes
 * only if, after the number, nothing but white space remains.
 */
#include "app/ui/services/TextFormatters.h"

#include <cstdint>
#include <limits>

namespace {

// Reads like a text scanner that skips leading white space; reports where it stopped.
struct CScan {
    const QString& m_Text;
    // Index of the next unread UTF-16 unit; every member moves it forward only.
    qsizetype m_nPos = 0;

    explicit CScan(const QString& text) : m_Text(text) {}
    bool AtEnd() const { return m_nPos >= m_Text.size(); }
    // At the end this gives a null QChar, so comparisons with '-', '.' or 'e' fail without a range
    // check.
    QChar Peek() const { return AtEnd() ? QChar() : m_Text.at(m_nPos); }
    static bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
    void SkipSpace()
    {
        while (!AtEnd() && Peek().isSpace())
            ++m_nPos;
    }
    // After the scan only white space may remain.
    bool AtEndAfterSpace()
    {
        SkipSpace();
        return AtEnd();
    }
    // Consumes at most one sign; pbNegative is written only when a sign is present.
    bool ScanSign(bool* pbNegative)
    {
        if (Peek() == QLatin1Char('-') || Peek() == QLatin1Char('+')) {
            *pbNegative = Peek() == QLatin1Char('-');
            ++m_nPos;
            return true;
        }
        return false;
    }
    qsizetype ScanDigits()
    {
        const qsizetype nStart = m_nPos;
        while (!AtEnd() && IsDigit(Peek()))
            ++m_nPos;
        return m_nPos - nStart;
    }
};

}  // namespace

bool ASCIIFormatter::IsPartialStringValid(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 128)
            return false;
    return true;
}

bool SimpleUIntFormatter::IsPartialStringValid(const QString& text)
{
    // An empty field is accepted, so the user can clear it.
    if (text.isEmpty())
        return true;
    CScan scan(text);
    scan.SkipSpace();
    bool bNegative = false;
    scan.ScanSign(&bNegative);
    // Digits are re-read from here, after the sign, to compute the value.
    const qsizetype nStart = scan.m_nPos;
    if (scan.ScanDigits() == 0)
        return false;
    // A value beyond the 32-bit range is not read as an integer.
    int64_t nValue = 0;
    for (qsizetype i = nStart; i < scan.m_nPos; ++i) {
        nValue = nValue * 10 + (text.at(i).unicode() - '0');
        // Stops once the value exceeds 2^31, so the 64-bit sum cannot overflow however many digits
        // are typed. Example: "2147483648" passes this loop but fails the check below.
        if (nValue > std::numeric_limits<int32_t>::max() + int64_t{1})
            return false;
    }
    if (bNegative)
        nValue = -nValue;
    if (nValue > std::numeric_limits<int32_t>::max())
        return false;
    // Only positive values pass: "-5" and "0" are refused, while "+7" and "007" are accepted.
    return scan.AtEndAfterSpace() && nValue > 0;
}

bool SimpleFloatFormatter::IsPartialStringValid(const QString& text)
{
    // A lone sign counts as valid, so a negative number can be typed from its first key.
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+"))
        return true;
    CScan scan(text);
    scan.SkipSpace();
    bool bNegative = false;
    scan.ScanSign(&bNegative);
    qsizetype nDigits = scan.ScanDigits();
    // Digits on either side of the point count together: "5." and ".5" pass, and a bare "." has
    // none and fails.
    if (scan.Peek() == QLatin1Char('.')) {
        ++scan.m_nPos;
        nDigits += scan.ScanDigits();
    }
    if (nDigits == 0)
        return false;
    // An exponent counts only with digits; a bare 'e' stops the number there.
    if (scan.Peek() == QLatin1Char('e') || scan.Peek() == QLatin1Char('E')) {
        const qsizetype nMark = scan.m_nPos;
        ++scan.m_nPos;
        bool bExpNegative = false;
        scan.ScanSign(&bExpNegative);
        // For "1e-3" the exponent is read whole. For "1ex" the cursor returns to the 'e', and the
        // text then fails because 'e' is not white space.
        if (scan.ScanDigits() == 0)
            scan.m_nPos = nMark;
    }
    return scan.AtEndAfterSpace();
}

QValidator::State ASCIIFormatter::validate(QString& input, int&) const
{
    // The cursor position is not used, and Intermediate is never answered.
    return IsPartialStringValid(input) ? Acceptable : Invalid;
}

QValidator::State SimpleUIntFormatter::validate(QString& input, int&) const
{
    return IsPartialStringValid(input) ? Acceptable : Invalid;
}

QValidator::State SimpleFloatFormatter::validate(QString& input, int&) const
{
    return IsPartialStringValid(input) ? Acceptable : Invalid;
}
