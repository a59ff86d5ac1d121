// The list editor's state on the seeded sample data: the five ready-made lists and Inbox (Mail and
// mail.google.com), with Deep Work (Monday to Friday 09:00 to 12:00, over social and chat), on
// Monday 12 October 2026, in UTC and in Berlin.
#include <VossaFeatures/Lists/ListEditorDraft.h>

#include "../support/SeededModel.h"

#include <DomainModel/ReadyMade.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::EditRefusal;
using appcore::Seed;
using domain::ReadyMadeListID;
using featuretest::Notifications;
using featuretest::SeededModel;
using GuardNote = ListEditorDraft::GuardNote;
using Strings = std::vector<std::string>;

// Builds a fresh SeededModel for each case, opens a ListEditorDraft over it, edits the draft's
// observable fields and compares the draft with what the model has stored. Website text goes from
// websiteText through a commit into the draft's list, and a successful save carries that list to
// the model. A save commits the field itself, so the cases look at both halves after a failed
// save. The locking cases put the model into its guarded state before they make the draft that is
// to find it. The suite's parameter is a time zone, handed to the seeded model.
class ListEditorDraftTest : public ::testing::TestWithParam<const char*> {};

// Takes the base list by value, so the caller's copy stays as it was. The additions go at the end,
// so a comparison with the result also checks the order of a commit.
Strings with(Strings websites, const Strings& more) {
  websites.insert(websites.end(), more.begin(), more.end());
  return websites;
}

TEST_P(ListEditorDraftTest, ANewListIsEmptyAndNeedsAName) {
  SeededModel s(Seed::empty, GetParam(), 13, 0);
  // Counted before the draft is made, so that merely opening a new list would show up as a stored
  // one.
  const std::size_t stored = s.model->lists->size();
  ListEditorDraft draft(*s.model, UUID(), std::string("news.example"));  // an id the model does not know
  EXPECT_TRUE(draft.isNew());
  // The expected value borrows the draft's own id, so this compares all but the id: no name, no
  // content, the default look and the seeded moment.
  EXPECT_EQ(*draft.list, domain::AppList(draft.list->id, "",
                                         domain::Look{domain::IdentityColor::periwinkle, domain::IdentitySymbol::mail},
                                         std::nullopt, {}, {}, {}, s.moment));
  EXPECT_EQ(*draft.websiteText, "news.example") << "not committed yet";
  EXPECT_EQ(draft.guardNote(), std::nullopt);

  // Planted by hand so that the two saves below can be told apart: the one stopped by the empty
  // name leaves it, the one that stores clears it.
  draft.refusal.set(EditRefusal::listInUse());
  EXPECT_FALSE(draft.save());
  EXPECT_TRUE(*draft.showsProblems);
  EXPECT_EQ(draft.list->websites, Strings{"news.example"}) << "the field is committed first";
  EXPECT_EQ(*draft.refusal, EditRefusal::listInUse()) << "an empty name leaves the refusal";
  EXPECT_EQ(s.model->lists->size(), stored);

  // Blanks and a line break around the name are trimmed by the save: "  Reading \n" is stored as
  // "Reading".
  draft.list.modify([](domain::AppList& l) { l.name = "  Reading \n"; });
  ASSERT_TRUE(draft.save());
  EXPECT_EQ(*draft.refusal, std::nullopt);
  EXPECT_EQ(s.model->list(draft.list->id)->name, "Reading");
}

TEST_P(ListEditorDraftTest, ACommitAddsTheWebsitesAndLeavesTheRestInTheField) {
  struct Row {
    const char* typed;
    Strings added;
    const char* left;
    std::optional<std::string> suggestion;
  };
  const Row rows[] = {
      {"news.example, video.example;news.example", {"news.example", "video.example"}, "", std::nullopt},
      {"https://WWW.News.example/today\nmail.google.com", {"news.example"}, "", std::nullopt},
      {"good.example word", {"good.example"}, "word", std::nullopt},
      {"example com", {}, "example com", "example.com"},
      {"example;com", {}, "example com", "example.com"},
      {"example c0m", {}, "example c0m", std::nullopt},
  };
  SeededModel s(Seed::empty, GetParam(), 13, 0);
  const domain::AppList inbox = s.list("Inbox");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    // A new draft per row, with nothing saved, so each row starts from Inbox's stored websites.
    ListEditorDraft draft(*s.model, inbox.id, std::nullopt);
    draft.websiteText.set(row.typed);
    draft.commitWebsites();
    EXPECT_EQ(draft.list->websites, with(inbox.websites, row.added));
    EXPECT_EQ(*draft.websiteText, row.left);
    // The string_view makes this a comparison of text; two char pointers would be compared by
    // address.
    EXPECT_EQ(*draft.invalidEntry, std::string_view(row.left) != "");
    EXPECT_EQ(*draft.suggestion, row.suggestion);
    // Pieces that are no website do not count as overflow, which stands for websites without room.
    EXPECT_EQ(*draft.overflow, 0);
  }
}

TEST_P(ListEditorDraftTest, WebsitesBeyondFortyAreCountedForTheLastCommitOnly) {
  SeededModel s(Seed::empty, GetParam(), 13, 0);
  ListEditorDraft draft(*s.model, s.list("Inbox").id, std::nullopt);
  std::string typed;
  // Inbox brings one website, so 38 more make 39 and leave exactly one place under the limit of
  // forty.
  for (int i = 1; i <= 38; ++i) typed += "site" + std::to_string(i) + ".example ";
  draft.websiteText.set(typed);
  draft.commitWebsites();
  ASSERT_EQ(draft.list->websites.size(), 39u);

  // Three websites for one place: a.example becomes the fortieth, b.example and c.example are
  // counted, hence an overflow of 2.
  draft.websiteText.set("a.example b.example c.example");
  draft.commitWebsites();
  EXPECT_EQ(draft.list->websites.size(), 40u);
  EXPECT_EQ(draft.list->websites.back(), "a.example");
  EXPECT_EQ(*draft.overflow, 2);
  // Held since the first commit, so it needs no place even in a full list, and the earlier count
  // of 2 is replaced rather than added to.
  draft.websiteText.set("site7.example");
  draft.commitWebsites();
  EXPECT_EQ(*draft.overflow, 0) << "a held domain does not overflow";
  EXPECT_EQ(draft.list->websites.size(), 40u);
}

TEST_P(ListEditorDraftTest, SaveCommitsTheFieldAndStoresNothingWhileAPieceIsNotAWebsite) {
  SeededModel s(Seed::empty, GetParam(), 13, 0);
  const domain::AppList inbox = s.list("Inbox");
  ListEditorDraft draft(*s.model, inbox.id, std::string(" \t "));
  ASSERT_TRUE(draft.save());
  EXPECT_EQ(*draft.websiteText, " \t ") << "white space alone is not committed";

  // The failed save still moves good.example into the draft's list; "word" alone stays behind and
  // blocks the storing.
  draft.websiteText.set("good.example word");
  EXPECT_FALSE(draft.save());
  EXPECT_EQ(s.model->list(inbox.id), inbox) << "nothing stored";
  EXPECT_EQ(*draft.websiteText, "word");

  // The mark for an invalid entry comes from the last commit, so changing the text does not lift
  // it, and a save does not commit an empty field.
  draft.websiteText.set("");
  EXPECT_FALSE(draft.save()) << "emptying the field by hand is no commit";
  // Committing the empty field explicitly finds no leftover and clears the mark, so the next save
  // goes through.
  draft.commitWebsites();
  EXPECT_FALSE(*draft.invalidEntry);
  ASSERT_TRUE(draft.save());
  // good.example was kept in the draft since the save that failed.
  EXPECT_EQ(s.model->list(inbox.id)->websites, with(inbox.websites, {"good.example"}));
}

TEST_P(ListEditorDraftTest, AListARunningFirmBlockUsesCannotLoseWebsites) {
  // 10:48 lies within Deep Work's hours, 09:00 to 12:00, so its firm Block is running.
  SeededModel s(Seed::firm, GetParam(), 10, 48);
  const domain::AppList social = s.list(ReadyMadeListID::social);
  ListEditorDraft draft(*s.model, social.id, std::nullopt);
  EXPECT_EQ(draft.guardNote(), (GuardNote{"Deep Work", "12:00"}));
  EXPECT_FALSE(draft.heldByFocusFilter());
  // Watches from before the removal: a refused removal must leave the value alone and also notify
  // nobody.
  Notifications<domain::AppList> notified(draft.list);
  draft.removeWebsite("x.com");
  EXPECT_EQ(*draft.list, social);
  EXPECT_EQ(notified.count, 0);

  // Inbox is free, until a firm Focus filter names it: then no note names a holder, yet it is held.
  const domain::AppList inbox = s.list("Inbox");
  {
    // This draft is never saved, so the model's Inbox still equals the copy taken above when the
    // filter is set.
    ListEditorDraft free(*s.model, inbox.id, std::nullopt);
    EXPECT_EQ(free.guardNote(), std::nullopt);
    EXPECT_FALSE(free.heldByFocusFilter());
    free.removeWebsite("mail.google.com");
    EXPECT_TRUE(free.list->websites.empty());
  }
  s.model->setFocusFilter({inbox.id}, domain::Mode::firm);
  ListEditorDraft held(*s.model, inbox.id, std::nullopt);
  EXPECT_EQ(held.guardNote(), std::nullopt);
  EXPECT_TRUE(held.heldByFocusFilter());
  held.removeWebsite("mail.google.com");
  EXPECT_EQ(*held.list, inbox);
  // Writing to the list directly goes past the lock in removeWebsite. The save is the second
  // barrier: it refuses, and the stored list stays whole.
  held.list.modify([](domain::AppList& l) { l.websites.clear(); });
  EXPECT_FALSE(held.save());
  EXPECT_EQ(*held.refusal, EditRefusal::listInUse());
  EXPECT_EQ(s.model->list(inbox.id), inbox);
}

TEST_P(ListEditorDraftTest, AListGuardedWithoutARunningHolderStaysLocked) {
  // An emergency exit ends Deep Work's Ultra Hard occurrence: nothing in the plan names the social
  // list any more, yet the occurrence's window still guards it.
  SeededModel s(Seed::ultraHard, GetParam(), 10, 48);
  const domain::Block deepWork = s.block("Deep Work");
  // The running source has to be fetched before the exit, which takes it as its argument.
  std::optional<domain::ActiveSource> running = s.model->runningSource(deepWork.id, std::nullopt);
  ASSERT_TRUE(running);
  ListEditorDraft before(*s.model, s.list(ReadyMadeListID::social).id, std::nullopt);
  EXPECT_EQ(before.guardNote(), (GuardNote{"Deep Work", "12:00"}));
  ASSERT_TRUE(s.model->useEmergencyExit(*running));

  const domain::AppList social = s.list(ReadyMadeListID::social);
  ListEditorDraft draft(*s.model, social.id, std::nullopt);
  // An empty note is not the same as no note: the list is guarded with nobody to name, whereas
  // nullopt is what a free list gives.
  EXPECT_EQ(draft.guardNote(), GuardNote{});
  draft.removeWebsite("x.com");
  EXPECT_EQ(*draft.list, social);
}

TEST_P(ListEditorDraftTest, AppsAndTheReadyMadeDefaults) {
  SeededModel s(Seed::empty, GetParam(), 13, 0);
  ListEditorDraft draft(*s.model, s.list(ReadyMadeListID::social).id, std::nullopt);
  const appcore::InstalledApp slack{domain::AppID("com.tinyspeck.slackmacgap"), "Slack", std::nullopt, std::nullopt};
  // Added twice on purpose: the second add finds the app in the list and changes nothing, so the
  // count below is 1.
  draft.add(slack);
  draft.add(slack);
  draft.removeWebsite("x.com");
  EXPECT_EQ(draft.list->apps().back(), slack.ref());
  EXPECT_EQ(std::count(draft.list->apps().begin(), draft.list->apps().end(), slack.ref()), 1);

  // Attached after the edits above, so the count covers the reset alone, which notifies twice.
  Notifications<domain::AppList> notified(draft.list);
  draft.resetToDefault();
  const domain::ReadyMadeList& entry = domain::ReadyMadeCatalog::list(ReadyMadeListID::social);
  EXPECT_EQ(draft.list->websites, entry.websites);
  EXPECT_EQ(draft.list->apps(), entry.apps);
  EXPECT_EQ(notified.count, 2);

  ListEditorDraft own(*s.model, s.list("Inbox").id, std::nullopt);
  own.removeWebsite("mail.google.com");
  own.resetToDefault();
  EXPECT_TRUE(own.list->websites.empty()) << "a list of the user's own has no defaults";
}

// The cases above run through this line, once for each zone, with zoneName supplying the suffix of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Zones, ListEditorDraftTest, ::testing::ValuesIn(featuretest::zones), featuretest::zoneName);

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
