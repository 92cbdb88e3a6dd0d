// Pure rules of the data layer: markers, restriction texts, display texts,
// held-row storage. No database.
#include "data/connection/Provider.h"
#include "data/dataset/MarkerParser.h"
#include "data/dataset/TField.h"
#include "data/rows/Restriction.h"
#include "data/rows/RowStore.h"
#include "data/values/DateTimeText.h"
#include "data/values/FormatSettings.h"
#include "data/values/Names.h"

#include <gtest/gtest.h>

using namespace zemt::data;

// parseMarkers turns each :name outside a quoted literal into ? and lists the names in order. A
// name ends only at blank, comma, semicolon, ) , CR, LF or the end of text, so p(1 and p=1 are
// whole names, and a bare colon gives an empty name. Outside literals :: becomes a single : with
// no marker.
TEST(MarkerParsing, MarkersBecomePlaceholdersOutsideLiterals) {
    struct Case {
        const char* sql;
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"VALUES ( :D2, :D1)", "VALUES ( ?, ?)", {"D2", "D1"}},
        {"where a=:x;", "where a=?;", {"x"}},
        {"where a=:x\r\nand b=:y\nor c=:z", "where a=?\r\nand b=?\nor c=?", {"x", "y", "z"}},
        {"select ':no', \":no\", `:no` from t where a = :yes",
         "select ':no', \":no\", `:no` from t where a = ?",
         {"yes"}},
        {"select \"it's\" from t where a = :x", "select \"it's\" from t where a = ?", {"x"}},
        {"select a::int, '::' from t", "select a:int, '::' from t", {}},
        {"a = :p(1)", "a = ?)", {"p(1"}}, // only blank , ; ) CR LF end a name
        {"a = :p=1 or b=:", "a = ? or b=?", {"p=1", ""}},
        {"no markers at all", "no markers at all", {}},
    };
    for (const Case& c : cases) {
        const ParsedStatement p = parseMarkers(c.sql);
        EXPECT_EQ(p.text, c.text) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

// The fourth case shows quoting follows the kind: 7 is quoted under ftString. Text containing an
// apostrophe switches to #...#. Dates use ShortDateFormat between #, nulls become Null, names with
// spaces get brackets, and terms are joined by AND.
TEST(RestrictionText, QuotesFollowTheDetailColumnKind) {
    FormatSettings() = TFormatSettings{'.', "%d.%m.%Y", "%H:%M:%S"};
    using T = TFieldType;
    struct Case {
        std::vector<RestrictionTerm> terms;
        const char* text;
    };
    const Case cases[] = {
        {{{"Id_zach", T::ftInteger, Variant(20571), T::ftInteger}}, "(Id_zach=20571)"},
        {{{"Fname", T::ftString, Variant("Петров"), T::ftString}}, "(Fname='Петров')"},
        {{{"Fname", T::ftString, Variant("O'Neil"), T::ftString}}, "(Fname=#O'Neil#)"},
        {{{"Code", T::ftString, Variant(7), T::ftInteger}}, "(Code='7')"},
        {{{"Date_platej", T::ftDate, Variant::date(daysFromCivil(2026, 9, 5)), T::ftDate}},
         "(Date_platej=#05.09.2026#)"},
        {{{"Id_zach", T::ftInteger, Variant(), T::ftInteger}}, "(Id_zach=Null)"},
        {{{"Fname", T::ftString, Variant(), T::ftString}}, "(Fname=Null)"},
        {{{"Свободно мест", T::ftInteger, Variant(2), T::ftInteger}}, "([Свободно мест]=2)"},
        {{{"a", T::ftInteger, Variant(1), T::ftInteger},
          {"b", T::ftString, Variant("x"), T::ftString}},
         "(a=1) AND (b='x')"},
    };
    // Each built text must parse back into the same number of terms, with the first term's
    // null-ness kept. Anything other than equalities is rejected.
    for (const Case& c : cases) {
        EXPECT_EQ(buildRestriction(c.terms), c.text);
        const auto parsed = parseRestriction(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->size(), c.terms.size());
        EXPECT_EQ((*parsed)[0].value.has_value(), !c.terms[0].value.isNull()) << c.text;
    }
    EXPECT_FALSE(parseRestriction("Id_zach > 5"));
}

// Patterns use strftime-style conversions. Parsing accepts unpadded day and month but rejects 31
// February. 5 September 2026 is day 243 + 5 = 248 of the year.
TEST(DisplayText, DatesAreShownAndReadInTheWorkstationsPattern) {
    FormatSettings() = TFormatSettings{',', "%m/%d/%y", "%H:%M:%S"};
    using T = TFieldType;
    const std::int64_t day = daysFromCivil(2026, 9, 5);
    EXPECT_EQ(formatDisplayText(T::ftDate, Variant::date(day)), "09/05/26");
    EXPECT_EQ(parseDatePattern("%m/%d/%y", "09/05/26"), day);
    EXPECT_EQ(parseDatePattern("%d.%m.%Y", "5.9.2026"), day);
    EXPECT_FALSE(parseDatePattern("%d.%m.%Y", "31.02.2026"));
    FormatSettings().ShortDateFormat = "%A %-e %B %Y, day %j";
    EXPECT_EQ(formatDisplayText(T::ftDate, Variant::date(day)),
              "Saturday 5 September 2026, day 248");
}

TEST(DisplayText, TimesInEveryLongTimeFormatALocaleMayHave) {
    // Long time formats as locales give them, %r the commonest that used to
    // show nothing; the locale's own 12-hour pattern and AM/PM words apply.
    FormatSettings() = TFormatSettings{'.', "%d.%m.%Y", "%H:%M:%S"};
    const auto at = [](int h, int m, int s) {
        return Variant::time(((h * 60 + m) * 60 + s) * kMicrosPerSecond);
    };
    struct Case {
        const char* format;
        Variant value;
        const char* text;
    };
    const Case cases[] = {
        {"%r", at(13, 5, 9), "01:05:09 PM"},
        {"%r", at(0, 30, 0), "12:30:00 AM"},
        {"%T", at(13, 5, 9), "13:05:09"},
        {"%R", at(9, 5, 0), "09:05"},
        {"%l:%M:%S %p", at(9, 5, 0), " 9:05:00 AM"},
        {"%-l:%M %P", at(21, 5, 0), "9:05 pm"},
        {"%k:%M:%S", at(7, 0, 1), " 7:00:01"},
        {"%I.%M.%S %p", at(12, 0, 0), "12.00.00 PM"},
        {"%OH:%OM:%OS", at(23, 59, 58), "23:59:58"},
        {"%I:%M:%S %p %Z", at(18, 0, 0), "06:00:00 PM"}, // a time of day has no zone
        {"%Z %I:%M:%S %p", at(18, 0, 0), "06:00:00 PM"},
        {"kl. %H.%M %z", at(8, 15, 0), "kl. 08.15"},
        {"%H時%M分%S秒", at(8, 15, 0), "08時15分00秒"},
        {"%_H:%M", at(8, 15, 0), " 8:15"},
        {"%%%H", at(8, 15, 0), "%08"},
    };
    for (const Case& c : cases) {
        FormatSettings().LongTimeFormat = c.format;
        EXPECT_EQ(formatDisplayText(TFieldType::ftTime, c.value), c.text) << c.format;
    }
    FormatSettings().LongTimeFormat = "%r";
    // When TimeAmPmFormat is set, %r is drawn from it with the AM and PM words given here. The
    // date-time case joins the short date and this form.
    FormatSettings().TimeAmPmFormat = "%p %I:%M";
    FormatSettings().TimeAMString = "дп";
    FormatSettings().TimePMString = "пп";
    EXPECT_EQ(formatDisplayText(TFieldType::ftTime, at(15, 40, 0)), "пп 03:40");
    EXPECT_EQ(formatDisplayText(TFieldType::ftDateTime,
                                Variant::dateTime(daysFromCivil(2026, 9, 5) * kMicrosPerDay +
                                                  at(9, 1, 0).intValue())),
              "05.09.2026 дп 09:01");
    FormatSettings().TimeAmPmFormat = "%r"; // refers to itself: the plain 12-hour form
    EXPECT_EQ(formatDisplayText(TFieldType::ftTime, at(15, 40, 0)), "03:40:00 пп");
}

TEST(HeldRows, CellsNeedNoAllocationAndKindsWidenWhenNeeded) {
    RowStore rows;
    rows.reset({TFieldType::ftInteger, TFieldType::ftString, TFieldType::ftDate});
    // At 20,000,000 characters this exceeds the 16,777,215 a 24-bit length can hold, so the
    // long-text path is exercised.
    const std::string longText(20000000, 'x'); // longer than the 24-bit length field
    for (int i = 0; i < 1000; ++i) {
        const auto r = rows.appendRow();
        rows.setInt(r, 0, i);
        // Text is written only when i is not a multiple of 7, so rows 0, 7 and 14 leave column 1
        // null.
        if (i % 7)
            rows.setText(r, 1, i == 500 ? std::string_view(longText) : std::string_view("Иванов"));
        rows.setInt(r, 2, 20000 + i);
    }
    EXPECT_TRUE(rows.isNull(0, 1));
    EXPECT_EQ(rows.textAt(1, 1), "Иванов");
    EXPECT_EQ(rows.textAt(500, 1).size(), longText.size());
    // A date column set by setInt reads back as a date of that day number: 20000 + 999 = 20999.
    EXPECT_EQ(rows.get(999, 2), Variant::date(20999));
    // Widening to float keeps the values (3 becomes 3.0), and later text such as "2.5" is
    // converted to the column's kind.
    rows.convertColumn(0, TFieldType::ftFloat);
    EXPECT_EQ(rows.get(3, 0), Variant(3.0));
    rows.set(3, 0, Variant("2.5"));
    EXPECT_EQ(rows.get(3, 0), Variant(2.5));
    EXPECT_LT(rows.compare(1, 2, 0), 0);
    EXPECT_EQ(rows.hash(7, 1), rows.hash(14, 1)); // both null
}

// sameName must agree in both argument orders and with comparing lowerName results. Valid UTF-8
// folds by letter, while invalid or overlong bytes are compared exactly as they are.
TEST(Names, CaseIsIgnoredInEveryScriptAndInvalidUtf8ComparesBytewise) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Id_Zach", "ID_ZACH", true},
        {"КОМНАТА", "Комната", true},
        {"СВОБОДНО МЕСТ", "Свободно мест", true},
        {"ЁЛКА", "ёлка", true},
        {"Ё", "Е", false}, // a different letter, not a case
        {"ҐАНОК", "ґанок", true},
        {"ÄÖÜÉ", "äöüé", true},
        {"ŁÓDŹ", "łódź", true},
        {"Straße", "STRASSE", false}, // one letter never folds to two
        {"STRAẞE", "straße", true},
        {"ΣΟΦΊΑ", "σοφία", true},
        {"ΟΔΟΣ", "οδος", true}, // final sigma
        {"ƁƊǄ", "ɓɗǆ", true},
        {"ԱՐԱՄ", "արամ", true},
        {"İ", "i", true},
        {"I", "ı", false}, // dotless i is a letter of its own
        {"Комната", "Комнат", false},
        {"A\xFF", "a\xFF", true}, // the valid part still folds
        {"\xD0", "\xD0", true},   // a truncated sequence equals itself
        {"\xD0\x9A", "\xD0", false},
        {"\xC0\x80", "\xC0\x81", false}, // overlong: raw bytes, compared as they are
        {"\xD0\xC0", "\xD0\xE0", false}, // not folded as if 0xC0 were À
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sameName(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(sameName(c.b, c.a), c.same) << c.b << " / " << c.a;
        EXPECT_EQ(lowerName(c.a) == lowerName(c.b), c.same) << c.a << " / " << c.b;
    }
    EXPECT_EQ(lowerName("КОМНАТА Ё Id_Zach"), "комната ё id_zach");
    EXPECT_EQ(lowerName("\xD0\x9A\xFF"), "\xD0\xBA\xFF");
}

// Key lookup ignores case and the spaces around keys and values, so " Port = 5432" is found as
// port. makeProvider builds a provider for sqlite and throws for a provider it does not handle.
TEST(ConnectionStrings, KeysIgnoreCaseAndTheProviderIsChosenByName) {
    ConnectionString cs("Provider=PostgreSQL;Integrated Security=SSPI;Persist Security Info=False;"
                        "Initial Catalog=ZEMT;data source=/tmp/x; Port = 5432");
    EXPECT_EQ(cs.value("DATA SOURCE"), "/tmp/x");
    EXPECT_EQ(cs.value("port"), "5432");
    EXPECT_EQ(cs.value("Initial Catalog"), "ZEMT");
    EXPECT_FALSE(cs.has("User ID"));
    EXPECT_NE(makeProvider("Provider=sqlite;Data Source=/nowhere"), nullptr);
    EXPECT_THROW(makeProvider("Provider=SQLOLEDB.1;Data Source=."), std::exception);
}
