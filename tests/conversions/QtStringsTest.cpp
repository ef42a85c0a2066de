/*
 * Checks VlString2QString and QString2VlString, which move UTF-16 units one for one between the
 * wide strings used by CConversions and QString. Surrogate pairs and lone surrogates therefore
 * survive the round trip, and the result agrees with the UTF-8 coding of CConversions. Only
 * elements wider than 16 bits change, each into one U+FFFD.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include "platform/qt/VlQtStrings.h"
#include "shared/CConversions.h"

namespace {

TEST(QtStrings, NonBmpCharacterCrossesAsOneCodePoint)
{
    // 0xD83D followed by 0xDE00 is one surrogate pair, so four units hold three code points with
    // U+1F600 in the middle.
    const std::wstring units = {L'a', 0xD83D, 0xDE00, 0xE9};
    const QString q = VlString2QString(units);
    const QList<uint> ucs4 = q.toUcs4();
    ASSERT_EQ(ucs4.size(), 3);
    EXPECT_EQ(ucs4[1], 0x1F600u);
    EXPECT_EQ(QString2VlString(q), units);
}

TEST(QtStrings, QtUtf8AndOurUtf8Agree)
{
    const QString q = QString::fromUtf8(
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC \xF0\x9F\x8E\xB5");
    const std::wstring units = QString2VlString(q);
    EXPECT_EQ(CConversions::WString2String(units), q.toUtf8().toStdString());
    EXPECT_EQ(VlString2QString(CConversions::String2WString(q.toUtf8().toStdString())), q);
}

TEST(QtStrings, LoneSurrogatesCrossUnchanged)
{
    // Both sides are UTF-16 containers: nothing is lost on the way, replacement happens only
    // when text leaves as UTF-8.
    const std::wstring units = {0xDC00, L'x', 0xD800};
    const QString q = VlString2QString(units);
    ASSERT_EQ(q.size(), 3);
    EXPECT_EQ(q[0].unicode(), 0xDC00);
    EXPECT_EQ(QString2VlString(q), units);
}

TEST(QtStrings, ElementBeyondSixteenBitsBecomesReplacement)
{
    // The -1 element becomes U+FFFD like 0x1F600 does, so a negative wchar_t is not cut down to
    // its low 16 bits.
    const std::wstring units = {static_cast<wchar_t>(0x1F600), static_cast<wchar_t>(-1), L'z'};
    const QString q = VlString2QString(units);
    ASSERT_EQ(q.size(), 3);
    EXPECT_EQ(q[0].unicode(), 0xFFFD);
    EXPECT_EQ(q[1].unicode(), 0xFFFD);
    EXPECT_EQ(q[2], QChar(u'z'));
}

TEST(QtStrings, EmptyStaysEmpty)
{
    EXPECT_TRUE(VlString2QString(std::wstring()).isEmpty());
    EXPECT_TRUE(QString2VlString(QString()).empty());
}

}  // namespace
