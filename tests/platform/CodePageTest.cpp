/*
 * Checks the conversions between UTF-8, UTF-16 and numbered code pages in both directions. Text
 * that a code page holds has to survive the round trip, and the UTF-8 and UTF-16 routes have to
 * give the same bytes. Text it does not hold becomes '?', which the encoder reports in a flag and
 * IsRepresentable() predicts. In the other direction, bytes that cannot be decoded become U+FFFD,
 * and the text after them is still read.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

// The language only labels a failure; the conversion is chosen by the number alone.
struct CSample {
    int iCodePage;
    const char* szLanguage;
    std::string szText;  // UTF-8
};

// One text per code page of the language table, each with the letters that only that code
// page holds.
const CSample kSamples[] = {
    {1252, "German", "Grüße aus Köln, Straße – 5 €"},
    {28592, "Czech", "Příliš žluťoučký kůň úpěl ďábelské ódy"},
    {28594, "Estonian", "Tere maailm: õun, äär, öö, üks, šokk, žürii"},
    {28595, "Russian", "Съешь же ещё этих мягких французских булок"},
    {1256, "Arabic", "مرحبا بالعالم"},
    {28597, "Greek", "Γειά σου Κόσμε, ξεσκεπάζω την ψυχοφθόρα βδελυγμία"},
    {1255, "Hebrew", "שלום עולם"},
    {1254, "Turkish", "Pijamalı hasta yağız şoföre çabucak güvendi İĞ"},
    {874, "Thai", "สวัสดีชาวโลก"},
    {65001, "Romanian", "Bună ziua, România: ășț ĂÂÎȘȚ 😀"},
    {936, "Chinese", "简体中文：确定，取消"},
    {950, "Traditional Chinese", "繁體中文：確定，取消"},
    {932, "Japanese", "こんにちは世界、カタカナ漢字"},
    {949, "Korean", "안녕하세요 세계"},
    {1258, "Vietnamese", "Xin chào thế giới, Tiếng Việt có dấu: ươ ỹ Đ"},
};

TEST(CodePageTest, EverySampleRoundTripsInItsCodePage) {
    for (const CSample& sample : kSamples) {
        SCOPED_TRACE(sample.szLanguage);
        // A null name means an unknown code page, as 437 shows below. The assertion stops here,
        // since the conversions after it would have nothing to work with.
        ASSERT_NE(IconvNameOfCodePage(sample.iCodePage), nullptr);
        CEncoded encoded = Utf8ToCodePage(sample.iCodePage, sample.szText);
        EXPECT_FALSE(encoded.bDefaultCharUsed);
        // No sample contains a question mark, so one in the bytes could only be a replaced
        // character.
        EXPECT_EQ(encoded.szBytes.find('?'), std::string::npos);
        EXPECT_EQ(CodePageToUtf8(sample.iCodePage, encoded.szBytes), sample.szText);

        std::u16string wide = Utf8ToUtf16(sample.szText);
        EXPECT_EQ(Utf16ToUtf8(wide), sample.szText);
        // Encoding from UTF-16 must match encoding from UTF-8 byte for byte, or the result would
        // depend on which form the caller holds.
        EXPECT_EQ(WideToCodePage(sample.iCodePage, wide).szBytes, encoded.szBytes);
        EXPECT_TRUE(IsRepresentable(sample.iCodePage, wide));
        EXPECT_TRUE(IsRepresentable(sample.iCodePage, sample.szText));
    }
    EXPECT_EQ(Utf8ToCodePage(kCodePageUtf8, "Ță").szBytes, "Ță");  // no byte-order mark
    EXPECT_EQ(Utf8ToGbk("确定"), "\xC8\xB7\xB6\xA8");
    EXPECT_EQ(GbkToUtf8("\xC8\xB7\xB6\xA8"), "确定");
    EXPECT_EQ(IconvNameOfCodePage(437), nullptr);
}

TEST(CodePageTest, CharactersACodePageCannotHoldBecomeTheDefaultCharacter) {
    struct Case {
        int iCodePage;
        std::string szText;
        std::string szExpected;
    };
    const Case cases[] = {
        {936, "a¥b", "a?b"},  // refused by the converter
        {936, "中¥文", "\xD6\xD0?\xCE\xC4"},
        {932, "¥100", "?100"},  // converts one way only: back it is "\"
        {1252, "Привет", "??????"},
        {28595, "Aé", "A?"},
        {1258, "Việt 日", "Vi\xEA\xF2t ?"},
        {936, "x😀y", "x?y"},            // one character, one default character
        {1255, "ש€ש", "\xF9\x80\xF9"},  // and the euro sign is in CP1255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        CEncoded encoded = WideToCodePage(c.iCodePage, Utf8ToUtf16(c.szText));
        EXPECT_EQ(encoded.szBytes, c.szExpected);
        // The '?' in the expected text also serves as the sign of loss, so a case must not have a
        // real question mark in its input.
        bool bLost = c.szExpected.find('?') != std::string::npos;
        EXPECT_EQ(encoded.bDefaultCharUsed, bLost);
        EXPECT_EQ(IsRepresentable(c.iCodePage, c.szText), !bLost);
    }
    EXPECT_FALSE(IsRepresentable(kCodePageGbk, std::string("¥")));
    // A lone surrogate counts as representable in UTF-8, although Utf16ToUtf8() turns it into
    // U+FFFD.
    EXPECT_TRUE(IsRepresentable(kCodePageUtf8, u"\xD800 lone surrogate"));
}

TEST(CodePageTest, DecomposedVietnameseIsRepresentableToo) {
    // Letters followed by the combining marks CP1258 holds: they come back composed.
    const std::string decomposed = "ca\xCC\x80 phe\xCC\x81, \xC3\xAA\xCC\x81";
    // The round trip does not give back the same bytes here: "a" and U+0300 return as the single
    // letter "à", and "ê" with U+0301 as "ế". A plain comparison with the input would wrongly call
    // this text lost.
    EXPECT_TRUE(IsRepresentable(1258, decomposed));
    EXPECT_EQ(CodePageToUtf8(1258, Utf8ToCodePage(1258, decomposed).szBytes), "cà phé, ế");
}

TEST(CodePageTest, UndecodableBytesBecomeReplacementCharactersAndDecodingGoesOn) {
    struct Case {
        int iCodePage;
        std::string szBytes;
        std::string szExpected;
    };
    // In GBK, 0x81 cannot pair with 0x20, so only the lead byte is replaced and the space is kept.
    // In UTF-8 each bad byte gives one U+FFFD: two for C0 AF, three for the encoded surrogate ED
    // A0 80, two for the cut-off E4 B8.
    const Case cases[] = {
        {936,
         "\x81\x20"
         "a\xFF\xD6\xD0",
         "\xEF\xBF\xBD a\xEF\xBF\xBD中"},
        {936, "ok\xD6", "ok\xEF\xBF\xBD"},  // cut in the middle of a character
        {65001,
         "a\xC0\xAF"
         "b\xED\xA0\x80"
         "c\xE4\xB8",
         "a\xEF\xBF\xBD\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
         "c\xEF\xBF\xBD\xEF\xBF\xBD"},
        {1258, "Vi\xEA\xF2t \xD1", "Việt Ñ"},  // a held-back last letter comes out
    };
    for (const Case& c : cases) EXPECT_EQ(CodePageToUtf8(c.iCodePage, c.szBytes), c.szExpected) << c.szBytes;
}

TEST(CodePageTest, Utf16ConversionsReplaceBrokenInput) {
    EXPECT_EQ(Utf8ToUtf16("a😀"), u"a\xD83D\xDE00");
    EXPECT_EQ(Utf16ToUtf8(u"a\xD83D\xDE00"), "a😀");
    // A low surrogate with none before it and a high one at the end are each replaced alone; the
    // "x" between them stays.
    EXPECT_EQ(Utf16ToUtf8(u"\xDE00x\xD83D"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    // The four bytes would encode U+110000, one past the last code point, and each is replaced
    // separately.
    EXPECT_EQ(Utf8ToUtf16("\xF4\x90\x80\x80z"), u"\xFFFD\xFFFD\xFFFD\xFFFDz");  // beyond U+10FFFF
}

}  // namespace
