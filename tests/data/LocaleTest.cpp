// Dates, times and sums as a workstation's locale makes them appear: the C
// library's own locale, and Russian, built into a private folder so that the
// machine's set of locales stays as it is.
#include "data/rows/DisplayText.h"
#include "data/values/DateTimeText.h"
#include "data/values/FormatSettings.h"
#include "tests/support/Commands.h"

#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace zemt::data;

namespace {

// Builds ru_RU.UTF-8 once per suite into a temporary folder with localedef, and points LOCPATH
// there so setlocale finds it. The outcome and error text are kept so that Russian cases skip with
// the reason.
class WorkstationLocale : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        privateLocales = std::make_unique<QTemporaryDir>();
        const std::string folder = privateLocales->path().toStdString();
        russianError = testsupport::tryCommand(
                           "localedef", {"-i", "ru_RU", "-f", "UTF-8", folder + "/ru_RU.UTF-8"})
                           .errorText;
        setenv("LOCPATH", folder.c_str(), 1);
        // The locale is switched to only to learn whether it loads, then set back to C so every
        // test starts from C.
        russianBuilt = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
        std::setlocale(LC_ALL, "C");
    }
    // LOCPATH is cleared before the folder it names is deleted.
    static void TearDownTestSuite() {
        unsetenv("LOCPATH");
        privateLocales.reset();
    }
    // Restores the C locale and default formats after every test, so no settings leak into the
    // next one.
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        FormatSettings() = TFormatSettings{};
    }
    /// Switches the process to the locale and reads the formats from it, as
    /// the program does at its start.
    static bool useLocale(const char* name) {
        if (!std::setlocale(LC_ALL, name))
            return false;
        LoadFormatSettingsFromLocale();
        return true;
    }

    static inline std::unique_ptr<QTemporaryDir> privateLocales;
    static inline bool russianBuilt = false;
    static inline std::string russianError;
};

const std::int64_t kDay = daysFromCivil(2026, 9, 5);
// 13:05:09 is 13*3600 + 5*60 + 9 = 47109 seconds after midnight, held in microseconds.
const std::int64_t kAfternoon = (13 * 3600 + 5 * 60 + 9) * kMicrosPerSecond;

TEST_F(WorkstationLocale, DatesTimesAndSumsReadTheirFormatsFromTheLocale) {
    struct Case {
        const char* locale;
        const char* date;
        const char* moment;
        const char* sum;
        const char* smallSum;
    };
    const Case cases[] = {
        {"C.UTF-8", "09/05/26", "09/05/26 13:05:09", "500.5", "0.25"},
        {"ru_RU.UTF-8", "05.09.2026", "05.09.2026 13:05:09", "500,5", "0,25"},
    };
    for (const Case& c : cases) {
        // GTEST_SKIP ends the whole test, so the C case has already been checked by the time
        // Russian is skipped.
        if (std::string(c.locale) == "ru_RU.UTF-8" && !russianBuilt)
            GTEST_SKIP() << "no Russian locale could be built with localedef: " << russianError;
        ASSERT_TRUE(useLocale(c.locale)) << c.locale;
        EXPECT_EQ(formatDisplayText(TFieldType::ftDate, Variant::date(kDay)), c.date) << c.locale;
        EXPECT_EQ(formatDisplayText(TFieldType::ftDateTime,
                                    Variant::dateTime(kDay * kMicrosPerDay + kAfternoon)),
                  c.moment)
            << c.locale;
        EXPECT_EQ(formatDisplayText(TFieldType::ftBCD, Variant(500.5)), c.sum) << c.locale;
        EXPECT_EQ(formatDisplayText(TFieldType::ftFloat, Variant(0.25)), c.smallSum) << c.locale;
        // Reading the shown date back with the locale's own pattern must give the same day.
        EXPECT_EQ(parseDatePattern(FormatSettings().ShortDateFormat, c.date), kDay) << c.locale;
    }
}

TEST_F(WorkstationLocale, TheProgramsOwnSeparatorWinsOverTheWorkstationsNumbers) {
    if (!russianBuilt)
        GTEST_SKIP() << "no Russian locale could be built with localedef: " << russianError;
    ASSERT_TRUE(useLocale("ru_RU.UTF-8"));
    // Overrides the separator after the locale is loaded. The program's setting wins, and tiny
    // values are shown in exponent form.
    FormatSettings().DecimalSeparator = '.';
    EXPECT_EQ(formatDisplayText(TFieldType::ftBCD, Variant(500.5)), "500.5");
    EXPECT_EQ(formatDisplayText(TFieldType::ftFloat, Variant(1.5e-20)), "1.5E-20");
}

} // namespace
