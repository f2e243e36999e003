// SQLite's math functions reach libm through the on-demand definitions
// that nvrcgi links instead of libm itself.
#include <cmath>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Each case runs one SQL math function in an in-memory database and compares the single result
// column with the expected value. An unknown function fails at prepare, and SQLite's message is
// attached to that failure.
TEST(MathOnDemand, SqlMathFunctionsAnswer)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The inputs give exact or near-exact results: atan2(1, 1) is pi/4, and trunc(-2.7) rounds
    // toward zero to -2.
    struct Case { const char *expr; double want; } cases[] = {
        {"sqrt(16.0)", 4.0},    {"pow(2, 10)", 1024.0}, {"atan2(1, 1)", M_PI / 4}, {"mod(7, 3)", 1.0},
        {"trunc(-2.7)", -2.0},  {"ln(1)", 0.0},         {"exp(0)", 1.0},           {"cos(0)", 1.0},
        {"acos(1)", 0.0},       {"tanh(0)", 0.0},
    };
    for (auto &c : cases) {
        std::string sql = std::string("SELECT ") + c.expr;
        sqlite3_stmt *stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << c.expr << ": " << sqlite3_errmsg(db);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW) << c.expr;
        // A 1e-12 tolerance allows for last-bit rounding differences but not for a wrong function.
        EXPECT_NEAR(sqlite3_column_double(stmt, 0), c.want, 1e-12) << c.expr;
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}
