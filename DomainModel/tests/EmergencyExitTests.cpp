#include <DomainModel/EmergencyExit.h>

#include <Foundation/Calendar.h>
#include <Foundation/JSON.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace vossa;
using namespace vossa::domain;

namespace {
namespace VOSSA_FILE {

Date eeAt(const char* iso) { return json::parseISO8601(iso).value(); }

const Calendar eeBerlin(TimeZone::fromIdentifier("Europe/Berlin").value());

// Wall times in Berlin (CET, UTC+1, until 29 March 2026; CEST, UTC+2, after).
const Date eeJan31At2300 = eeAt("2026-01-31T22:00:00Z");
const Date eeFeb1At0030 = eeAt("2026-01-31T23:30:00Z");
const Date eeFeb2 = eeAt("2026-02-02T11:00:00Z");
const Date eeFeb15 = eeAt("2026-02-15T11:00:00Z");
const Date eeFeb20 = eeAt("2026-02-20T11:00:00Z");
const Date eeMarch1 = eeAt("2026-02-28T23:00:00Z");  // 1 March 00:00
const Date eeMarch5 = eeAt("2026-03-05T11:00:00Z");
const Date eeMarch10 = eeAt("2026-03-10T11:00:00Z");
const Date eeMarch20 = eeAt("2026-03-20T11:00:00Z");
const Date eeApril1 = eeAt("2026-03-31T22:00:00Z");  // 1 April 00:00
const Date eeApril2 = eeAt("2026-04-02T10:00:00Z");

bool jsonEqual(const std::string& a, const std::string& b) {
  return nlohmann::json::parse(a) == nlohmann::json::parse(b);
}


TEST(EmergencyExitLedger, TwoExitsAMonthAndARefusedThirdLeavesTheLedgerAsItWas) {
  EmergencyExitLedger ledger;
  EXPECT_EQ(EmergencyExitLedger::perMonth, 2);
  EXPECT_EQ(ledger.usedThisMonth(eeFeb15, eeBerlin), 0u);
  EXPECT_EQ(ledger.remaining(eeFeb15, eeBerlin), 2);

  EXPECT_TRUE(ledger.use(eeFeb2, eeBerlin));
  EXPECT_TRUE(ledger.use(eeFeb15, eeBerlin));
  EXPECT_EQ(ledger, (EmergencyExitLedger{{eeFeb2, eeFeb15}, eeFeb15}));
  EXPECT_EQ(ledger.remaining(eeFeb15, eeBerlin), 0);

  const EmergencyExitLedger before = ledger;
  EXPECT_FALSE(ledger.use(eeFeb20, eeBerlin));
  EXPECT_EQ(ledger, before);  // latestSeen did not move either

  // On 15 February the exits renew on 1 March at midnight in Berlin; so too at February's last instant.
  EXPECT_EQ(ledger.nextReset(eeFeb15, eeBerlin), eeAt("2026-02-28T23:00:00Z"));
  EXPECT_EQ(ledger.nextReset(eeMarch1 - 0.001, eeBerlin), eeMarch1);
  // A new month brings them back.
  EXPECT_EQ(ledger.remaining(eeMarch1, eeBerlin), 2);
  EXPECT_TRUE(ledger.use(eeMarch1, eeBerlin));
  EXPECT_EQ(ledger, (EmergencyExitLedger{{eeMarch1}, eeMarch1}));
}

TEST(EmergencyExitLedger, MonthsAreTheCalendarsAndTheBoundariesAreHalfOpen) {
  // 31 January 23:00 and 1 February 00:30 in Berlin fall in different months, though both are
  // 31 January in UTC.
  EmergencyExitLedger ledger{{eeJan31At2300, eeFeb1At0030}, eeFeb1At0030};
  EXPECT_EQ(ledger.usedThisMonth(eeFeb2, eeBerlin), 1u);
  EXPECT_EQ(ledger.remaining(eeFeb2, eeBerlin), 1);
  EXPECT_EQ(ledger.usedThisMonth(eeFeb2, Calendar()), 0u);  // UTC: both lie in January

  // A date exactly at a month's start counts in it; one exactly at its end does not.
  const EmergencyExitLedger edges{{eeMarch1, eeApril1}, std::nullopt};
  EXPECT_EQ(edges.usedThisMonth(eeMarch5, eeBerlin), 1u);
  EXPECT_EQ(edges.usedThisMonth(eeFeb15, eeBerlin), 0u);
  EXPECT_EQ(edges.usedThisMonth(eeApril2, eeBerlin), 1u);
}

TEST(EmergencyExitLedger, SettingTheClockBackReturnsNoSpentExit) {
  // latestSeen 10 March with two March exits: on 20 February (clock set back) March still counts.
  EmergencyExitLedger full{{eeMarch1, eeMarch5}, eeMarch10};
  EXPECT_EQ(full.clock(eeFeb20), eeMarch10);
  EXPECT_EQ(full.usedThisMonth(eeFeb20, eeBerlin), 2u);
  EXPECT_FALSE(full.use(eeFeb20, eeBerlin));
  EXPECT_EQ(full.nextReset(eeFeb20, eeBerlin), eeApril1);

  // With one March exit, an exit on 5 March is recorded at 10 March and latestSeen stays.
  EmergencyExitLedger one{{eeMarch1}, eeMarch10};
  EXPECT_TRUE(one.use(eeMarch5, eeBerlin));
  EXPECT_EQ(one, (EmergencyExitLedger{{eeMarch1, eeMarch10}, eeMarch10}));

  // Noticing 2 April prunes March for good; a later reading of 20 March still counts April.
  EmergencyExitLedger ledger{{eeMarch1, eeMarch5, eeApril2 + 86400 * 40}, eeMarch10};
  ledger.notice(eeApril2, eeBerlin);
  EXPECT_EQ(ledger, (EmergencyExitLedger{{eeApril2 + 86400 * 40}, eeApril2}));
  EXPECT_EQ(ledger.usedThisMonth(eeMarch20, eeBerlin), 0u);
  ledger.notice(eeMarch20, eeBerlin);
  EXPECT_EQ(ledger.latestSeen, eeApril2);
  // The clock with nothing seen yet is the date itself.
  EXPECT_EQ(EmergencyExitLedger{}.clock(eeFeb2), eeFeb2);
}

TEST(EmergencyExitLedger, JSONFormKeepsUsedRequiredAndLatestSeenOptional) {
  const auto s2001 = json::DateStrategy::secondsSince2001;
  EXPECT_EQ(json::decode<EmergencyExitLedger>(R"({"used": []})", s2001).value(), EmergencyExitLedger{});
  EXPECT_EQ(json::decode<EmergencyExitLedger>(R"({"used": [1.5, 2], "latestSeen": null, "x": 1})", s2001).value(),
            (EmergencyExitLedger{{Date(1.5), Date(2)}, std::nullopt}));
  for (const char* bad : {R"({})", R"({"latestSeen": 3})", R"({"used": [true]})", R"({"used": [1], "latestSeen": "x"})",
                          R"({"used": null})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(json::decode<EmergencyExitLedger>(bad, s2001).has_value());
  }

  EXPECT_TRUE(jsonEqual(json::encode(EmergencyExitLedger{}, s2001).value(), R"({"used": []})"));
  const EmergencyExitLedger ledger{{Date(789264000.25), Date(789264000)}, Date(789300000)};
  const std::string text = json::encode(ledger, s2001).value();
  EXPECT_TRUE(jsonEqual(text, R"({"used": [789264000.25, 789264000], "latestSeen": 789300000})"));
  EXPECT_EQ(json::decode<EmergencyExitLedger>(text, s2001).value(), ledger);
  EXPECT_EQ(std::hash<EmergencyExitLedger>{}(ledger), std::hash<EmergencyExitLedger>{}(
                                                           json::decode<EmergencyExitLedger>(text, s2001).value()));
}

TEST(EmergencyExitLedger, MergedKeepsEveryExitOfBothInOrderAndTheLaterLatestSeen) {
  const Date a = eeFeb2, b = eeFeb15, c = eeFeb20;
  struct Case {
    const char* name;
    EmergencyExitLedger x, y, merged;
  } cases[] = {
      {"both empty", {}, {}, {}},
      {"one empty", {{b, a}, b}, {}, {{a, b}, b}},
      {"disjoint, interleaved", {{c, a}, c}, {{b}, b}, {{a, b, c}, c}},
      {"shared dates kept once", {{a, b}, b}, {{b, c}, c}, {{a, b, c}, c}},
      // Two exits recorded at one instant (the clock was set back) stay two.
      {"repeated instant", {{b, b}, b}, {{a, b}, b}, {{a, b, b}, b}},
      {"later latestSeen from the first", {{a}, c}, {{a}, b}, {{a}, c}},
      {"latestSeen from the only one that has it", {{}, std::nullopt}, {{}, a}, {{}, a}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.x.merged(c.y), c.merged);
    EXPECT_EQ(c.y.merged(c.x), c.merged);
  }
}

TEST(EmergencyExit, OneMinuteCalmBreathAndItsOutcome) {
  EXPECT_EQ(EmergencyExit::breath, (SessionKey{BreathStyle::calm, BreathLength::one}));
  EXPECT_EQ(EmergencyExit::afterBreath(true), EndEarly::AfterBreath::confirm);
  EXPECT_EQ(EmergencyExit::afterBreath(false), EndEarly::AfterBreath::cancelled);
}

}  // namespace VOSSA_FILE
}  // namespace
